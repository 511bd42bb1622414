/*
 * Registers the grid's enumerations in the property registry once per process, each as a type name
 * with its list of identifiers. A function-local static initialised by a lambda makes every later
 * call do nothing. C++ runs that initialisation once even when callers race. The paint-option
 * enumerations are registered from inside the same lambda through RegisterPaintOptionEnums, which
 * keeps its own once-guard. Callers can therefore invoke this from several start-up paths without
 * registering anything twice.
 */
#include "grid/wwgridenums.h"

#include "grid/wwdbigrd.h"
#include "grid/wwpaintoptions.h"
#include "platform/properties.h"

void RegisterGridEnums() {
    // If any RegisterEnum call throws, the static stays uninitialised, so the next call runs the
    // whole lambda again from the first registration.
    static const bool done = [] {
        // TwwDBGridOption registers 30 identifiers, the largest list here.
        RegisterEnum<TwwDBGridOption>(QStringLiteral("TwwDBGridOption"),
                                      {QStringLiteral("dgEditing"),
                                       QStringLiteral("dgAlwaysShowEditor"),
                                       QStringLiteral("dgTitles"),
                                       QStringLiteral("dgIndicator"),
                                       QStringLiteral("dgColumnResize"),
                                       QStringLiteral("dgColLines"),
                                       QStringLiteral("dgRowLines"),
                                       QStringLiteral("dgTabs"),
                                       QStringLiteral("dgRowSelect"),
                                       QStringLiteral("dgAlwaysShowSelection"),
                                       QStringLiteral("dgConfirmDelete"),
                                       QStringLiteral("dgCancelOnExit"),
                                       QStringLiteral("dgWordWrap"),
                                       QStringLiteral("dgPerfectRowFit"),
                                       QStringLiteral("dgMultiSelect"),
                                       QStringLiteral("dgShowFooter"),
                                       QStringLiteral("dgFooter3DCells"),
                                       QStringLiteral("dgNoLimitColSize"),
                                       QStringLiteral("dgTrailingEllipsis"),
                                       QStringLiteral("dgShowCellHint"),
                                       QStringLiteral("dgTabExitsOnLastCol"),
                                       QStringLiteral("dgDblClickColSizing"),
                                       QStringLiteral("dgProportionalColResize"),
                                       QStringLiteral("dgRowResize"),
                                       QStringLiteral("dgRowLinesDisableFixed"),
                                       QStringLiteral("dgColLinesDisableFixed"),
                                       QStringLiteral("dgFixedResizable"),
                                       QStringLiteral("dgFixedEditable"),
                                       QStringLiteral("dgFixedProportionalResize"),
                                       QStringLiteral("dgHideBottomDataLine")});
        // The key options are registered as a type of their own, apart from the display options
        // above.
        RegisterEnum<TwwDBGridKeyOption>(QStringLiteral("TwwDBGridKeyOption"),
                                         {QStringLiteral("dgEnterToTab"),
                                          QStringLiteral("dgAllowDelete"),
                                          QStringLiteral("dgAllowInsert")});
        RegisterEnum<TwwGridLineStyle>(
            QStringLiteral("TwwGridLineStyle"),
            {QStringLiteral("glsSingle"), QStringLiteral("gls3D"), QStringLiteral("glsDynamic")});
        RegisterEnum<TIndicatorColorType>(QStringLiteral("TIndicatorColorType"),
                                          {QStringLiteral("icBlack"), QStringLiteral("icYellow")});
        RegisterEnum<TwwMemoAttribute>(
            QStringLiteral("TwwMemoAttribute"),
            {QStringLiteral("mSizeable"), QStringLiteral("mWordWrap"), QStringLiteral("mGridShow"),
             QStringLiteral("mDisableDialog"), QStringLiteral("mViewOnly")});
        RegisterEnum<TwwPadColumnStyle>(QStringLiteral("TwwPadColumnStyle"),
                                        {QStringLiteral("pcsPlain"), QStringLiteral("pcsPadHeader"),
                                         QStringLiteral("pcsPadHeaderAndData")});
        // Registering from inside this lambda means a program that only calls RegisterGridEnums
        // also gets the paint-option enumerations, before any paint-options class is described.
        RegisterPaintOptionEnums();
        // The value is never read; it only gives the static something to hold.
        return true;
    }();
    (void)done;
}
