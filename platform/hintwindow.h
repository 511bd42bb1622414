// THintWindow: the small frameless tip window that shows a text over the screen (a tool-tip
// window that never takes the focus), with a one-pixel black frame.
#pragma once

#include "platform/customcontrol.h"

class THintWindow : public TCustomControl {
    RAVELDA_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* AOwner);

    // Shows the window with the text over the rectangle (screen coordinates).
    virtual void ActivateHint(TRect Rect, const QString& AHint);
    // Hides the window.
    void ReleaseHandle();
    bool Showing() const;
    // The window's rectangle (from 0, 0) for the text, at most MaxWidth wide.
    virtual TRect CalcHintRect(int MaxWidth, const QString& AHint) const;

protected:
    TRect BorderInsets() const override { return TRect(1, 1, 1, 1); }
    void PaintBorder(QPainter& painter) override;
    void Paint() override;
};
