// Helpers of the program's tests: a fresh application object per test (closing the main window
// terminates the one it belongs to for good); the key table helpers come with it.
#pragma once

#include "platform/application.h"
#include "tests/support/keytable.h"

#include <memory>

namespace ravelda::test {

// Puts a new Application in place for its lifetime and the previous one back afterwards.
class FreshApplication {
public:
    FreshApplication() : previous_(Application) {
        app_ = std::make_unique<TApplication>(nullptr);
        Application = app_.get();
    }
    ~FreshApplication() {
        app_.reset();
        Application = previous_;
    }
    FreshApplication(const FreshApplication&) = delete;
    FreshApplication& operator=(const FreshApplication&) = delete;

private:
    TApplication* previous_;
    std::unique_ptr<TApplication> app_;
};

} // namespace ravelda::test
