// The dialog base: binding, the modal run and its seam, and the class registrations.
#include "dialogs/wwdialog.h"

#include "data/dataset.h"
#include "data/datasource.h"
#include "platform/exceptions.h"
#include "platform/properties.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

TwwDialogRunner& Runner() {
    // Constructed on first use and empty by default, which makes RunDialogWindow fall back to
    // exec.
    static TwwDialogRunner runner;
    return runner;
}

// The classic look for the few Qt widgets of the dialogs; one style shared by all of them, owned
// by the Qt application.
QStyle* ClassicStyle() {
    // The QPointer turns null if the style object is destroyed, and the next call then creates it
    // again. Parenting it to qApp ties its life to the application. If the factory returns null,
    // the dialogs keep their default style.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style && qApp) style->setParent(qApp);
    }
    return style;
}

} // namespace

RAVELDA_DEFINE_CLASS(TwwCustomDialog) {
    c.Property("Caption", &TwwCustomDialog::Caption, &TwwCustomDialog::SetCaption);
}

TwwCustomDialog::TwwCustomDialog(TComponent* AOwner) : TComponent(AOwner) {}

TwwCustomDialog::~TwwCustomDialog() = default;

TDataSet* TwwCustomDialog::BoundDataSet() const {
    return nullptr;
}

bool TwwCustomDialog::IsBoundTo(const TDataSet* DataSet) const {
    // A null dataset never counts as bound, even when BoundDataSet also returns nullptr.
    return DataSet && BoundDataSet() == DataSet;
}

TDataSet* TwwCustomDialog::CheckDataSet() const {
    // The unbound case is tested before the closed case, so each raises its own message.
    TDataSet* ds = BoundDataSet();
    if (!ds) throw EInvalidOperation(ClassName() + QStringLiteral(" is not bound to a dataset"));
    if (!ds->Active())
        throw EInvalidOperation(ClassName() + QStringLiteral(": the dataset is not open"));
    return ds;
}

bool TwwCustomDialog::Execute() {
    CheckDataSet();
    // A dialog that is already showing is not run a second time from inside itself.
    if (window_) return false;
    // The destructor clears window_ however Execute leaves, even when BuildWindow or the runner
    // throws. This keeps Window() null afterwards and lets the next Execute run.
    struct Reset {
        std::unique_ptr<QDialog>& w;
        ~Reset() { w.reset(); }
    } reset{window_};
    window_ = std::make_unique<QDialog>();
    window_->setWindowTitle(caption_);
    // An unnamed component falls back to its class name for the window's object name.
    window_->setObjectName(Name().isEmpty() ? ClassName() : Name());
    BuildWindow(*window_);
    // The style is applied after BuildWindow because the children only exist from then on. Widgets
    // added later during the run are not restyled.
    if (QStyle* style = ClassicStyle()) {
        window_->setStyle(style);
        for (QWidget* child : window_->findChildren<QWidget*>())
            child->setStyle(style);
    }
    const int result = RunDialogWindow(*window_);
    return Finish(result);
}

bool TwwCustomDialog::Finish(int Result) {
    return Result == QDialog::Accepted;
}

// ---- Bound through a data source

RAVELDA_DEFINE_CLASS(TwwDataSourceDialog) {
    c.Property("DataSource", &TwwDataSourceDialog::DataSource, &TwwDataSourceDialog::SetDataSource);
}

TwwDataSourceDialog::TwwDataSourceDialog(TComponent* AOwner) : TwwCustomDialog(AOwner) {}

TwwDataSourceDialog::~TwwDataSourceDialog() {
    // Unbinding removes the free notification, so the data source no longer holds a pointer to
    // this dialog.
    SetDataSource(nullptr);
}

void TwwDataSourceDialog::SetDataSource(TDataSource* Value) {
    // Setting the same source again is skipped, so its notification is not removed and re-added.
    if (Value == dataSource_) return;
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
    dataSource_ = Value;
    if (dataSource_) dataSource_->FreeNotification(this);
}

TDataSet* TwwDataSourceDialog::BoundDataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TwwDataSourceDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomDialog::Notification(AComponent, Operation);
    // Dropping the pointer when the source goes keeps BoundDataSet from reaching a destroyed
    // component.
    if (Operation == opRemove && AComponent == dataSource_) dataSource_ = nullptr;
}

// ---- The modal run

TwwDialogRunner SetDialogRunner(TwwDialogRunner Runner_) {
    // The old runner is moved out before the new one goes in, so the caller can restore it later.
    TwwDialogRunner previous = std::move(Runner());
    Runner() = std::move(Runner_);
    return previous;
}

int RunDialogWindow(QDialog& Window) {
    if (Runner()) return Runner()(Window);
    return Window.exec();
}

