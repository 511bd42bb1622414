/*
 * Paints the grid's cell tip. The constructor copies the grid font and takes the field's
 * alignment, or left alignment without a field. Paint fills the client area and insets the text
 * one pixel from the left and two from the top. It then draws the caption with a clear brush so
 * the fill stays behind the text.
 */
#include "grid/wwgridhint.h"

#include "data/fields.h"
#include "grid/wwdbigrd.h"
#include "platform/canvas.h"
#include "platform/drawing.h"
#include "platform/font.h"
#include "platform/properties.h"

RAVELDA_DEFINE_CLASS(TwwGridHintWindow) {}

TwwGridHintWindow::TwwGridHintWindow(TwwCustomDBGrid* AGrid, TField* AField, bool AWordWrap)
    : THintWindow(AGrid), field_(AField), alignment_(AField ? AField->Alignment() : taLeftJustify),
      wordWrap_(AWordWrap) {
    Font()->Assign(AGrid->Font());
    Font()->SetColor(clInfoText);
}

void TwwGridHintWindow::Paint() {
    TCanvas& c = *Canvas();
    c.Pen()->SetColor(clBlack);
    c.Font()->SetColor(clInfoText);
    TRect r = ClientRect();
    c.FillRect(r);
    r.Left += 1;
    r.Top += 2;
    unsigned format = alignment_ == taRightJustify ? DT_RIGHT
                      : alignment_ == taCenter     ? DT_CENTER
                                                   : DT_LEFT;
    if (wordWrap_) format |= DT_WORDBREAK;
    c.Brush()->SetStyle(bsClear);
    DrawText(c, Caption(), r, format);
}
