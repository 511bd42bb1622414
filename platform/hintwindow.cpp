/*
 * Shows a word-wrapped text in a frameless tool-tip window that never takes the focus, drawn in
 * the info colours. CalcHintRect measures the text on a throwaway one-pixel bitmap with the
 * window's font, so a size can be found before the window is placed. ActivateHint then sets the
 * caption and bounds and shows the window, and Paint fills the client area and draws the caption.
 * The padding CalcHintRect adds leaves room for the one-pixel frame that PaintBorder draws and for
 * the small offset Paint gives the text.
 */
#include "platform/hintwindow.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/font.h"
#include "platform/properties.h"

#include <QPainter>
#include <algorithm>

RAVELDA_DEFINE_CLASS(THintWindow) {}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
    QWidget* w = Handle();
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
}

void THintWindow::ActivateHint(TRect Rect, const QString& AHint) {
    SetCaption(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    Handle()->setGeometry(Rect.toQRect());
    Handle()->show();
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    Handle()->hide();
}

bool THintWindow::Showing() const {
    return Handle()->isVisible();
}

TRect THintWindow::CalcHintRect(int MaxWidth, const QString& AHint) const {
    TBitmap scratch(1, 1);
    TCanvas& canvas = *scratch.Canvas();
    canvas.SetFont(Font());
    TRect r(0, 0, std::max(1, MaxWidth), 0);
    DrawText(canvas, AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

void THintWindow::PaintBorder(QPainter& painter) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, Width() - 1, Height() - 1));
}

void THintWindow::Paint() {
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    c.FillRect(r);
    r.Left += 1;
    r.Top += 2;
    c.Brush()->SetStyle(bsClear);
    DrawText(c, Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
