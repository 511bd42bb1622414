// The application shell: the texts of the exception display, the "." rule, errors escaping event
// handlers (shown, and the loop goes on), EAbort silent, and the main form.
#include "platform/application.h"
#include "platform/events.h"
#include "platform/exceptdisplay.h"
#include "platform/exceptions.h"
#include "platform/messagebox.h"
#include "tests/support/testseams.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One row of the dot table: the raw message and the text EventErrorText should give for it.
struct DotCase {
    const char* message;
    const char* shown;
};

// EventErrorText appends "." only when the code of the last character sorts after '.'. So "!",
// ")", "," and a space keep the text as is, while a letter, a digit or "/" gets the dot, and an
// empty message stays empty. For "Già fatto" the last character is 'o', which sorts after '.', so
// the result is "Già fatto.".
TEST(ExceptionDisplay, EventErrorAddsADotAfterCharactersSortingAfterIt) {
    const DotCase cases[] = {
        {"Field 'Anno' not found", "Field 'Anno' not found."},
        {"Already done.", "Already done."},
        {"Key violation!", "Key violation!"}, // '!' sorts before '.'
        {"Value (0)", "Value (0)"},           // ')' too
        {"Too big,", "Too big,"},             // ',' too
        {"Count 12", "Count 12."},            // digits sort after '.'
        {"Path /", "Path /."},                // '/' is the first after '.'
        {"Trailing space ", "Trailing space "},
        {"Invalid characters. Field : Anno", "Invalid characters. Field : Anno."},
        {"Già fatto", "Già fatto."},
        {"", ""},
    };
    for (const DotCase& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(EventErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
}

// The address is printed as sixteen zero-padded upper-case hex digits, a null address as all
// zeros, and the message follows on its own line. Unlike EventErrorText, the rule here only looks
// for an existing ".", so "No!" becomes "No!.".
TEST(ExceptionDisplay, StartupErrorText) {
    const void* address = reinterpret_cast<const void*>(0x1234ABCD);
    EXPECT_EQ(
        StartupErrorText("EDatabaseError", "ravelda", address, "Field 'Anno' not found"),
        "Exception EDatabaseError in module ravelda at 000000001234ABCD.\nField 'Anno' not found.");
    // A closing "." only when the message does not end with one; "!" still gets one.
    EXPECT_EQ(StartupErrorText("EAbort", "x", nullptr, "Done."),
              "Exception EAbort in module x at 0000000000000000.\nDone.");
    EXPECT_EQ(StartupErrorText("E", "x", nullptr, "No!"),
              "Exception E in module x at 0000000000000000.\nNo!.");
}

TEST(ExceptionDisplay, DescribesEveryKindOfException) {
    // Runs thrower inside a try and describes whatever it raised. If nothing is raised it returns
    // a default TExceptionInfo, so a missing throw shows up as wrong field values.
    auto describe = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return DescribeException(std::current_exception());
        }
        return TExceptionInfo{};
    };
    TExceptionInfo db = describe([] { throw EDatabaseError("x"); });
    EXPECT_EQ(db.ClassName, "EDatabaseError");
    EXPECT_FALSE(db.IsAbort);
    TExceptionInfo grid = describe(
        [] { throw EInvalidGridOperation("Grid requested to display more than 256 columns"); });
    EXPECT_EQ(grid.ClassName, "EInvalidGridOperation");
    // Abort raises the silent kind: DescribeException marks it IsAbort and gives it the fixed
    // message "Operation aborted".
    TExceptionInfo abort = describe([] { Abort(); });
    EXPECT_TRUE(abort.IsAbort);
    EXPECT_EQ(abort.Message, "Operation aborted");
    // Standard exceptions are named with their std:: class and keep what(). Anything else, such as
    // a thrown int, falls back to class "Exception" and "Unknown exception".
    TExceptionInfo std = describe([] { throw std::runtime_error("boom"); });
    EXPECT_EQ(std.ClassName, "std::runtime_error");
    EXPECT_EQ(std.Message, "boom");
    TExceptionInfo other = describe([] { throw 42; });
    EXPECT_EQ(other.ClassName, "Exception");
    EXPECT_EQ(other.Message, "Unknown exception");
}

// Every test here reads message boxes from boxes, which collects each request so the test can
// count them and inspect the last one.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Application, nullptr);
        // A fixed title gives the error boxes a known caption; the shared Application must already
        // exist.
        Application->SetTitle("Ravelda");
    }
    // Application is shared by all tests, so the title and OnException are reset. A handler left
    // set would take the place of the boxes in the next test.
    void TearDown() override {
        Application->SetTitle(QString());
        Application->OnException = nullptr;
    }
    TTestMessageBoxes boxes;
};

// With an empty title, Title falls back to the name of the test executable.
TEST_F(ApplicationTest, TitleDefaultsToTheExecutableName) {
    Application->SetTitle(QString());
    EXPECT_EQ(Application->Title(), "platform_tests");
}

TEST_F(ApplicationTest, HandleExceptionShowsAnErrorBox) {
    try {
        throw EDatabaseError("Key violation");
    } catch (...) {
        // HandleException is given only a null pointer and no exception, so it is called while the
        // caught exception is still current.
        Application->HandleException(nullptr);
    }
    ASSERT_EQ(boxes.Count(), 1);
    const TMessageBoxRequest& box = boxes.Last();
    EXPECT_EQ(box.Caption, "Ravelda");
    // The caption is the application title and the text follows the EventErrorText rule, so "Key
    // violation" gains its dot. It is a plain error box with only OK, not task modal.
    EXPECT_EQ(box.Text, "Key violation.");
    EXPECT_EQ(box.Type, mtError);
    EXPECT_EQ(box.Buttons, TMsgDlgButtons{mbOK});
    EXPECT_FALSE(box.TaskModal);
}

TEST_F(ApplicationTest, AbortIsSilentAndOnExceptionReplacesTheBox) {
    // GuardedCall returns a false value when its call threw; an Abort inside it shows no box at
    // all.
    EXPECT_TRUE(!GuardedCall(nullptr, [] { Abort(); }));
    EXPECT_EQ(boxes.Count(), 0);
    QString seen;
    // Once OnException is set it receives the exception in place of the default box, so boxes
    // stays at zero.
    Application->OnException = [&](TObject*, std::exception_ptr e) {
        seen = DescribeException(e).Message;
    };
    GuardedCall(nullptr, [] { throw EConvertError("'x' is not a valid integer value"); });
    EXPECT_EQ(seen, "'x' is not a valid integer value");
    EXPECT_EQ(boxes.Count(), 0);
}

// A widget whose click handler raises; like the controls, it calls its handler where Qt calls in,
// through GuardedCall, so that no exception crosses Qt.
class RaisingWidget : public QWidget {
public:
    int clicks = 0;
    TNotifyEvent OnClick;

protected:
    // clicks is raised before the handler runs, so the handler sees 1 on the first press and 2 on
    // the second.
    void mousePressEvent(QMouseEvent*) override {
        ++clicks;
        GuardedCall(nullptr, [&] { Fire(OnClick, nullptr); });
    }
};

TEST_F(ApplicationTest, AnErrorEscapingAClickIsShownAndTheLoopGoesOn) {
    RaisingWidget w;
    w.OnClick = [&](TObject*) {
        // Only the first click raises; the second must run normally.
        if (w.clicks == 1) throw EDatabaseError("Field 'Anno' not found");
    };
    w.resize(50, 20);
    w.show();
    // Delivers a left-button press straight to the widget with sendEvent, so no event loop has to
    // run.
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
    };
    click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, "Ravelda");
    EXPECT_EQ(boxes.Last().Text, "Field 'Anno' not found.");
    EXPECT_EQ(boxes.Last().Type, mtError);
    // The second press raises nothing, so clicks reaches 2 while the box count stays at 1.
    click(); // the next event is delivered as usual
    EXPECT_EQ(w.clicks, 2);
    EXPECT_EQ(boxes.Count(), 1);
}

// The application's notify is the last line: whatever still escapes an event is shown there.
class RaisingObject : public QObject {
public:
    int events = 0;
    // Only QEvent::User is handled here, and every other event goes to QObject::event. The first
    // User event raises outside any GuardedCall, so only the application's notify can catch it.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        if (++events == 1) throw EInvalidOperation("Error, DataSource not assigned");
        return true;
    }
};

TEST_F(ApplicationTest, NotifyCatchesWhatEscapesAnEvent) {
    RaisingObject o;
    QEvent e(QEvent::User);
    // sendEvent returns false when notify caught and showed the exception. The second send is
    // handled normally and returns true.
    EXPECT_FALSE(QCoreApplication::sendEvent(&o, &e));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "Error, DataSource not assigned.");
    EXPECT_TRUE(QCoreApplication::sendEvent(&o, &e));
    EXPECT_EQ(o.events, 2);
}

TEST_F(ApplicationTest, ErrorsInQueuedCallsAreShownToo) {
    bool after = false;
    // Both zero-delay timers are queued before ProcessMessages. The first raises, and the second
    // must still run in the same call, which shows the loop went on past the error.
    QTimer::singleShot(0, [] { throw EInvalidOperation("Index of Buttons[] out of range"); });
    QTimer::singleShot(0, [&] { after = true; });
    Application->ProcessMessages();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "Index of Buttons[] out of range.");
    EXPECT_TRUE(after);
}

TEST_F(ApplicationTest, MessageBoxFlags) {
    // Sets the answer the seam returns for the next box.
    boxes.Answer(mrNo);
    // MB_YESNO maps to Yes and No buttons and MB_ICONQUESTION to a confirmation box, and mrNo
    // comes back as IDNO.
    EXPECT_EQ(Application->MessageBox("Delete record?", "Confirm", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    const TMessageBoxRequest& box = boxes.Last();
    EXPECT_EQ(box.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(box.Type, mtConfirmation);
    // With no MB_DEFBUTTON flag the first button, Yes, is the default.
    EXPECT_EQ(box.DefaultButton, mbYes);
    // MB_DEFBUTTON2 makes the second button, Cancel, the default, and that comes back here as
    // IDCANCEL.
    EXPECT_EQ(Application->MessageBox("x", "c", MB_OKCANCEL | MB_DEFBUTTON2),
              IDCANCEL); // default answer
}

TEST(ApplicationRun, RunWithoutMainFormReturnsAndTerminateEndsTheLoop) {
    // The shared Application has no main form, so Run returns at once instead of entering the
    // loop.
    Application->Run(); // no main form: nothing to show, returns at once
    TApplication app(nullptr);
    int shown = 0;
    auto* fakeForm = reinterpret_cast<TForm*>(&shown); // only compared, never used
    // The first form created becomes the main form. Run calls its callback once, and the callback
    // queues Terminate on a zero-delay timer so the loop ends after it starts.
    app.FormCreated(fakeForm, [&] {
        ++shown;
        QTimer::singleShot(0, [&] { app.Terminate(); });
    });
    // A second FormCreated must neither replace the main form nor have its callback run.
    app.FormCreated(reinterpret_cast<TForm*>(&app),
                    [] { FAIL() << "only the first form is the main form"; });
    EXPECT_EQ(app.MainForm(), fakeForm);
    app.Run();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(app.Terminated());
    // Destroying the main form clears MainForm.
    app.FormDestroyed(fakeForm);
    EXPECT_EQ(app.MainForm(), nullptr);
}

} // namespace
