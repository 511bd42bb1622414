/*
 * Serves wall-clock time and a monotonic millisecond count through one replaceable clock held in a
 * service slot, RealClock by default; Now, Date and GetTickCount all go through Clock().
 */
#include "platform/clock.h"

#include "platform/serviceslot.h"

#include <chrono>

namespace {
class RealClock : public IClock {
public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    qint64 TickCount() override {
        using namespace std::chrono;
        // Only differences between two counts mean anything, because steady_clock's epoch is
        // unspecified.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace

std::unique_ptr<IClock> SetClock(std::unique_ptr<IClock> clock) {
    return TServiceSlot<IClock, RealClock>::Set(std::move(clock));
}

IClock& Clock() {
    return TServiceSlot<IClock, RealClock>::Get();
}

QDateTime Now() {
    return Clock().Now();
}
QDate Date() {
    return Clock().Now().date();
}
qint64 GetTickCount() {
    return Clock().TickCount();
}
