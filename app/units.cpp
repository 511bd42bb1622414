/*
 * Lists the program's two units and registers the navigator and grid classes descriptions name.
 */
#include "app/units.h"

#include "common/wwintl.h"
#include "grid/register.h"
#include "navigator/register.h"
#include "navigator/wwnavglyphs.h"

std::vector<TUnit*> RaveldaUnits() {
    return {&WwIntlUnit(), &WwDBNavigatorUnit()};
}

void RegisterRaveldaClasses() {
    RegisterNavigatorClasses();
    RegisterGridClasses();
}
