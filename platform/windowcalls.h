// The window-system calls of the classic controls that Qt has no single call for: invalidating
// and validating rectangles, scrolling pixels with the uncovered band invalidated, and a counted
// suspension of redraw. They go through a replaceable service so that tests can record what a
// control repainted and scrolled, and by how many pixels. Rectangles are in the control's client
// coordinates; a null rectangle means the whole client area.
#pragma once

#include "platform/graphics.h"

#include <memory>

class TWinControl;

class IWindowCalls {
public:
    virtual ~IWindowCalls() = default;
    virtual void InvalidateRect(TWinControl* Control, const TRect* Rect) = 0;
    virtual void ValidateRect(TWinControl* Control, const TRect* Rect) = 0;
    // Moves the pixels of Scroll (clipped to Clip) by Dx, Dy and invalidates the band uncovered.
    virtual void ScrollWindow(TWinControl* Control, int Dx, int Dy, const TRect* Scroll,
                              const TRect* Clip) = 0;
    // Redraw goes off at the first suspension and on again at the last resumption.
    virtual void SetRedraw(TWinControl* Control, bool Redraw) = 0;
    // Told of every paint of a control's window, with the client rectangle it paints.
    virtual void Painted(TWinControl* Control, const TRect& Rect) {
        (void)Control;
        (void)Rect;
    }
};

std::unique_ptr<IWindowCalls> SetWindowCallsService(std::unique_ptr<IWindowCalls> Service);
IWindowCalls& WindowCallsService();
// The real calls on the control's Qt window, for doubles that record and pass on.
std::unique_ptr<IWindowCalls> NewQtWindowCalls();

void InvalidateRect(TWinControl* Control, const TRect* Rect);
// Marks Rect as painted. Qt merges every pending update of a window into one paint, so a
// validation followed by an invalidation of the whole window costs one repaint, as classically.
void ValidateRect(TWinControl* Control, const TRect* Rect);

constexpr unsigned SW_SCROLLCHILDREN = 0x0001;
constexpr unsigned SW_INVALIDATE = 0x0002;
constexpr unsigned SW_ERASE = 0x0004;
// Scrolls the pixels of Scroll (whole client area when null), clipped to Clip; the uncovered band
// is invalidated (SW_INVALIDATE is implied: a Qt window cannot leave it unpainted).
void ScrollWindowEx(TWinControl* Control, int Dx, int Dy, const TRect* Scroll, const TRect* Clip,
                    unsigned Flags = SW_INVALIDATE);

// A counted redraw suspension: the first one turns the window's redraw off, the last resumption
// turns it on again (without a repaint of its own).
void SuspendRedraw(TWinControl* Control);
void ResumeRedraw(TWinControl* Control);
