/*
 * Registers the dialog library's classes first, then the navigator's six classes, so descriptions
 * can name any of them.
 */
#include "navigator/register.h"

#include "dialogs/register.h"
#include "navigator/wwclearpanel.h"
#include "navigator/wwdbnavigator.h"
#include "navigator/wwspeedbutton.h"
#include "platform/classes.h"

void RegisterNavigatorClasses() {
    RegisterDialogClasses();
    RegisterClasses<TwwCustomTransparentPanel, TwwSpeedButton, TwwNavButton, TwwDBNavigator,
                    TwwNavButtons, TwwNavRepeatInterval>();
}
