// The unit's start-up and shut-down as a program goes through them. The unit's state lives for
// the whole process, and other tests of this program start and finish it, so the checks run in a
// fresh run of the program of their own.
#include "common/wwintl.h"
#include "platform/application.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

void StartUpReadsAndShutDown() {
    ASSERT_NE(Application, nullptr); // the test main's application object
    const int ownedBefore = Application->ComponentCount();

    // A component that reads its texts before anyone initialised the unit still finds them.
    TwwIntl* first = wwIntl();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner(), Application);
    EXPECT_EQ(Application->ComponentCount(), ownedBefore + 1);
    EXPECT_TRUE(first->IsGlobal());
    EXPECT_EQ(wwIntl(), first);
    EXPECT_EQ(first->Navigator()->Hints()->FirstHint(), "Move to first record");

    // The start-up's own initialisation keeps that instance.
    InitWwIntlUnit();
    EXPECT_EQ(wwIntl(), first);

    // After finalisation nothing comes back by itself.
    FinalizeWwIntlUnit();
    EXPECT_EQ(wwIntl(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), ownedBefore);

    // A scope of its own starts and frees a new instance.
    {
        TUnitScope unit{&WwIntlUnit()};
        ASSERT_NE(wwIntl(), nullptr);
        EXPECT_EQ(wwIntl()->Owner(), Application);
    }
    EXPECT_EQ(wwIntl(), nullptr);
}

TEST(WwIntlUnit, StartUpReadsAndShutDown) {
    // "threadsafe" starts the program anew (not a fork of this one), with only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // That run reports nothing by itself: its failures go to the error output, which
            // this test shows when the run fails.
            ::testing::TestPartResultArray failures;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
                StartUpReadsAndShutDown();
            }
            for (int i = 0; i < failures.size(); ++i) {
                const ::testing::TestPartResult& f = failures.GetTestPartResult(i);
                std::fprintf(stderr, "%s:%d: %s\n", f.file_name(), f.line_number(), f.message());
            }
            std::_Exit(failures.size() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
