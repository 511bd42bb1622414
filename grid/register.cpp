#include "grid/register.h"

#include "data/register.h"
#include "grid/wwdbgrid.h"
#include "grid/wwgridenums.h"
#include "platform/classes.h"

void RegisterGridClasses() {
    RegisterDataClasses();
    RegisterGridEnums();
    RegisterClasses<TwwCustomDBGrid, TwwDBGrid, TwwIniAttributes>();
}
