// Test main for widget tests: headless on Qt's offscreen platform unless told otherwise, with our
// application object, the classes of the libraries under test registered (the program names its
// library's Register...Classes function in RAVELDA_REGISTER_CLASSES) and message boxes that answer
// themselves (a real box would wait forever).
#include "platform/application.h"
#include "tests/support/testseams.h"

#include <cstdlib>
#include <gtest/gtest.h>

#ifdef RAVELDA_REGISTER_CLASSES
void RAVELDA_REGISTER_CLASSES();
#endif

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TQtApplication app(argc, argv);
#ifdef RAVELDA_REGISTER_CLASSES
    RAVELDA_REGISTER_CLASSES();
#endif
    SetMessageBoxService(NewUnattendedMessageBoxes());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
