// The cell hint window: info-tip colours and frame, the text placed as the cell's field aligns it,
// wrapped only when the cell wraps, and the size the text asks for.
#include "data/dataset.h"
#include "data/fields.h"
#include "grid/wwgridhint.h"
#include "platform/bitmap.h"
#include "platform/color.h"
#include "tests/support/keygrid.h"
#include "tests/support/testseams.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

// The ink of a picture: the bounds of the pixels that are neither background nor frame.
TRect Ink(const QImage& image, TColor background) {
    TRect ink(image.width(), image.height(), -1, -1);
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (ImagePixel(image, x, y) != ColorToRGB(background)) {
                ink.Left = std::min(ink.Left, x);
                ink.Top = std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x + 1);
                ink.Bottom = std::max(ink.Bottom, y + 1);
            }
    return ink;
}

class GridHint : public ::testing::Test {
protected:
    QImage Show(TField* field, bool wrap, const QString& text, int width, int height) {
        auto* hint = new TwwGridHintWindow(g.grid, field, wrap); // the grid owns it
        hint->ActivateHint(TRect(20, 20, 20 + width, 20 + height), text);
        EXPECT_TRUE(hint->Showing());
        return hint->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    KeyGrid g{NumberedKeyRows(2)};
};

TEST_F(GridHint, InfoColoursABlackFrameAndTheFieldsAlignment) {
    TField* chiave = g.keys.table.FieldByName(QStringLiteral("Chiave"));
    TField* tabella = g.keys.table.FieldByName(QStringLiteral("Tabella"));
    ASSERT_EQ(chiave->Alignment(), taRightJustify);
    ASSERT_EQ(tabella->Alignment(), taLeftJustify);
    const QImage right = Show(chiave, false, QStringLiteral("12345"), 120, 20);
    EXPECT_EQ(ImagePixel(right, 0, 0), ColorToRGB(clBlack));
    EXPECT_EQ(ImagePixel(right, 119, 19), ColorToRGB(clBlack));
    EXPECT_EQ(ImagePixel(right, 1, 1), ColorToRGB(clInfoBk));
    const TRect r = Ink(right, clInfoBk);
    EXPECT_GT(r.Left, 60);
    EXPECT_GE(r.Top, 3); // the text starts 2 pixels into the client area
    const QImage left = Show(tabella, false, QStringLiteral("T0001.DB"), 120, 20);
    const TRect l = Ink(left, clInfoBk);
    EXPECT_LT(l.Right, 60);
    EXPECT_GE(l.Left, 2); // 1 pixel into the client area
}

TEST_F(GridHint, WrapsOnlyWhenTheCellWraps) {
    TField* tabella = g.keys.table.FieldByName(QStringLiteral("Tabella"));
    const QString text = QStringLiteral("uno due tre quattro");
    const TRect one = Ink(Show(tabella, false, text, 40, 60), clInfoBk);
    const TRect many = Ink(Show(tabella, true, text, 40, 60), clInfoBk);
    EXPECT_LT(one.Height(), 16);
    EXPECT_GT(many.Height(), 2 * 13);
}

TEST_F(GridHint, TheRectangleATextAsks) {
    THintWindow hint(nullptr);
    const TRect line = hint.CalcHintRect(500, QStringLiteral("uno due"));
    const TRect wrapped = hint.CalcHintRect(30, QStringLiteral("uno due"));
    EXPECT_GT(line.Width(), wrapped.Width());
    EXPECT_GT(wrapped.Height(), line.Height());
    EXPECT_EQ(hint.CalcHintRect(500, QString()).Width(), 6);
    hint.ActivateHint(TRect(5, 5, 50, 20), QStringLiteral("x"));
    EXPECT_TRUE(hint.Showing());
    hint.ReleaseHandle();
    EXPECT_FALSE(hint.Showing());
}

} // namespace
