/*
 * Implements the test doubles of the replaceable platform services. Each double's constructor
 * installs a small service object that refers back to it and keeps the service it replaced, and
 * its destructor reinstalls that one, so two doubles of the same service must go in reverse order
 * of creation. Message boxes are logged or scripted, the clock and timers move only when advanced,
 * shell calls are recorded, and one control's window calls are logged while still reaching the
 * real window.
 */
#include "tests/support/testseams.h"

#include "platform/settings.h"

#include <cstdio>
#include <stdexcept>

// ---- message boxes

namespace {
TModalResult DefaultResult(const TMessageBoxRequest& r) {
    // A default button that is not among the offered buttons, or that the switch does not name
    // (such as mbOk), answers mrOk.
    if (r.Buttons.Contains(r.DefaultButton)) {
        switch (r.DefaultButton) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
        default:
            return mrOk;
        }
    }
    return mrOk;
}

class UnattendedMessageBoxes : public IMessageBoxService {
public:
    TModalResult Show(const TMessageBoxRequest& r) override {
        std::fprintf(stderr, "[message box] %s: %s [%s]\n", r.Caption.toLocal8Bit().constData(),
                     r.Text.toLocal8Bit().constData(),
                     ButtonsText(r.Buttons).toLocal8Bit().constData());
        return DefaultResult(r);
    }
};
} // namespace

std::unique_ptr<IMessageBoxService> NewUnattendedMessageBoxes() {
    return std::make_unique<UnattendedMessageBoxes>();
}

class TTestMessageBoxes::Service : public IMessageBoxService {
public:
    explicit Service(TTestMessageBoxes& owner) : owner_(owner) {}
    TModalResult Show(const TMessageBoxRequest& r) override {
        // The request is recorded before OnShow runs, so the callback already sees it in Shown()
        // and Last().
        owner_.shown_.push_back(r);
        if (owner_.OnShow) owner_.OnShow(r);
        // Each scripted answer serves one box: Answer(mrNo) then Answer(mrYes) answers the next
        // two boxes No, then Yes.
        if (!owner_.answers_.empty()) {
            TModalResult a = owner_.answers_.front();
            owner_.answers_.pop_front();
            return a;
        }
        return DefaultResult(r);
    }

private:
    TTestMessageBoxes& owner_;
};

TTestMessageBoxes::TTestMessageBoxes()
    : previous_(SetMessageBoxService(std::make_unique<Service>(*this))) {}

TTestMessageBoxes::~TTestMessageBoxes() {
    SetMessageBoxService(std::move(previous_));
}

void TTestMessageBoxes::Answer(TModalResult result) {
    answers_.push_back(result);
}

const TMessageBoxRequest& TTestMessageBoxes::Last() const {
    if (shown_.empty()) throw std::logic_error("no message box was shown");
    return shown_.back();
}

// ---- clock and timers

class TTestClock::ClockService : public IClock {
public:
    explicit ClockService(TTestClock& c) : c_(c) {}
    QDateTime Now() override { return c_.now_; }
    qint64 TickCount() override { return c_.ticks_; }

private:
    TTestClock& c_;
};

class TTestClock::TimerService : public ITimerService {
public:
    explicit TimerService(TTestClock& c) : c_(c) {}
    int StartTimer(int IntervalMs, std::function<void()> Fire) override {
        int id = c_.nextId_++;
        // A zero or negative interval becomes 1 ms, so every firing moves a timer's due time
        // forward and Advance cannot fire it twice at one tick.
        int interval = IntervalMs > 0 ? IntervalMs : 1;
        // order records the start sequence and breaks ties between timers due at the same tick.
        c_.timers_[id] = Timer{interval, c_.ticks_ + interval, c_.order_++, std::move(Fire)};
        return id;
    }
    void StopTimer(int Id) override { c_.timers_.erase(Id); }

private:
    TTestClock& c_;
};

TTestClock::TTestClock(QDateTime start)
    : now_(std::move(start)), previousClock_(SetClock(std::make_unique<ClockService>(*this))),
      previousTimers_(SetTimerService(std::make_unique<TimerService>(*this))) {}

TTestClock::~TTestClock() {
    SetTimerService(std::move(previousTimers_));
    SetClock(std::move(previousClock_));
}

qint64 TTestClock::NextDue() const {
    qint64 best = -1;
    for (const auto& [id, t] : timers_)
        if (best < 0 || t.due < best) best = t.due;
    // Answers the gap from now: at tick 100, with timers due at 250 and 350, the result is 150.
    return best < 0 ? -1 : best - ticks_;
}

// Example: from tick 0, a 100 ms timer and Advance(250) fire at 100 and at 200, then ticks ends at
// 250.
void TTestClock::Advance(qint64 ms) {
    // Negative amounts count as zero, so time never goes backward.
    const qint64 end = ticks_ + (ms > 0 ? ms : 0);
    for (;;) {
        int nextId = 0;
        const Timer* next = nullptr;
        // Each pass picks the earliest timer due by end, the lowest order on a tie; a timer that
        // just fired takes a fresh order, so it comes after others due at the same tick.
        for (const auto& [id, t] : timers_)
            if (t.due <= end &&
                (!next || t.due < next->due || (t.due == next->due && t.order < next->order))) {
                next = &t;
                nextId = id;
            }
        if (!next) break;
        // Now() moves by the same milliseconds as the ticks, so a handler sees the clock at its
        // due time.
        now_ = now_.addMSecs(next->due - ticks_);
        ticks_ = next->due;
        // The timer is rescheduled before it fires, so a handler that stops it erases the new
        // entry, and the next pass searches the map afresh.
        Timer& t = timers_[nextId];
        t.due += t.interval;
        t.order = order_++;
        // A copy: the handler may stop or restart its own timer.
        std::function<void()> fire = t.fire;
        fire();
    }
    // After the last due timer, time still moves on to end.
    now_ = now_.addMSecs(end - ticks_);
    ticks_ = end;
}

// ---- beep, shell and cursor

class TTestShell::Services : public IBeepService, public IShellService, public ICursorService {
public:
    enum Kind { Beep_, Shell_, Cursor_ };
    // Three instances are installed, one per interface, and all record into the same TTestShell.
    Services(TTestShell& s, Kind k) : s_(s), kind_(k) {}
    void Beep(unsigned) override { ++s_.beeps_; }
    bool OpenUrl(const QString& Url) override {
        s_.urls_ << Url;
        // OpenResult lets a test make the open fail while the URL is still recorded.
        return s_.OpenResult;
    }
    void SetScreenCursor(int Cursor) override { s_.cursors_.push_back(Cursor); }

private:
    TTestShell& s_;
    [[maybe_unused]] Kind kind_;
};

TTestShell::TTestShell()
    : previousBeep_(SetBeepService(std::make_unique<Services>(*this, Services::Beep_))),
      previousShell_(SetShellService(std::make_unique<Services>(*this, Services::Shell_))),
      previousCursor_(SetCursorService(std::make_unique<Services>(*this, Services::Cursor_))) {}

TTestShell::~TTestShell() {
    SetBeepService(std::move(previousBeep_));
    SetShellService(std::move(previousShell_));
    SetCursorService(std::move(previousCursor_));
}

// ---- settings

TTestSettingsRoot::TTestSettingsRoot(const QString& folder) : previous_(SetSettingsRoot(folder)) {}

TTestSettingsRoot::~TTestSettingsRoot() {
    SetSettingsRoot(previous_);
}

// ---- window calls

namespace {
QString RectText(const TRect* r) {
    // A null rectangle stands for the whole client area and is logged as "all".
    if (!r) return QStringLiteral("all");
    return QStringLiteral("%1,%2,%3,%4").arg(r->Left).arg(r->Top).arg(r->Right).arg(r->Bottom);
}
} // namespace

class TTestWindowCalls::Service : public IWindowCalls {
public:
    explicit Service(TTestWindowCalls& owner) : owner_(owner), real_(NewQtWindowCalls()) {}
    void InvalidateRect(TWinControl* c, const TRect* r) override {
        Note(c, QStringLiteral("invalidate ") + RectText(r));
        real_->InvalidateRect(c, r);
    }
    void ValidateRect(TWinControl* c, const TRect* r) override {
        Note(c, QStringLiteral("validate ") + RectText(r));
        real_->ValidateRect(c, r);
    }
    void ScrollWindow(TWinControl* c, int dx, int dy, const TRect* scroll,
                      const TRect* clip) override {
        Note(c, QStringLiteral("scroll %1,%2 ").arg(dx).arg(dy) + RectText(scroll));
        real_->ScrollWindow(c, dx, dy, scroll, clip);
    }
    void SetRedraw(TWinControl* c, bool redraw) override {
        Note(c, redraw ? QStringLiteral("redraw on") : QStringLiteral("redraw off"));
        real_->SetRedraw(c, redraw);
    }
    void Painted(TWinControl* c, const TRect& r) override {
        Note(c, QStringLiteral("paint ") + RectText(&r));
    }

private:
    void Note(const TWinControl* c, const QString& entry) {
        // Calls for other controls still reach the window but are not logged.
        if (c == owner_.watched_) owner_.log_ << entry;
    }
    TTestWindowCalls& owner_;
    std::unique_ptr<IWindowCalls> real_;
};

TTestWindowCalls::TTestWindowCalls(const TWinControl* Watched)
    : watched_(Watched), previous_(SetWindowCallsService(std::make_unique<Service>(*this))) {}

TTestWindowCalls::~TTestWindowCalls() {
    SetWindowCallsService(std::move(previous_));
}

QStringList TTestWindowCalls::Take() {
    QStringList taken;
    // Swapping hands back the entries and leaves log_ empty without copying.
    taken.swap(log_);
    return taken;
}
