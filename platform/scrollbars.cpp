/*
 * Keeps the state of a windowed control's two scroll bars and drives one Qt scroll bar widget for
 * each. Set merges the masked parts of a TScrollInfo into the stored state, clamps page and
 * position, decides whether the bar shows or is disabled, and then Apply copies that state to the
 * widget with its signals blocked. Operator actions go the other way: widget signals become
 * classic scroll codes in Action, which calls the owner's WMHScroll or WMVScroll and then puts the
 * thumb back at the position the control left. The free functions reach the bars through the
 * control, and only setting creates them.
 */
#include "platform/scrollbars.h"

#include "platform/application.h"
#include "platform/wincontrol.h"

#include <QAbstractSlider>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Maps Qt's slider actions to classic scroll codes. Any other action gives -1, which the
// constructor's connection ignores.
int CodeOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

// The highest position the thumb can take: the page's last position stays in the range.
int MaxPos(const TScrollInfo& i) {
    // Example: nMin 0, nMax 99 and nPage 10 give 90, so 90 to 99 is the last page. With nPage 0 it
    // counts as one position and gives 99. A page larger than the range falls back to nMin.
    return std::max(i.nMin, i.nMax - std::max(static_cast<int>(i.nPage) - 1, 0));
}

// A bar is of use while its range holds more positions than one page shows.
bool Useful(const TScrollInfo& i) {
    // nPage 0 means no page is set, so any range wider than one position is useful. With nMin 0
    // and nMax 9, a page of 9 keeps the bar and a page of 10 makes it useless.
    return i.nMax > i.nMin && (i.nPage == 0 || static_cast<int>(i.nPage) <= i.nMax - i.nMin);
}

} // namespace

TWindowScrollBars::TWindowScrollBars(TWinControl* Owner) : owner_(Owner) {
    for (int bar : {SB_HORZ, SB_VERT}) {
        auto* w = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, Owner->Handle());
        w->setFocusPolicy(Qt::NoFocus);
        // It paints all of itself: a change of the bar repaints nothing of the control below.
        w->setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking the value only follows a drag on release; moves still reach Action as
        // SliderMove, and Action reads the slider position.
        w->setTracking(false);
        w->hide();
        QObject::connect(w, &QAbstractSlider::actionTriggered, w, [this, bar](int action) {
            const int code = CodeOfAction(action);
            // Each action except a thumb move is followed by SB_ENDSCROLL at once. A drag ends
            // with SB_THUMBPOSITION and SB_ENDSCROLL from sliderReleased.
            if (code >= 0) Action(bar, code);
            if (code >= 0 && code != SB_THUMBTRACK) Action(bar, SB_ENDSCROLL);
        });
        QObject::connect(w, &QAbstractSlider::sliderReleased, w, [this, bar] {
            Action(bar, SB_THUMBPOSITION);
            Action(bar, SB_ENDSCROLL);
        });
        bars_[bar] = w;
    }
}

TWindowScrollBars::~TWindowScrollBars() {
    // The owner resets this object before deleting its widget, so each bar still exists when it is
    // deleted here.
    for (QScrollBar* w : bars_)
        delete w;
}

bool TWindowScrollBars::Enabled(int Bar) const {
    // A hidden bar counts as not enabled, whatever disabled_ holds.
    return visible_[Bar] && !disabled_[Bar];
}

int TWindowScrollBars::Set(int Bar, const TScrollInfo& In) {
    TScrollInfo& i = info_[Bar];
    if (In.fMask & SIF_RANGE) {
        i.nMin = In.nMin;
        i.nMax = In.nMax;
    }
    if (In.fMask & SIF_PAGE) i.nPage = In.nPage;
    // The page is clamped to the number of positions: nMin 0 and nMax 9 give a range of 10, so a
    // page of 15 is stored as 10. An inverted range gives 0.
    const int range = std::max(0, i.nMax - i.nMin + 1);
    i.nPage = std::min(i.nPage, static_cast<unsigned>(range));
    if (In.fMask & SIF_POS) i.nPos = In.nPos;
    // The position is clamped even when SIF_POS is absent, because a new range or page can leave
    // it out of bounds. The track position follows it.
    i.nPos = std::clamp(i.nPos, i.nMin, MaxPos(i));
    i.nTrackPos = i.nPos;
    // Visibility and enabling are decided only when the range or page is set; a call that sets
    // only the position leaves both as they were.
    if (In.fMask & (SIF_RANGE | SIF_PAGE)) {
        const bool useful = Useful(i);
        disabled_[Bar] = !useful;
        // With SIF_DISABLENOSCROLL a useless bar stays shown but disabled, because disabled_ was
        // set just above.
        if (useful || (In.fMask & SIF_DISABLENOSCROLL))
            Show(Bar, true);
        else
            Show(Bar, false);
    }
    Apply(Bar);
    // Returns the clamped position, which can differ from In.nPos.
    return i.nPos;
}

void TWindowScrollBars::Show(int Bar, bool Value) {
    // Only a real change re-places the bars and tells the owner, whose client area then grows or
    // shrinks by kScrollBarExtent.
    if (visible_[Bar] == Value) return;
    visible_[Bar] = Value;
    Place();
    owner_->NonClientChanged();
}

TRect TWindowScrollBars::Insets() const {
    return TRect(0, 0, visible_[SB_VERT] ? kScrollBarExtent : 0,
                 visible_[SB_HORZ] ? kScrollBarExtent : 0);
}

void TWindowScrollBars::Place() {
    const TRect b = owner_->BorderInsets();
    const int w = owner_->Width() - b.Left - b.Right;
    const int h = owner_->Height() - b.Top - b.Bottom;
    const int vw = visible_[SB_VERT] ? kScrollBarExtent : 0;
    const int hh = visible_[SB_HORZ] ? kScrollBarExtent : 0;
    // The vertical bar runs down the right edge and stops above the horizontal bar when both show,
    // which leaves the corner square that PaintHandler fills. A hidden bar gets zero extent.
    bars_[SB_VERT]->setGeometry(b.Left + w - vw, b.Top, vw, std::max(0, h - hh));
    bars_[SB_HORZ]->setGeometry(b.Left, b.Top + h - hh, std::max(0, w - vw), hh);
    for (int bar : {SB_HORZ, SB_VERT})
        bars_[bar]->setVisible(visible_[bar]);
}

void TWindowScrollBars::Apply(int Bar) {
    const TScrollInfo& i = info_[Bar];
    QScrollBar* w = bars_[Bar];
    // Blocking signals keeps these settings from triggering actions that would call back into the
    // control.
    const QSignalBlocker block(w);
    // The widget's maximum is the highest thumb position, not nMax, so Qt's range and page step
    // agree with MaxPos.
    w->setRange(i.nMin, MaxPos(i));
    w->setPageStep(std::max(1, static_cast<int>(i.nPage)));
    w->setSingleStep(1);
    w->setValue(i.nPos);
    w->setEnabled(!disabled_[Bar]);
}

void TWindowScrollBars::Action(int Bar, int Code) {
    QScrollBar* w = bars_[Bar];
    // nTrackPos holds where Qt has the slider now, so SIF_TRACKPOS reads the drag position while
    // the control's handler runs.
    info_[Bar].nTrackPos = w->sliderPosition();
    const int pos = info_[Bar].nTrackPos;
    GuardedCall(owner_, [&] {
        if (Bar == SB_VERT)
            owner_->WMVScroll(Code, pos);
        else
            owner_->WMHScroll(Code, pos);
    });
    // The bar shows what the control set, not where Qt would have moved it; a thumb being
    // dragged follows the pointer.
    if (Code != SB_THUMBTRACK) w->setSliderPosition(info_[Bar].nPos);
}

bool GetScrollInfo(TWinControl* Control, int Bar, TScrollInfo& Info) {
    // Reading never creates the bars. A control that never set scroll info gives false, and Info
    // stays as it was.
    const TWindowScrollBars* bars = Control ? Control->WindowScrollBars(false) : nullptr;
    if (!bars) return false;
    const TScrollInfo& i = bars->Info(Bar);
    const unsigned mask = Info.fMask;
    if (mask & SIF_RANGE) {
        Info.nMin = i.nMin;
        Info.nMax = i.nMax;
    }
    if (mask & SIF_PAGE) Info.nPage = i.nPage;
    if (mask & SIF_POS) Info.nPos = i.nPos;
    if (mask & SIF_TRACKPOS) Info.nTrackPos = i.nTrackPos;
    return true;
}

// The Redraw flag is ignored: Set always applies the state to the widget.
int SetScrollInfo(TWinControl* Control, int Bar, const TScrollInfo& Info, bool) {
    // A null control gives 0; otherwise the bars are created on first use.
    return Control ? Control->WindowScrollBars(true)->Set(Bar, Info) : 0;
}

void ShowScrollBar(TWinControl* Control, int Bar, bool Show) {
    if (Control) Control->WindowScrollBars(true)->Show(Bar, Show);
}

bool ScrollBarVisible(const TWinControl* Control, int Bar) {
    const TWindowScrollBars* bars = Control ? Control->WindowScrollBars(false) : nullptr;
    return bars && bars->Visible(Bar);
}
