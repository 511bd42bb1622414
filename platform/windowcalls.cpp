/*
 * Carries out the window calls on a control's Qt widget and sends the free functions through a
 * replaceable service slot. Client rectangles are clipped to the area inside the border and scroll
 * bars, then shifted by those insets into widget coordinates. The free functions ignore a null
 * control. The redraw pair keeps a count on the control, so only its changes from 0 to 1 and from
 * 1 to 0 reach SetRedraw.
 */
#include "platform/windowcalls.h"

#include "platform/serviceslot.h"
#include "platform/wincontrol.h"

#include <QWidget>
#include <algorithm>

namespace {

// A rectangle of the client area in the window's own coordinates, clipped to the area inside the
// border and the scroll bars (which a control may use beyond its ClientRect, as the grid's
// footer band does).
QRect WindowRect(TWinControl* control, const TRect* r) {
    const TRect in = control->NonClientInsets();
    const TRect client(0, 0, std::max(0, control->Width() - in.Left - in.Right),
                       std::max(0, control->Height() - in.Top - in.Bottom));
    TRect clipped = client;
    if (r) IntersectRect(clipped, client, *r);
    // With insets of 2 on every side, a 100x50 control has a 96x46 client area, and a client rect
    // at (10,10) becomes widget rect (12,12).
    return clipped.toQRect().translated(in.Left, in.Top);
}

class QtWindowCalls : public IWindowCalls {
public:
    void InvalidateRect(TWinControl* control, const TRect* r) override {
        if (!r) {
            // A null rectangle repaints the whole widget, border and scroll bars included, not
            // just the clipped client area.
            control->Handle()->update(); // with the border
            return;
        }
        const QRect q = WindowRect(control, r);
        if (!q.isEmpty()) control->Handle()->update(q);
    }
    void ValidateRect(TWinControl*, const TRect*) override {}
    void ScrollWindow(TWinControl* control, int dx, int dy, const TRect* scroll,
                      const TRect* clip) override {
        // Without Scroll the whole ClientRect moves; WindowRect can still clip it against the
        // insets.
        TRect area = control->ClientRect();
        if (scroll) area = *scroll;
        if (clip) IntersectRect(area, area, *clip);
        const QRect q = WindowRect(control, &area);
        if (!q.isEmpty()) control->Handle()->scroll(dx, dy, q);
    }
    void SetRedraw(TWinControl* control, bool redraw) override {
        control->Handle()->setUpdatesEnabled(redraw);
    }
};

using Slot = TServiceSlot<IWindowCalls, QtWindowCalls>;

} // namespace

std::unique_ptr<IWindowCalls> SetWindowCallsService(std::unique_ptr<IWindowCalls> Service) {
    return Slot::Set(std::move(Service));
}

IWindowCalls& WindowCallsService() {
    return Slot::Get();
}

std::unique_ptr<IWindowCalls> NewQtWindowCalls() {
    return std::make_unique<QtWindowCalls>();
}

void InvalidateRect(TWinControl* Control, const TRect* Rect) {
    if (Control) WindowCallsService().InvalidateRect(Control, Rect);
}

void ValidateRect(TWinControl* Control, const TRect* Rect) {
    if (Control) WindowCallsService().ValidateRect(Control, Rect);
}

void ScrollWindowEx(TWinControl* Control, int Dx, int Dy, const TRect* Scroll, const TRect* Clip,
                    unsigned) {
    // A zero shift makes no call, and Flags is never used.
    if (Control && (Dx || Dy)) WindowCallsService().ScrollWindow(Control, Dx, Dy, Scroll, Clip);
}

void SuspendRedraw(TWinControl* Control) {
    if (Control && Control->ChangeRedrawSuspensions(+1) == 1)
        WindowCallsService().SetRedraw(Control, false);
}

void ResumeRedraw(TWinControl* Control) {
    // An unmatched resume at count 0 is ignored, so the count never goes below zero.
    if (Control && Control->RedrawSuspended() && Control->ChangeRedrawSuspensions(-1) == 0)
        WindowCallsService().SetRedraw(Control, true);
}
