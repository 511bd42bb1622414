// Window scroll bars, with the classic calls: each windowed control may show a horizontal and a
// vertical bar in its non-client area (right of and below the client area, inside the border).
// The control owns the bar's state (range, page, position); a bar whose state makes it useless is
// hidden, or disabled with SIF_DISABLENOSCROLL. What the operator does with a bar reaches the
// control as WMHScroll/WMVScroll with the classic scroll codes, and the bar shows only what the
// control sets.
#pragma once

#include "platform/graphics.h"

#include <memory>

class QScrollBar;
class TWinControl;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

constexpr unsigned SIF_RANGE = 0x0001;
constexpr unsigned SIF_PAGE = 0x0002;
constexpr unsigned SIF_POS = 0x0004;
constexpr unsigned SIF_DISABLENOSCROLL = 0x0008;
constexpr unsigned SIF_TRACKPOS = 0x0010;
constexpr unsigned SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Scroll codes of WMHScroll and WMVScroll.
enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8
};

struct TScrollInfo {
    unsigned fMask = SIF_ALL;
    int nMin = 0;
    int nMax = 0;
    unsigned nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// The width of a vertical bar and the height of a horizontal one (classic metrics).
constexpr int kScrollBarExtent = 16;

// The parts of the info named by fMask; false when the control has no such bar state yet.
bool GetScrollInfo(TWinControl* Control, int Bar, TScrollInfo& Info);
// Sets the parts named by fMask, keeps the position inside the range and shows, hides or disables
// the bar; returns the new position.
int SetScrollInfo(TWinControl* Control, int Bar, const TScrollInfo& Info, bool Redraw);
void ShowScrollBar(TWinControl* Control, int Bar, bool Show);
bool ScrollBarVisible(const TWinControl* Control, int Bar);

// The two bars of one window (held by the control; created on first use).
class TWindowScrollBars {
public:
    explicit TWindowScrollBars(TWinControl* Owner);
    ~TWindowScrollBars();
    TWindowScrollBars(const TWindowScrollBars&) = delete;
    TWindowScrollBars& operator=(const TWindowScrollBars&) = delete;

    const TScrollInfo& Info(int Bar) const { return info_[Bar]; }
    int Set(int Bar, const TScrollInfo& Info);
    void Show(int Bar, bool Value);
    bool Visible(int Bar) const { return visible_[Bar]; }
    bool Enabled(int Bar) const;
    // The strips the visible bars take from the client area (Right and Bottom).
    TRect Insets() const;
    // Places the bars inside the window's border.
    void Place();
    QScrollBar* Widget(int Bar) const { return bars_[Bar]; }

private:
    void Apply(int Bar);
    void Action(int Bar, int Code);

    TWinControl* owner_;
    QScrollBar* bars_[2] = {nullptr, nullptr};
    TScrollInfo info_[2];
    bool visible_[2] = {false, false};
    bool disabled_[2] = {false, false};
};
