/*
 * Implements windowed controls. Each TWinControl owns a TWinWidget, a QWidget that forwards Qt's
 * paint, mouse, key, focus, resize, close, hover and wheel events to its control. The control
 * keeps its child controls and a separate Tab order list. It places its widget inside the parent's
 * border and scroll bars, anchors and aligns its children when its size changes, and paints its
 * windowless children into its own widget. Mouse input goes to the capturing child, an enabled
 * windowless child under the pointer, or the control itself. Qt focus changes become Enter and
 * Exit calls along the control tree.
 */
#include "platform/wincontrol.h"

#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/exceptions.h"
#include "platform/form.h"
#include "platform/properties.h"
#include "platform/screen.h"
#include "platform/scrollbars.h"
#include "platform/windowcalls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

RAVELDA_DEFINE_CLASS(TWinControl) {
    c.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    c.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    c.Event("OnEnter", &TWinControl::OnEnter);
    c.Event("OnExit", &TWinControl::OnExit);
    c.Event("OnKeyDown", &TWinControl::OnKeyDown);
    c.Event("OnKeyPress", &TWinControl::OnKeyPress);
    c.Event("OnKeyUp", &TWinControl::OnKeyUp);
}

namespace {

// crDefault removes the widget's own cursor, so the cursor of the parent widget shows through.
void ApplyCursor(QWidget* w, TCursor c) {
    if (c == crDefault)
        w->unsetCursor();
    else
        w->setCursor(CursorShapeOf(c));
}

TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        // Any other button, extra buttons included, is reported as the left one.
        return mbLeft;
    }
}

} // namespace

// ---- TWinWidget

TWinWidget::TWinWidget(TWinControl* control, QWidget* parent) : QWidget(parent), control_(control) {
    // Mouse tracking lets moves without a pressed button reach the control, which hover needs.
    // NoFocus keeps clicks from moving the focus; only code moves it.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // PaintHandler paints the whole area, so Qt skips erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TWinWidget::~TWinWidget() = default;

bool TWinWidget::event(QEvent* e) {
    if (control_) {
        if (e->type() == QEvent::KeyPress) {
            // Tab goes through the control's own key path (the form moves the focus), never
            // through Qt's focus chain.
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            // The positions are widget coordinates; ShowHintAt subtracts the non-client insets.
            GuardedCall(control_, [&] { control_->ShowHintAt(help->pos(), help->globalPos()); });
            return true;
        }
    }
    return QWidget::event(e);
}

void TWinWidget::paintEvent(QPaintEvent* e) {
    if (!control_) return;
    QPainter painter(this);
    GuardedCall(control_, [&] { control_->PaintHandler(painter, e->rect()); });
}

void TWinWidget::mousePressEvent(QMouseEvent* e) {
    // The kind codes for MouseEvent are 0 press, 1 release, 2 double click and 3 move. Each event
    // is accepted so that it doesn't pass on to the parent widget.
    if (control_) GuardedCall(control_, [&] { control_->MouseEvent(e, 0); });
    e->accept();
}

void TWinWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (control_) GuardedCall(control_, [&] { control_->MouseEvent(e, 1); });
    e->accept();
}

void TWinWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (control_) GuardedCall(control_, [&] { control_->MouseEvent(e, 2); });
    e->accept();
}

void TWinWidget::mouseMoveEvent(QMouseEvent* e) {
    if (control_) GuardedCall(control_, [&] { control_->MouseEvent(e, 3); });
    e->accept();
}

void TWinWidget::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (!control_) return;
    Word key = VirtualKeyFromQt(e->key(), e->modifiers());
    TShiftState shift = ShiftStateFromQt(e->modifiers());
    // Shift+Tab arrives as Key_Backtab, so ssShift is added to make HandleKeyPress move the focus
    // backwards.
    if (e->key() == Qt::Key_Backtab) shift.Include(ssShift);
    GuardedCall(control_, [&] { control_->HandleKeyPress(key, shift, e->text()); });
}

void TWinWidget::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
    // Auto-repeat releases are dropped, so KeyUp fires once per real release while key presses
    // repeat.
    if (!control_ || e->isAutoRepeat()) return;
    const Word key = VirtualKeyFromQt(e->key(), e->modifiers());
    GuardedCall(control_,
                [&] { control_->HandleKeyRelease(key, ShiftStateFromQt(e->modifiers())); });
}

void TWinWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (control_) control_->WidgetFocusIn();
}

void TWinWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (control_) control_->WidgetFocusOut(e->reason());
}

void TWinWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only a top-level widget reports its size and position; a child's geometry is always set from
    // the control in PlaceWindow.
    if (control_ && isWindow())
        GuardedCall(control_, [&] { control_->WindowResized(width(), height()); });
}

void TWinWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (control_ && isWindow()) GuardedCall(control_, [&] { control_->WindowMoved(x(), y()); });
}

void TWinWidget::closeEvent(QCloseEvent* e) {
    // The control decides; the window only closes by being hidden.
    e->ignore();
    if (control_)
        GuardedCall(control_, [&] {
            // If WindowCloseRequested refuses, the window stays open. If it agrees, the window is
            // only hidden, never destroyed here.
            if (control_->WindowCloseRequested()) hide();
        });
}

void TWinWidget::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (control_) GuardedCall(control_, [&] { control_->DispatchMouseEnter(); });
}

void TWinWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (control_)
        GuardedCall(control_, [&] {
            // Leaving the window first ends the hover on any windowless child; then the window's
            // own control gets its leave.
            control_->UpdateHover(nullptr);
            control_->DispatchMouseLeave();
        });
}

void TWinWidget::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (!control_) return;
    GuardedCall(control_, [&] { control_->WheelTurned(e); });
}

bool TWinWidget::focusNextPrevChild(bool) {
    // Returning false stops Qt from moving the focus on Tab; the form's SelectNext does that
    // instead.
    return false;
}

// ---- focus: enter and exit follow the control tree

namespace {

// The control whose window (or a Qt widget inside it) had the focus last.
QPointer<TWinWidget>& LastFocused() {
    // A QPointer turns null when its widget is deleted, so a deleted control is never read through
    // it.
    static QPointer<TWinWidget> widget;
    return widget;
}

// Climbs from a Qt widget to the nearest TWinWidget, so a plain Qt child inside a control maps to
// that control. Returns null when there is none.
TWinControl* ControlOfWidget(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* win = dynamic_cast<TWinWidget*>(w)) return win->Control();
    return nullptr;
}

} // namespace

void TWinControl::WidgetFocusIn() {
    // The previous focus is read before LastFocused is overwritten, because it bounds the Enter
    // chain.
    TWinControl* old = LastFocused() ? LastFocused()->Control() : nullptr;
    LastFocused() = widget_;
    GuardedCall(this, [&] {
        Screen()->SetActiveControl(this);
        TCustomForm* form = GetParentForm(this);
        if (form) form->FocusControlChanged(this);
        // Enter goes to every control from below the one both share down to this one.
        std::vector<TWinControl*> entering;
        // Example: focus moves from Edit1 in Panel1 to Edit2 in Panel2, both on one form. entering
        // holds Edit2 and then Panel2 and stops at the form, so Panel2 gets OnEnter before Edit2.
        // Between two edits in the same panel, only the new edit enters.
        for (TWinControl* c = this; c && c != form && !(old && c->ContainsControl(old));
             c = c->Parent())
            entering.push_back(c);
        for (auto it = entering.rbegin(); it != entering.rend(); ++it)
            (*it)->DoEnter();
        WMSetFocus();
    });
}

void TWinControl::WidgetFocusOut(Qt::FocusReason Reason) {
    // Focus lost because another window became active or a popup opened fires no OnExit; only
    // WMKillFocus runs.
    const bool windowOnly = Reason == Qt::ActiveWindowFocusReason || Reason == Qt::PopupFocusReason;
    // next is the control of QApplication's focus widget, or null when there is none. The Exit
    // chain stops at any control that contains it.
    TWinControl* next = ControlOfWidget(QApplication::focusWidget());
    GuardedCall(this, [&] {
        if (!windowOnly) {
            // Exit goes to this control and its parents up to the one the focus stays in.
            const TCustomForm* form = GetParentForm(this);
            // Example: from Edit1 in Panel1 to Edit2 in Panel2, Edit1 and then Panel1 get OnExit,
            // innermost first. The form never does.
            for (TWinControl* c = this; c && c != form && !(next && c->ContainsControl(next));
                 c = c->Parent())
                c->DoExit();
        }
        WMKillFocus();
    });
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    widget_ = new TWinWidget(this);
    widget_->setAttribute(Qt::WA_DontShowOnScreen, false);
    widget_->setFont(Font()->Handle());
}

TWinControl::~TWinControl() {
    Destroying();
    DestroyComponents();
    // Children still here belong to other owners; a window takes its children with it.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        // Deleting a child must take it out of controls_, as a windowed child does through
        // RemoveControl; this loop relies on that to end.
        delete c;
    }
    if (parent_) parent_->RemoveControl(this);
    // The scroll bars are children of widget_, so they go before widget_ is deleted.
    scrollBars_.reset();
    widget_->Detach();
    delete widget_;
    widget_ = nullptr;
}

TControl* TWinControl::Controls(int Index) const {
    // Index must be in 0 to ControlCount()-1; any other index throws EListError.
    if (Index < 0 || Index >= ControlCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return controls_[static_cast<std::size_t>(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    for (const TControl* c = Control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
    // The search runs from last to first, so where children overlap, the child inserted last wins.
    // That is the one PaintControls draws on top.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        // Hidden children are skipped except at design time. Disabled children are skipped only
        // when AllowDisabled is false.
        if (!(c->Visible() || c->IsDesigning())) continue;
        if (!AllowDisabled && !c->Enabled()) continue;
        if (c->BoundsRect().Contains(Pos)) return c;
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    AControl->parent_ = this;
    controls_.push_back(AControl);
    // Only windowed children join the Tab list, in order of insertion until SetTabOrder moves
    // them.
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) tabList_.push_back(w);
    if (AControl->ParentFont()) AControl->TakeParentFont();
    // A child with ParentColor takes this color only when it differs, which avoids a needless
    // CMColorChanged.
    if (AControl->ParentColor() && AControl->Color() != Color()) {
        AControl->color_ = Color();
        AControl->CMColorChanged();
    }
    if (AControl->ParentShowHint()) AControl->CMParentShowHintChanged();
    AControl->Invalidate();
    if (AControl->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
    // Capture and hover are cleared first, so mouse routing never reaches a removed child.
    if (captureControl_ == AControl) captureControl_ = nullptr;
    if (hoverControl_ == AControl) hoverControl_ = nullptr;
    AControl->Invalidate();
    controls_.erase(std::remove(controls_.begin(), controls_.end(), AControl), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), AControl), tabList_.end());
    AControl->parent_ = nullptr;
    // An aligned child leaves a gap when removed, so the rest are realigned, except while this
    // control is being destroyed.
    if (AControl->Align() != alNone && !IsDestroying()) Realign();
}

void TWinControl::NotifyControls(void (TControl::*notice)()) {
    // Iterates over a copy, since a notice may add or remove children during the loop.
    const std::vector<TControl*> children = controls_;
    for (TControl* c : children)
        (c->*notice)();
}

TRect TWinControl::NonClientInsets() const {
    TRect b = BorderInsets();
    // The bar strips are added on the right and at the bottom only; without scroll bars the insets
    // are just the border.
    if (scrollBars_) {
        const TRect bars = scrollBars_->Insets();
        b.Right += bars.Right;
        b.Bottom += bars.Bottom;
    }
    return b;
}

TWindowScrollBars* TWinControl::WindowScrollBars(bool Create) const {
    // The bars are created on first request with Create. With Create false, a control that never
    // set scroll info gets null.
    if (!scrollBars_ && Create)
        scrollBars_ = std::make_unique<TWindowScrollBars>(const_cast<TWinControl*>(this));
    return scrollBars_.get();
}

void TWinControl::NonClientChanged() {
    // Showing or hiding a bar changes the client area, so windowed children are moved by the new
    // insets; then the control resizes and repaints.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->PlaceWindow();
    Resize();
    Invalidate();
}

bool TWinControl::DoMouseWheelDown(TShiftState, TPoint) {
    return false;
}

bool TWinControl::DoMouseWheelUp(TShiftState, TPoint) {
    return false;
}

// One notch is 120 eighths of a degree; finer wheels add up until a notch is complete.
void TWinControl::WheelTurned(QWheelEvent* e) {
    // Example: a fine wheel sends 40 three times. Nothing fires until the third event, which
    // reaches 120, gives one DoMouseWheelUp and leaves 0. The remainder keeps its sign, so turning
    // the other way first cancels it.
    wheelRemainder_ += e->angleDelta().y();
    const TRect in = NonClientInsets();
    const QPoint pos = e->position().toPoint();
    // The point is in client coordinates: the widget position minus the left and top insets.
    const TPoint at{pos.x() - in.Left, pos.y() - in.Top};
    const TShiftState shift = ShiftStateFromQt(e->modifiers(), e->buttons());
    while (wheelRemainder_ >= 120) {
        wheelRemainder_ -= 120;
        DoMouseWheelUp(shift, at);
    }
    while (wheelRemainder_ <= -120) {
        wheelRemainder_ += 120;
        DoMouseWheelDown(shift, at);
    }
}

TRect TWinControl::ClientRect() const {
    const TRect b = NonClientInsets();
    // Width and height never go below 0, even when the insets exceed the control's size.
    return Rect(0, 0, std::max(0, Width() - b.Left - b.Right),
                std::max(0, Height() - b.Top - b.Bottom));
}

TPoint TWinControl::ClientOrigin() const {
    const QPoint p = widget_->mapToGlobal(QPoint(0, 0));
    const TRect b = NonClientInsets();
    return {p.x() + b.Left, p.y() + b.Top};
}

// ---- bounds and window placement

void TWinControl::PlaceWindow() {
    placing_ = true;
    if (parent_) {
        const TRect in = parent_->NonClientInsets();
        // A child widget sits in its parent's widget, offset by the parent's border and bar
        // insets, so Left and Top are client coordinates. A top-level widget is only resized; its
        // position isn't set here.
        widget_->setGeometry(Left() + in.Left, Top() + in.Top, Width(), Height());
    } else {
        widget_->resize(Width(), Height());
    }
    if (scrollBars_) scrollBars_->Place();
    placing_ = false;
}

void TWinControl::UpdateBoundsRect() {
    PlaceWindow();
}

void TWinControl::BorderChanged() {
    if (scrollBars_) scrollBars_->Place();
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->PlaceWindow();
    Invalidate();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const int oldWidth = Width();
    const int oldHeight = Height();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Anchoring and alignment run only when the size changes; a pure move leaves the children
    // alone.
    if (Width() != oldWidth || Height() != oldHeight) {
        AnchorChildren(oldWidth, oldHeight);
        Realign();
    }
}

void TWinControl::AnchorChildren(int oldWidth, int oldHeight) {
    // Skipped while loading and when the old size was 0, so a control's first sizing doesn't
    // stretch its children.
    if (IsLoading() || oldWidth == 0 || oldHeight == 0) return;
    const int dx = Width() - oldWidth;
    const int dy = Height() - oldHeight;
    for (TControl* c : controls_) {
        if (c->Align() != alNone) continue;
        const TAnchors a = c->Anchors();
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        // Example: the control grows by a dx of 40. A child anchored left and right gets 40 wider,
        // one anchored right only moves 40, and one anchored to neither side moves 20 to stay
        // centered. Top and bottom work the same way with dy.
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                w += dx;
            else
                l += dx;
        } else if (!a.Contains(akLeft)) {
            l += dx / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                h += dy;
            else
                t += dy;
        } else if (!a.Contains(akTop)) {
            t += dy / 2;
        }
        c->SetBounds(l, t, w, h);
    }
}

void TWinControl::Realign() {
    // While aligning_ is above 0 the call does nothing. The scope guard lowers it again even if
    // AlignControls throws.
    if (IsLoading() || IsDestroying() || aligning_ > 0) return;
    TRect r = ClientRect();
    ++aligning_;
    const auto unalign = qScopeGuard([this] { --aligning_; });
    AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl*, TRect& Rect) {
    // Top and bottom bands take the full width first, left and right bands then split the height
    // that is left, and alClient fills the rest.
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign align : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == align && (c->Visible() || c->IsDesigning())) list.push_back(c);
        // The sort keys keep the present order on screen. Top bands sort by Top. Bottom bands sort
        // by their bottom edge, lowest first, so the lowest band stays at the bottom. Left and
        // right work the same way.
        auto key = [align](const TControl* c) {
            switch (align) {
            case alTop:
                return c->Top();
            case alBottom:
                return -(c->Top() + c->Height());
            case alLeft:
                return c->Left();
            case alRight:
                return -(c->Left() + c->Width());
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](const TControl* a, const TControl* b) { return key(a) < key(b); });
        for (TControl* c : list) {
            switch (align) {
            case alTop:
                // Example: with a client rectangle of 200 by 100 and two top children 20 high, the
                // first gets 0,0,200,20 and the second 0,20,200,20, and Rect.Top ends at 40.
                c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), c->Height());
                Rect.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), Rect.Width(), c->Height());
                Rect.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(Rect.Left, Rect.Top, c->Width(), Rect.Height());
                Rect.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), Rect.Height());
                Rect.Right -= c->Width();
                break;
            default:
                // Several alClient children all get the same remaining rectangle.
                c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
                break;
            }
        }
    }
}

void TWinControl::ParentChanged() {
    if (parent_) {
        widget_->setParent(parent_->widget_);
        PlaceWindow();
        // The widget shows only once it has a parent, as visibility changes reach it only with a
        // parent.
        widget_->setVisible(Visible());
        // A Tab order stored before the parent was set is applied now. While loading, Loaded
        // applies it instead.
        if (pendingTabOrder_ >= 0 && !IsLoading()) {
            const int order = pendingTabOrder_;
            pendingTabOrder_ = -1;
            SetTabOrder(order);
        }
    } else {
        widget_->hide();
        widget_->setParent(nullptr);
    }
}

void TWinControl::CMVisibleChanged() {
    if (parent_) widget_->setVisible(Visible());
}

void TWinControl::CMEnabledChanged() {
    widget_->setEnabled(Enabled());
    Invalidate();
}

void TWinControl::CMFontChanged() {
    widget_->setFont(Font()->Handle());
    Invalidate();
    // Children that use ParentFont take the new font through CMParentFontChanged.
    NotifyControls(&TControl::CMParentFontChanged);
}

void TWinControl::CMColorChanged() {
    Invalidate();
    NotifyControls(&TControl::CMParentColorChanged);
}

void TWinControl::SetCursor(TCursor Value) {
    TControl::SetCursor(Value);
    ApplyCursor(widget_, Value);
}

void TWinControl::Resize() {
    TControl::Resize();
}

void TWinControl::WindowResized(int, int) {}
void TWinControl::WindowMoved(int, int) {}

// ---- focus and Tab order

bool TWinControl::CanFocus() const {
    const TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    // Each control up to the form must be visible and enabled, and so must the form; a control
    // that isn't on a form can't take focus.
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return form->Enabled();
}

bool TWinControl::Focused() const {
    return widget_->hasFocus();
}

void TWinControl::SetFocus() {
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    // The form is told of the new focus control before Qt's focus is set.
    if (TCustomForm* form = GetParentForm(this)) form->FocusControlChanged(this);
    widget_->setFocus(Qt::OtherFocusReason);
}

int TWinControl::TabOrder() const {
    // Without a parent, the order waiting to be applied is reported.
    if (!parent_) return pendingTabOrder_;
    const auto& list = parent_->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    // While reading, the stored order waits until every sibling is there.
    if (!parent_ || IsLoading()) {
        pendingTabOrder_ = Value;
        return;
    }
    auto& list = parent_->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    // A control that isn't in its parent's Tab list is left alone.
    if (it == list.end()) return;
    const int count = static_cast<int>(list.size());
    // Orders out of range are clamped: with 3 siblings, 7 becomes 2 and -1 becomes 0.
    Value = std::clamp(Value, 0, count - 1);
    list.erase(it);
    list.insert(list.begin() + Value, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    // Depth first: each control is followed by its own windowed children, so Tab goes into a panel
    // before moving on to the panel's next sibling.
    for (TWinControl* c : tabList_) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    const int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    const auto found = std::find(list.begin(), list.end(), CurControl);
    // Example with 4 controls and CurControl not among them: going forward starts at i 3, so the
    // first step wraps to 0. Going back starts at i 4, so the first step lands on 3.
    int i = found != list.end() ? static_cast<int>(found - list.begin()) : (GoForward ? n - 1 : 0);
    if (found == list.end() && !GoForward) i = n; // the first step back lands on the last control
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        // Reaching CurControl again ends the search after one full round, so a lone focusable
        // control gives null.
        if (c == CurControl) break;
        if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->parent_ == this) &&
            c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, false))
        next->SetFocus();
}

void TWinControl::SelectFirst() {
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

void TWinControl::DoEnter() {
    Fire(OnEnter, this);
}
void TWinControl::DoExit() {
    Fire(OnExit, this);
}

// ---- keys

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    Fire(OnKeyDown, this, Key, Shift);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    Fire(OnKeyUp, this, Key, Shift);
}
void TWinControl::KeyPress(QChar& Key) {
    Fire(OnKeyPress, this, Key);
}

bool TWinControl::HandleKeyPress(Word Key, TShiftState Shift, const QString& Text) {
    NoteKeyState(Key, true);
    // Tab moves the focus through the form unless the control wants Tab or all keys, or Ctrl or
    // Alt is held. A control that isn't on a form handles Tab as an ordinary key.
    if (Key == VK_TAB && !(WantedKeys() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) &&
        !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->SelectNext(this, !Shift.Contains(ssShift), true);
            return true;
        }
    }
    Word key = Key;
    KeyDown(key, Shift);
    // An OnKeyDown handler that sets the key to 0 swallows it, and no characters follow.
    if (key == 0) return true;
    for (QChar ch : Text) {
        // A Tab character is dropped unless the control wants Tab, matching the key step above.
        if (ch == QLatin1Char('\t') && !(WantedKeys() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)))
            continue;
        QChar c = ch;
        CharMessage(c);
    }
    return true;
}

void TWinControl::HandleKeyRelease(Word Key, TShiftState Shift) {
    NoteKeyState(Key, false);
    Word key = Key;
    KeyUp(key, Shift);
}

// ---- painting

void TWinControl::Invalidate() {
    ::InvalidateRect(this, nullptr);
}

void TWinControl::InvalidateRect(const TRect& r) {
    ::InvalidateRect(this, &r);
}

void TWinControl::Update() {
    // Sends the pending update requests of the whole top-level window now, so the repaint happens
    // at once; a hidden widget does nothing.
    if (widget_->isVisible())
        QCoreApplication::sendPostedEvents(widget_->window(), QEvent::UpdateRequest);
}

void TWinControl::PaintHandler(QPainter& painter, const QRect& updateRect) {
    const TRect border = BorderInsets();
    // The border is drawn only when there is one, in the widget's full coordinates, before the
    // translation below.
    if (border.Left || border.Top || border.Right || border.Bottom) PaintBorder(painter);
    const TRect in = NonClientInsets();
    if (scrollBars_ && scrollBars_->Visible(SB_HORZ) && scrollBars_->Visible(SB_VERT)) {
        // The square between the two bars.
        const int right = Width() - border.Right;
        const int bottom = Height() - border.Bottom;
        painter.fillRect(QRect(right - kScrollBarExtent, bottom - kScrollBarExtent,
                               kScrollBarExtent, kScrollBarExtent),
                         ToQColor(clBtnFace));
    }
    painter.save();
    painter.translate(in.Left, in.Top);
    // The whole area inside the frame and bars: a control that keeps a band of it out of its
    // client rectangle (a grid's footer) still paints that band.
    const TRect client = TWinControl::ClientRect();
    TRect update;
    // The dirty rectangle is moved into client coordinates and cut to the client area; Painted
    // gets the rectangle before the cut.
    IntersectRect(update, client, TRect::fromQRect(updateRect.translated(-in.Left, -in.Top)));
    painter.setClipRect(client.toQRect());
    WindowCallsService().Painted(this, TRect::fromQRect(updateRect.translated(-in.Left, -in.Top)));
    PaintWindow(painter, update);
    PaintControls(painter, update);
    painter.restore();
}

void TWinControl::PaintWindow(QPainter& painter, const TRect& updateRect) {
    // A csOpaque control paints all of itself, so the background fill is skipped.
    if (!ControlStyle().Contains(csOpaque))
        painter.fillRect(updateRect.toQRect(), ToQColor(Color()));
}

void TWinControl::PaintBorder(QPainter& painter) {
    TCanvas canvas;
    const TCanvasPaintScope scope(canvas, &painter);
    TRect r = Rect(0, 0, Width(), Height());
    DrawEdge(canvas, r, EDGE_SUNKEN, BF_RECT);
}

void TWinControl::PaintControls(QPainter& painter, const TRect& updateRect) {
    for (TControl* c : controls_) {
        // Windowed children have their own widgets and paint themselves. Only visible windowless
        // children that overlap the dirty area are drawn, each translated and clipped to its own
        // bounds.
        if (dynamic_cast<TWinControl*>(c)) continue;
        if (!(c->Visible() || c->IsDesigning())) continue;
        TRect hit;
        if (!IntersectRect(hit, c->BoundsRect(), updateRect)) continue;
        painter.save();
        painter.translate(c->Left(), c->Top());
        painter.setClipRect(QRect(0, 0, c->Width(), c->Height()), Qt::IntersectClip);
        c->PaintInParent(painter);
        painter.restore();
    }
}

// ---- mouse routing

void TWinControl::UpdateHover(TControl* now) {
    // Leave goes to the old control before Enter goes to the new one. The cursor then follows the
    // hovered child, or falls back to this control's own cursor.
    if (now == hoverControl_) return;
    TControl* old = hoverControl_;
    hoverControl_ = now;
    if (old) old->DispatchMouseLeave();
    if (now) now->DispatchMouseEnter();
    ApplyCursor(widget_, now && now->Cursor() != crDefault ? now->Cursor() : Cursor());
}

void TWinControl::MouseEvent(QMouseEvent* e, int kind) {
    const TRect in = NonClientInsets();
    const QPoint pos = e->position().toPoint();
    const TPoint client{pos.x() - in.Left, pos.y() - in.Top};
    const TShiftState shift = ShiftStateFromQt(e->modifiers(), e->buttons());
    // Hover tracks disabled children as well, but only enabled ones take clicks below.
    TControl* under = ControlAtPos(client, true);
    if (kind == 3) UpdateHover(under);
    // The control holding the capture, else an enabled windowless child under the pointer,
    // else the window's own control.
    TControl* target = captureControl_;
    if (!target && under && under->Enabled()) target = under;
    if (!target) target = this;
    // The target gets coordinates relative to its own top-left corner; OriginInParentWindow gives
    // that offset for a windowless child.
    const TPoint origin = target == this ? TPoint() : target->OriginInParentWindow();
    const int x = client.X - origin.X;
    const int y = client.Y - origin.Y;
    switch (kind) {
    case 0:
        target->DispatchMouseDown(ButtonOf(e->button()), shift, x, y, false);
        break;
    case 2:
        // Controls without double clicks take the second press as a plain one.
        target->DispatchMouseDown(ButtonOf(e->button()), shift, x, y,
                                  target->ControlStyle().Contains(csDoubleClicks));
        break;
    case 1:
        target->DispatchMouseUp(ButtonOf(e->button()), shift, x, y);
        break;
    default:
        target->DispatchMouseMove(shift, x, y);
        break;
    }
}

void TWinControl::ShowHintAt(const QPoint& pos, const QPoint& globalPos) {
    const TRect in = NonClientInsets();
    const TPoint client{pos.x() - in.Left, pos.y() - in.Top};
    TControl* target = ControlAtPos(client, true);
    // With no child under the point, this control's own hint is used.
    if (!target) target = this;
    const QString text = GetShortHint(target->Hint());
    // A target whose hints are off, or whose short hint is empty, hides any tooltip already shown.
    if (!target->EffectiveShowHint() || text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QRect area = target == this ? QRect(QPoint(0, 0), widget_->size())
                                : target->BoundsRect().toQRect().translated(in.Left, in.Top);
    // The tooltip stays only while the pointer is inside the target's area, given in widget
    // coordinates.
    QToolTip::showText(globalPos, text, widget_, area);
}

// ---- scaling and loading

void TWinControl::ChangeScale(int M, int D) {
    // Equal factors mean no change, so both the walk and the realign are skipped.
    if (M == D) return;
    // Children are scaled before this control, and the raised aligning_ keeps every SetBounds on
    // the way from realigning.
    ++aligning_;
    {
        const auto unalign = qScopeGuard([this] { --aligning_; });
        const std::vector<TControl*> children = controls_;
        for (TControl* c : children)
            c->ChangeScale(M, D);
        TControl::ChangeScale(M, D);
    }
    Realign(); // once, after the scaling: it does nothing while aligning_ is raised
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // A Tab order held while loading is applied once loading ends, when all the siblings are
    // present.
    if (pendingTabOrder_ >= 0 && parent_) {
        const int order = pendingTabOrder_;
        pendingTabOrder_ = -1;
        SetTabOrder(order);
    }
    Realign();
}
