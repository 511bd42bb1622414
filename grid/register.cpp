/*
 * Registers the data classes and grid enums first, then the grid's own classes, in one call.
 */
#include "grid/register.h"

#include "data/register.h"
#include "grid/wwdbgrid.h"
#include "grid/wwgridenums.h"
#include "grid/wwpaintoptions.h"
#include "platform/classes.h"

void RegisterGridClasses() {
    RegisterDataClasses();
    RegisterGridEnums();
    RegisterClasses<TwwCustomDBGrid, TwwDBGrid, TwwIniAttributes, TwwGridPaintOptions,
                    TwwGridLineColors>();
}
