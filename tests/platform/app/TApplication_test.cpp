/*
 * Tests of the application object: exceptions shown as boxes, posted messages, window state, title
 * and Qt's translated texts, with the message box replaced by a ScriptedSeam. The fixture puts the
 * seam in force before the TApplication is built and sets the title that guarded() uses as the
 * caption. In TearDown it reports every unmet or unexpected box. guarded() runs a callable and
 * turns whatever it throws into a box. The nesting tests override the seam so that faults are
 * raised while a box is still open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/app/QtTranslations.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "platform/db/Exception.h"
#include "vok/exceptions.h"
#include "tests/vok/GermanMessagesLocale.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    ScriptedSeam script;
    // Members are built in declaration order, so the override is already in force when app is
    // constructed, and app is destroyed before the override ends.
    SeamOverride inForce{script};
    TApplication app;
    void SetUp() override { app.Title(vok::STRING::fromUtf8("Morvanta")); }
    void TearDown() override {
        for (const std::string& p : script.problems()) ADD_FAILURE() << p;
    }
};

TEST_F(ApplicationTest, ExceptionsShowWithTheTitleAsCaption) {
    struct Case {
        std::function<void()> raise;
        const char* text;  // nullptr: nothing is shown
    } cases[] = {
        {[] { throw EDatabaseError("Field 'ID' must have a value"); }, "Field 'ID' must have a value"},
        {[] { throw Exception("Old password does not match."); }, "Old password does not match."},
        {[] { throw vok::TimeoutException(); }, nullptr},  // text filled in below
        {[] { throw std::runtime_error("plain"); }, "plain"},
        {[] { throw 42; }, "Unbekannter Fehler"},
        {[] { Abort(); }, nullptr},
    };
    // The timeout text comes from the exception itself. It is kept in timeoutText so that case 2's
    // pointer stays valid while the expectations are registered.
    std::string timeoutText = vok::TimeoutException().what();
    cases[2].text = timeoutText.c_str();
    // Every expectation is registered before any case is raised. The Abort case shows nothing and
    // so registers none.
    for (const Case& c : cases)
        if (c.text) script.expectMessage(c.text, "Morvanta", MB_OK | MB_ICONERROR);
    for (const Case& c : cases) guarded(c.raise);
}

TEST_F(ApplicationTest, AFaultMetAgainWhileItsBoxIsOpenShowsNoSecondBox) {
    // While the first box is open, a timer meets the same fault twice and another one once.
    struct Reentering : ScriptedSeam {
        int depth = 0;
        // Only the outermost box, at depth 1, raises the three faults. The boxes they cause run at
        // depth 2 and raise nothing more.
        int messageBox(const std::string& text, const std::string& caption, unsigned flags) override {
            ++depth;
            if (depth == 1) {
                guarded([] { throw EDatabaseError("Verbindung weg"); });
                guarded([] { throw EDatabaseError("Verbindung weg"); });
                guarded([] { throw EDatabaseError("etwas anderes"); });
            }
            // The base class records this box only after the nested ones have run. That is why
            // "etwas anderes" is expected before the outer "Verbindung weg", and the two repeats
            // of the open fault must show nothing.
            const int result = ScriptedSeam::messageBox(text, caption, flags);
            --depth;
            return result;
        }
    } seam;
    SeamOverride reentering{seam};
    seam.expectMessage("etwas anderes", "Morvanta", MB_OK | MB_ICONERROR);
    seam.expectMessage("Verbindung weg", "Morvanta", MB_OK | MB_ICONERROR);
    // and once the box is closed, the fault is shown again when met again
    seam.expectMessage("Verbindung weg", "Morvanta", MB_OK | MB_ICONERROR);
    guarded([] { throw EDatabaseError("Verbindung weg"); });
    // With depth already at 1, the next box counts 2 and nests nothing, so this is simply the same
    // fault shown again after the first box has closed.
    seam.depth = 1;  // no more nesting
    guarded([] { throw EDatabaseError("Verbindung weg"); });
    for (const std::string& p : seam.problems()) ADD_FAILURE() << p;
}

// The database layer tells the application object how its exceptions read: a lost connection is
// one cause whatever the server's words; a box that says the server cannot be reached closes by
// itself once the connection is made again, and the first outage a timer meets shows nothing.
TEST_F(ApplicationTest, ALostConnectionShowsOneBoxThatClosesOnceTheConnectionIsBack) {
    struct Reentering : ScriptedSeam {
        int depth = 0;
        std::function<bool()> over;
        int passingStateBox(const std::string& text, const std::string& caption, unsigned flags,
                            const std::function<bool()>& isOver) override {
            // The isOver callback is kept so the test can ask it later. The lost connection met
            // while this box is open has no expectation, so it must show nothing.
            over = isOver;
            if (++depth == 1) guarded([] { throw EConnectionLost("server closed the connection unexpectedly"); });
            const int result = ScriptedSeam::messageBox(text, caption, flags);
            --depth;
            return result;
        }
    } seam;
    SeamOverride reentering{seam};
    // This shared flag travels with the exception and the box's isOver reads it. Setting it to
    // true is how the test says the connection is back.
    auto reconnected = std::make_shared<std::atomic<bool>>(false);
    seam.expectMessage("no answer from the server", "Morvanta", MB_OK | MB_ICONERROR);
    guarded([&] { throw EConnectionLost("no answer from the server", reconnected); });
    ASSERT_TRUE(seam.over);
    EXPECT_FALSE(seam.over());
    reconnected->store(true);
    EXPECT_TRUE(seam.over());
    // No expectation is registered here, so a box shown for this outage would come back as a
    // problem from the seam.
    guarded([&] { throw EOutageBegun("no answer from the server", reconnected); });
    for (const std::string& p : seam.problems()) ADD_FAILURE() << p;
}

// A library error about a file, under the German locale: the window shows the file name and
// the system's German cause each with its own characters.
TEST_F(ApplicationTest, LibraryErrorsShowFileNameAndCauseInTheirCharacters) {
    GermanMessagesLocale locale;
    if (!locale.german()) GTEST_SKIP() << "no German de_DE.UTF-8 locale with the C library's messages";
    const std::string cause = std::string(": Caused by: ") + GermanMessagesLocale::invalidArgument;
    script.expectMessage("File Open For Read Failed: /srv/\xC3\x84rger.txt" + cause, "Morvanta", MB_OK | MB_ICONERROR);
    script.expectMessage("File Open For Read Failed: /srv/\xD0\x96.txt" + cause, "Morvanta", MB_OK | MB_ICONERROR);
    guarded([] {
        // errno is zeroed, so the cause in the expected text can only come from the EINVAL
        // argument.
        errno = 0;
        throw vok::OpenReadError(vok::STRING("/srv/\xC4rger.txt"), EINVAL);
    });
    // The second name reaches the exception through fromUtf8 rather than the plain constructor;
    // both must appear as the expected text.
    guarded([] {
        errno = 0;
        throw vok::OpenReadError(vok::STRING::fromUtf8("/srv/\xD0\x96.txt"), EINVAL);
    });
}

TEST_F(ApplicationTest, HandlerErrorsNeverEscapeTheMessageHook) {
    script.expectMessage("kaputt", "Morvanta", MB_OK | MB_ICONERROR);
    // The handler throws inside Perform. The hook must turn that into a box instead of letting it
    // escape.
    app.WindowProc = [](TMessage&) { throw std::runtime_error("kaputt"); };
    EXPECT_NO_THROW(app.Perform(WM_USER + 1, 0, WM_LBUTTONUP));
}

TEST_F(ApplicationTest, PostedMessagesArriveOnTheGuiThreadInOrder) {
    std::vector<long> codes;
    std::thread::id handlerThread;
    app.WindowProc = [&](TMessage& m) {
        codes.push_back(m.LParam);
        handlerThread = std::this_thread::get_id();
    };
    // Posting from another thread only queues the messages. codes stays empty until this thread
    // runs its events, and then the handler runs here in posting order.
    std::thread worker([&] {
        app.PostMessage(WM_USER + 1, 0, WM_LBUTTONUP);
        app.PostMessage(WM_ENDSESSION, 1, 0);
    });
    worker.join();
    EXPECT_TRUE(codes.empty());
    QCoreApplication::processEvents();
    // WM_ENDSESSION was posted with LParam 0, hence the second entry.
    EXPECT_EQ(codes, (std::vector<long>{WM_LBUTTONUP, 0}));
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST_F(ApplicationTest, MinimisingTheMainWindowCallsOnMinimize) {
    QMainWindow main;
    app.MainForm(&main);
    main.show();
    int calls = 0;
    app.OnMinimize = [&] { ++calls; };
    app.Minimize();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(main.isMinimized());
    // Restore must not call OnMinimize again, so calls stays at 1.
    app.Restore();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(calls, 1);
    // The main form is detached before the local window is destroyed at the end of the test.
    app.MainForm(nullptr);
}

TEST_F(ApplicationTest, TerminateBeforeTheLoopMeansNoLoop) {
    app.Terminate();
    EXPECT_TRUE(app.Terminated());
    app.Run();                          // returns at once instead of waiting for a window
    QCoreApplication::processEvents();  // the queued quit is spent
}

TEST_F(ApplicationTest, TagAndTitle) {
    EXPECT_EQ(app.Tag, 0);
    app.Tag = 1;
    app.Title(vok::STRING::fromUtf8("Morvanta jörg"));
    EXPECT_EQ(app.Title().toStdString(), "Morvanta jörg");
    EXPECT_EQ(&Application(), &app);
    // The window system appends Qt's display name to every caption (" — Morvanta jörg").
    EXPECT_NE(QGuiApplication::applicationDisplayName().toStdString(), "Morvanta jörg");
}

TEST(QtTranslations, QtsOwnTextsSpeakTheUsersLanguage) {
    struct Case {
        const char* locale;
        const char* yes;
        const char* cancel;
    } cases[] = {
        {"de_DE", "&Ja", "Abbrechen"},
        {"de_AT", "&Ja", "Abbrechen"},
        {"en_US", "&Yes", "Cancel"},
    };
    for (const auto& c : cases) {
        // Each QtTranslations makes Qt's own texts speak its locale for as long as it lives. The
        // Austrian locale expects the German texts too.
        QtTranslations texts{QLocale(c.locale)};
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(), c.yes) << c.locale;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel) << c.locale;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel")
        << "gone with the object";
}

// Outside the fixture no TApplication exists, so the box has an empty caption and Application()
// throws std::logic_error.
TEST(ApplicationObject, ExceptionBeforeTheApplicationHasNoCaption) {
    ScriptedSeam script;
    script.expectMessage("early", "", MB_OK | MB_ICONERROR);
    SeamOverride inForce(script);
    guarded([] { throw Exception("early"); });
    EXPECT_TRUE(script.problems().empty());
    EXPECT_THROW(Application(), std::logic_error);
}

}  // namespace
