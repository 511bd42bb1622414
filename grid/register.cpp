#include "grid/register.h"

#include "data/register.h"

void RegisterGridClasses() {
    RegisterDataClasses();
}
