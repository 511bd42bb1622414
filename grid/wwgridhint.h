// TwwGridHintWindow: the tip a data grid shows over a cell whose text does not fit. It paints the
// text in the info-tip colours and the grid's font, aligned as the cell's field is, wrapped when
// the cell wraps.
#pragma once

#include "platform/hintwindow.h"

class TField;
class TwwCustomDBGrid;

class TwwGridHintWindow : public THintWindow {
    RAVELDA_CLASS(TwwGridHintWindow, THintWindow)
public:
    TwwGridHintWindow(TwwCustomDBGrid* AGrid, TField* AField, bool AWordWrap);

    TField* Field() const { return field_; }
    TAlignment Alignment() const { return alignment_; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value) { wordWrap_ = Value; }

protected:
    void Paint() override;

private:
    TField* field_;
    TAlignment alignment_;
    bool wordWrap_;
};
