// The slot of one replaceable service (message boxes, clock, timers, key queue, beep, shell,
// cursor, window calls): it holds the real implementation until something installs another, and
// installing hands back the previous one so that it can be put back (nullptr puts the real one
// back).
#pragma once

#include <memory>
#include <utility>

template <class Interface, class Real> class TServiceSlot {
public:
    static Interface& Get() { return *Slot(); }
    static std::unique_ptr<Interface> Set(std::unique_ptr<Interface> service) {
        if (!service) service = std::make_unique<Real>();
        std::swap(service, Slot());
        return service;
    }

private:
    static std::unique_ptr<Interface>& Slot() {
        static std::unique_ptr<Interface> service = std::make_unique<Real>();
        return service;
    }
};
