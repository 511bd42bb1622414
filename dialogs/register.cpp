/*
 * Registers the data library's classes first, then the six dialog classes, in the class registry.
 */
#include "dialogs/register.h"

#include "data/register.h"
#include "dialogs/wwdialog.h"
#include "platform/classes.h"

void RegisterDialogClasses() {
    RegisterDataClasses();
    RegisterClasses<TwwCustomDialog, TwwDataSourceDialog, TwwFilterDialog, TwwRecordViewDialog,
                    TwwLocateDialog, TwwSearchDialog>();
}
