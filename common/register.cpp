/*
 * Registers the platform's classes first, then TwwIntl, in the class registry.
 */
#include "common/register.h"

#include "common/wwintl.h"
#include "platform/classes.h"
#include "platform/register.h"

void RegisterCommonClasses() {
    RegisterPlatformClasses();
    RegisterClasses<TwwIntl>();
}
