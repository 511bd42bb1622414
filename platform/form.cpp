/*
 * Implements top-level forms over a Qt widget that holds only the client area. Left, Top, Width
 * and Height describe the outer frame, and FormFrame's per-style frame sizes convert between outer
 * and client sizes. A form is built hidden, filled from a stored description, and rescaled in
 * Loaded for the screen's density. It is shown through CMVisibleChanged, which centres it on first
 * show, places the widget, applies the window state and focuses a control. The placingForm_ flag
 * keeps the form's own moves and resizes from being fed back into its bounds. Close runs
 * CloseQuery and OnClose, then hides, minimises or releases the form, or ends the application for
 * the main form.
 */
#include "platform/form.h"

#include "platform/application.h"
#include "platform/dfmreader.h"
#include "platform/properties.h"
#include "platform/screen.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

// Runs once during static initialisation and registers each enumeration's identifiers under its
// type name, so stored values such as Position = poScreenCenter can be handled by name.
const bool kEnumsRegistered = [] {
    RegisterEnum<TPosition>(QStringLiteral("TPosition"),
                            {QStringLiteral("poDesigned"), QStringLiteral("poDefault"),
                             QStringLiteral("poDefaultPosOnly"),
                             QStringLiteral("poDefaultSizeOnly"), QStringLiteral("poScreenCenter"),
                             QStringLiteral("poDesktopCenter"), QStringLiteral("poMainFormCenter"),
                             QStringLiteral("poOwnerFormCenter")});
    RegisterEnum<TBorderIcon>(QStringLiteral("TBorderIcon"),
                              {QStringLiteral("biSystemMenu"), QStringLiteral("biMinimize"),
                               QStringLiteral("biMaximize"), QStringLiteral("biHelp")});
    RegisterEnum<TCloseAction>(QStringLiteral("TCloseAction"),
                               {QStringLiteral("caNone"), QStringLiteral("caHide"),
                                QStringLiteral("caFree"), QStringLiteral("caMinimize")});
    RegisterEnum<TWindowState>(
        QStringLiteral("TWindowState"),
        {QStringLiteral("wsNormal"), QStringLiteral("wsMinimized"), QStringLiteral("wsMaximized")});
    return true;
}();

// Holds a density set by SetFormScreenPixelsPerInch; 0 means none is set, so the screen's own
// value is used.
int& ScreenPpiOverride() {
    static int value = 0;
    return value;
}

} // namespace

int FormScreenPixelsPerInch() {
    const int o = ScreenPpiOverride();
    return o > 0 ? o : Screen()->PixelsPerInch();
}

// A negative value is stored as 0, which restores the screen's density.
void SetFormScreenPixelsPerInch(int Value) {
    ScreenPpiOverride() = std::max(0, Value);
}

// Gives the frame sizes per border style, which ClientRect subtracts from the outer size and
// WindowResized adds back; bsSizeable, and any value outside the switch, reaches the final return.
TFormFrame FormFrame(TFormBorderStyle Style) {
    switch (Style) {
    case bsNone:
        return {0, 0};
    case bsSingle:
    case bsDialog:
        return {3, 19};
    case bsToolWindow:
        return {3, 16};
    case bsSizeToolWin:
        return {4, 16};
    case bsSizeable:
        break;
    }
    return {4, 19};
}

// ClientWidth and ClientHeight are not stored, because they follow from the stored bounds and
// border style; referencing kEnumsRegistered ties this class to the enumeration registration
// above.
RAVELDA_DEFINE_CLASS(TCustomForm) {
    (void)kEnumsRegistered;
    c.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    c.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    c.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable);
    c.Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight).Stored(false);
    c.Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth).Stored(false);
    c.Property("Color", &TControl::Color, &TControl::SetColor)
        .Default(clBtnFace)
        .Idents(QStringLiteral("TColor"));
    c.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
        .NoDefault();
    c.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
        .NoDefault();
    c.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    c.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    c.Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight).NoDefault();
    c.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(false);
    c.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Default(wsNormal);
    c.Event("OnActivate", &TCustomForm::OnActivate);
    c.Event("OnClose", &TCustomForm::OnClose);
    c.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    c.Event("OnCreate", &TCustomForm::OnCreate);
    c.Event("OnDestroy", &TCustomForm::OnDestroy);
    c.Event("OnHide", &TCustomForm::OnHide);
    c.Event("OnPaint", &TCustomForm::OnPaint);
    c.Event("OnShow", &TCustomForm::OnShow);
}

RAVELDA_DEFINE_CLASS(TForm) {}

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), pixelsPerInch_(FormScreenPixelsPerInch()),
      canvas_(std::make_unique<TCanvas>()) {
    // InitVisible only clears the flag, so constructing the form neither shows nor hides its
    // window.
    InitVisible(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    ApplyWindowFlags();
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    GuardedCall(this, [&] { Fire(OnDestroy, this); });
    if (activeControl_) activeControl_->RemoveFreeNotification(this);
    activeControl_ = nullptr;
}

void TCustomForm::InitFromResource(const QString& Name) {
    // OnCreate fires only after reading has created the components and called Loaded, so its
    // handlers see the finished form.
    ReadFormResource(this, Name);
    DoCreate();
}

void TCustomForm::InitFromText(const QString& Text, const QString& Source) {
    ReadComponentText(this, Text, Source);
    DoCreate();
}

void TCustomForm::DoCreate() {
    Fire(OnCreate, this);
}

TRect TCustomForm::ClientRect() const {
    const TFormFrame f = FormFrame(borderStyle_);
    // Each side is clamped at 0, so a form smaller than its frame has an empty client area rather
    // than a negative one.
    return Rect(0, 0, std::max(0, Width() - f.Horizontal()), std::max(0, Height() - f.Vertical()));
}

TPoint TCustomForm::ClientOrigin() const {
    const QPoint p = Handle()->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

void TCustomForm::ApplyWindowFlags() {
    // The flags are rebuilt from scratch each time. CustomizeWindowHint turns off the default
    // title-bar buttons, so only those added for the border icons appear, and dialogs never get
    // minimise or maximise buttons.
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        if (borderStyle_ == bsDialog) flags = Qt::Dialog;
        if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) flags = Qt::Tool;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderStyle_ != bsDialog && borderIcons_.Contains(biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (borderStyle_ != bsDialog && borderIcons_.Contains(biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
        if (borderIcons_.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
    }
    // Qt hides a visible widget when its window flags change, so a form that was showing is shown
    // again.
    const bool visible = Handle()->isVisible();
    Handle()->setWindowFlags(flags);
    if (visible) Handle()->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == borderStyle_) return;
    // The outer size stays; the client area follows the new frame.
    borderStyle_ = Value;
    ApplyWindowFlags();
    PlaceWindow();
    Realign();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (Value == borderIcons_) return;
    borderIcons_ = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState Value) {
    windowState_ = Value;
    if (!Handle()->isVisible()) return;
    if (Value == wsMaximized)
        Handle()->showMaximized();
    else if (Value == wsMinimized)
        Handle()->showMinimized();
    else
        Handle()->showNormal();
}

void TCustomForm::PlaceWindow() {
    // While this flag is set, WindowResized and WindowMoved ignore reports, so this method's own
    // resize and move do not rewrite the bounds.
    placingForm_ = true;
    QWidget* w = Handle();
    const TRect client = ClientRect();
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || borderStyle_ == bsNone) {
        // Sizeable styles first lift the limits an earlier fixed style left behind and then only
        // resize; the fixed styles pin both minimum and maximum so the user cannot resize.
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(client.Width(), client.Height());
    } else {
        w->setFixedSize(client.Width(), client.Height());
    }
    // Left and Top are the frame's corner: a shown window knows its frame.
    if (w->isVisible() && w->windowHandle())
        w->windowHandle()->setFramePosition(QPoint(Left(), Top()));
    else
        w->move(Left(), Top());
    placingForm_ = false;
}

void TCustomForm::WindowResized(int clientWidth, int clientHeight) {
    // Ignores the form's own placement and reports of an unchanged client size; a resize by the
    // user becomes a new outer size of client plus frame.
    if (placingForm_ || (clientWidth == ClientWidth() && clientHeight == ClientHeight())) return;
    const TFormFrame f = FormFrame(borderStyle_);
    SetBounds(Left(), Top(), clientWidth + f.Horizontal(), clientHeight + f.Vertical());
}

void TCustomForm::WindowMoved(int x, int y) {
    if (placingForm_) return;
    // Writes the fields directly instead of calling SetBounds, so a move made by the window system
    // does not place the window again.
    left_ = x;
    top_ = y;
}

void TCustomForm::PaintWindow(QPainter& painter, const TRect& updateRect) {
    TWinControl::PaintWindow(painter, updateRect);
    if (!OnPaint) return;
    // The canvas draws on this painter only for the scope's lifetime, and its font and brush are
    // reset from the form before each OnPaint.
    const TCanvasPaintScope scope(*canvas_, &painter);
    canvas_->SetFont(Font());
    canvas_->Brush()->SetColor(Color());
    OnPaint(this);
}

void TCustomForm::CMTextChanged() {
    Handle()->setWindowTitle(Caption());
    TWinControl::CMTextChanged();
}

void TCustomForm::FirstShow() {
    int l = Left();
    int t = Top();
    const TCustomForm* over = nullptr;
    if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
        over = dynamic_cast<const TCustomForm*>(
            position_ == poOwnerFormCenter
                ? static_cast<TComponent*>(Owner())
                : static_cast<TComponent*>(Application ? Application->MainForm() : nullptr));
        if (over == this) over = nullptr;
    }
    // Example: an owner at Left 100 with Width 800 and a form of Width 400 gives l = 100 + (800 -
    // 400) / 2 = 300. With no form to centre over (none, not a form, or this form itself), the
    // centring positions use the screen centre; all other positions keep Left and Top.
    if (over) {
        l = over->Left() + (over->Width() - Width()) / 2;
        t = over->Top() + (over->Height() - Height()) / 2;
    } else if (position_ == poScreenCenter || position_ == poDesktopCenter ||
               position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
        l = (Screen()->Width() - Width()) / 2;
        t = (Screen()->Height() - Height()) / 2;
    }
    SetBounds(l, t, Width(), Height());
}

void TCustomForm::SetVisible(bool Value) {
    TWinControl::SetVisible(Value);
}

void TCustomForm::CMVisibleChanged() {
    // A stored Visible = True shows the form once reading has finished.
    if (IsLoading()) return;
    QWidget* w = Handle();
    if (Visible()) {
        // Only the first show centres the form, so a form the user has moved keeps its place when
        // shown again.
        if (!shownOnce_) {
            shownOnce_ = true;
            FirstShow();
        }
        PlaceWindow();
        // Where the window system first puts the window is not where the form is.
        placingForm_ = true;
        if (windowState_ == wsMaximized)
            w->showMaximized();
        else if (windowState_ == wsMinimized)
            w->showMinimized();
        else
            w->show();
        placingForm_ = false;
        // Once shown the window system knows its frame: Left and Top place the frame.
        PlaceWindow();
        // The offscreen platform has no stacking; asking it only prints a warning.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
        w->activateWindow();
        // OnShow fires before focus is set, so a handler can still change ActiveControl; when that
        // control cannot take focus, SelectFirst chooses one instead.
        Fire(OnShow, this);
        if (activeControl_ && activeControl_->CanFocus())
            activeControl_->SetFocus();
        else
            SelectFirst();
    } else {
        w->hide();
        Fire(OnHide, this);
    }
}

void TCustomForm::Show() {
    // An already visible form goes straight to CMVisibleChanged, so it is placed, raised and
    // activated again.
    if (Visible())
        CMVisibleChanged();
    else
        SetVisible(true);
}

void TCustomForm::Hide() {
    SetVisible(false);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    Fire(OnCloseQuery, this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    Fire(OnClose, this, Action);
}

void TCustomForm::Close() {
    // A Close reached again from within CloseQuery or OnClose returns at once; the Reset guard
    // clears the flag on every exit, exceptions included.
    if (closing_) return;
    closing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{closing_};
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    const bool isMain = Application && Application->MainForm() &&
                        static_cast<TCustomForm*>(Application->MainForm()) == this;
    // Closing the main form hides it and ends the application, whatever action other than caNone
    // was chosen.
    if (isMain) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Hide();
        Release();
        break;
    default:
        Hide();
        break;
    }
}

bool TCustomForm::WindowCloseRequested() {
    Close();
    return false;
}

void TCustomForm::Release() {
    QPointer<QWidget> alive(Handle());
    // The deletion is queued, so the form outlives the event handler that asked for it. It is
    // skipped when the widget has been destroyed meanwhile, which the QPointer reports as null.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            if (alive) delete this;
        },
        Qt::QueuedConnection);
}

void TCustomForm::SetPixelsPerInch(int Value) {
    if (Value > 0) pixelsPerInch_ = Value;
}

int TCustomForm::TextHeight() const {
    return textHeight_ > 0 ? textHeight_ : QFontMetrics(Font()->Handle()).height();
}

bool TCustomForm::CanFocus() const {
    return Visible() && Enabled();
}

void TCustomForm::FocusControlChanged(TWinControl* Control) {
    // Moves the free notification along with the active control, so Notification clears
    // activeControl_ when that control is freed.
    if (Control == activeControl_) return;
    if (activeControl_) activeControl_->RemoveFreeNotification(this);
    activeControl_ = Control;
    if (Control) Control->FreeNotification(this);
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
    if (Value == activeControl_) return;
    // While the form is reading or hidden, the control is only recorded; CMVisibleChanged focuses
    // it when the form is shown.
    const bool live = !IsLoading() && Visible() && Handle()->isVisible();
    if (Value && live && !Value->CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    FocusControlChanged(Value);
    if (Value && live) Value->SetFocus();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::ChangeScale(int M, int D) {
    // Example: M 144 and D 96 turn a 300 by 200 client area into 450 by 300 and a font height of
    // -16 into -24. The client size is read before the children scale, and the outer bounds then
    // follow from SetClientSize.
    if (M == D) return;
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(M, D);
    Font()->SetHeight(MulDiv(Font()->Height(), M, D));
    SetClientSize(MulDiv(cw, M, D), MulDiv(ch, M, D));
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    const int screen = FormScreenPixelsPerInch();
    // Scales from the stored density to the screen's, then records the screen's so that a later
    // Loaded does not scale again; stored 96 with a screen of 120 gives ChangeScale(120, 96).
    if (scaled_ && pixelsPerInch_ > 0 && screen != pixelsPerInch_) {
        ChangeScale(screen, pixelsPerInch_);
        pixelsPerInch_ = screen;
    }
    if (Visible()) CMVisibleChanged();
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {
    // Passes Application a callback that shows the form; the destructor reports the form's end
    // with FormDestroyed.
    if (Application) Application->FormCreated(this, [this] { Show(); });
}

TForm::~TForm() {
    if (Application) Application->FormDestroyed(this);
}
