// The dialog styles hand their click to a dialog component bound to the navigator's dataset.
#include "data/dataset.h"
#include "data/datasource.h"
#include "dialogs/wwdialog.h"
#include "navigator/wwdbnavigator.h"
#include "platform/exceptions.h"
#include "platform/properties.h"

#include <QScopeGuard>

namespace {
// The dialog style of a dialog class (or of the nearest such ancestor): "nbs" + the class name
// without "Tww"; -1 when it has none.
int StyleOfDialogClass(const TClassInfo* cls) {
    // Walks from the class up through its ancestors. At each level it tries the four dialog styles
    // in order, comparing "Tww" plus the style stem case-insensitively, so a subclass with its own
    // name maps to the style of its nearest matching ancestor.
    for (; cls; cls = cls->Parent())
        for (int s = nbsFilterDialog; s <= nbsSearchDialog; ++s)
            if (cls->Name().compare(QStringLiteral("Tww") +
                                        NavStyleStem(static_cast<TwwNavButtonStyle>(s)),
                                    Qt::CaseInsensitive) == 0)
                return s;
    return -1;
}
} // namespace

bool TwwNavButton::OwnsDialog() const {
    return dialog_ && dialog_->Owner() == this;
}

void TwwNavButton::SetDialog(TwwCustomDialog* Value) {
    // Setting the same dialog again skips this. A previous dialog owned by this button is deleted;
    // any other one only stops notifying the button.
    if (dialog_ && dialog_ != Value) {
        TwwCustomDialog* previous = dialog_;
        dialog_ = nullptr;
        if (previous->Owner() == this)
            delete previous;
        else
            previous->RemoveFreeNotification(this);
    }
    dialog_ = Value;
    // The dialog's class fixes the button's style when it maps to one; otherwise the style stays
    // unchanged.
    if (Value) {
        Value->FreeNotification(this);
        const int style = StyleOfDialogClass(&Value->ClassInfo());
        if (style >= 0) SetStyle(static_cast<TwwNavButtonStyle>(style));
    }
    if (!IsLoading() && dynamic_cast<TwwDBNavigator*>(Parent())) UpdateButtonState(ucGeneral);
}

TwwCustomDialog* TwwNavButton::FindOrCreateDialog() {
    TwwDBNavigator* nav = Navigator();
    // GetDataSet(true) raises when there is no data source or no dataset, so no dialog is looked
    // up or made without one.
    TDataSet* ds = nav->GetDataSet(true);
    const QString className = QStringLiteral("Tww") + NavStyleStem(style_);
    const TClassInfo* cls = FindClass(className);
    if (!cls) throw EInvalidOperation(QStringLiteral("Class %1 not found").arg(className));
    // The filter dialog belongs to the dataset and the others to the navigator. A dialog already
    // owned there that is bound to this dataset and is of the class or a descendant is reused.
    TComponent* owner = style_ == nbsFilterDialog ? static_cast<TComponent*>(ds) : nav;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* d = dynamic_cast<TwwCustomDialog*>(owner->Components(i));
        if (d && d->IsBoundTo(ds) && d->ClassInfo().InheritsFrom(*cls)) return d;
    }
    auto* d = dynamic_cast<TwwCustomDialog*>(cls->CreateComponent(owner));
    if (!d) throw EInvalidOperation(QStringLiteral("%1 is not a dialog").arg(className));
    // If binding raises, the guard deletes the new dialog; it is dismissed before
    // OnAfterCreateDialog fires.
    auto discard = qScopeGuard([d] { delete d; });
    // The search dialog takes the dataset as SearchTable; the others take the navigator's data
    // source. A dialog without that published property stays unbound.
    if (style_ == nbsSearchDialog) {
        if (IsPublishedProp(d, QStringLiteral("SearchTable")))
            SetPropValue(d, QStringLiteral("SearchTable"), QVariant::fromValue<TComponent*>(ds));
    } else if (IsPublishedProp(d, QStringLiteral("DataSource"))) {
        SetPropValue(d, QStringLiteral("DataSource"),
                     QVariant::fromValue<TComponent*>(nav->DataSource()));
    }
    discard.dismiss();
    Fire(OnAfterCreateDialog, d);
    return d;
}

void TwwNavButton::RunDialog() {
    if (!dialog_) {
        // At design time no dialog is made, so the click does nothing.
        if (IsDesigning() || Navigator()->IsDesigning()) return;
        SetDialog(FindOrCreateDialog());
    }
    if (dialog_) dialog_->Execute();
}
