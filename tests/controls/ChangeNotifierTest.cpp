/*
 * Tests the shell change notifier: how event kinds and shell codes map to each other, the
 * directory list and its empty-path placeholder registration, delivery of file system reports on
 * the UI thread, suppression of a repeated report within a time window, the single-folder watch,
 * and stopping from inside a handler. A Listener pairs a notifier with a change marker; its
 * OnChange skips paths the marker owns and records the rest along with the thread they arrived on.
 * waitFor waits for a count of reports, then flushes the marker so any late duplicate would
 * already be in the list. send puts a raw report straight into the notification window, so the
 * duplicate tests can drive a fake clock.
 */
#include "controls/changes/ChangeNotifier.h"

#include "ChangeMarker.h"
#include "framework/ErrorBox.h"
#include "framework/MessageEvents.h"
#include "platform/changes/ChangeService.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

using namespace controls;

using namespace shell;

namespace shcne = platform::shcne;

namespace {

// Upper bound in milliseconds for each wait on a report.
constexpr int kTimeoutMs = 5000;

struct Heard {
    TNotificationEvent event;
    QString path1, path2;
    // True when the handler ran on the application's main thread.
    bool onUiThread;
};

// A notifier whose reports are collected, apart from the marker's.
struct Listener {
    testenv::ChangeMarker marker;
    // Declared after the marker, so the marker exists before the notifier that the handler filters
    // through it.
    TZavShellChangeNotifier notifier;
    std::vector<Heard> heard;
    int idListCalls = 0;
    // The fake clock's current value. Tests add to it to move time forward by exact amounts.
    quint64 now = 1000000;

    // With fakeClock, TickCount reads `now`, so time passes only when a test adds to it.
    explicit Listener(bool fakeClock = false)
    {
        notifier.OnChange = [this](TZavShellChangeNotifier* sender, TNotificationEvent e, const QString& p1,
                                   const QString& p2) {
            EXPECT_EQ(sender, &notifier);
            // Reports about the marker's own files are dropped, so `heard` holds only what the
            // test caused.
            if (marker.owns(p1))
                return;
            heard.push_back({e, p1, p2, QThread::currentThread() == qApp->thread()});
        };
        if (fakeClock)
            notifier.TickCount = [this] { return now; };
    }
    bool waitFor(std::size_t count)
    {
        const bool ok = QTest::qWaitFor([&] { return heard.size() >= count; }, kTimeoutMs);
        // flush is the left operand, so it always runs. Both the wait and the flush must succeed.
        return marker.flush() && ok;  // a duplicate would show by then
    }
    // A report delivered straight to the notification window, as message 2011.
    void send(std::uint32_t code, PCItemIDList first, PCItemIDList second = nullptr)
    {
        // Two id lists are passed by the array's address in the first message parameter, and the
        // code in the second. sendEvent is synchronous, so the stack array outlives its use.
        PCItemIDList lists[2] = {first, second};
        framework::MessageEvent message(framework::WM_SHELL_CHANGE, quintptr(lists), qintptr(code));
        QCoreApplication::sendEvent(notifier.NotificationWindow(), &message);
    }
};

// Counts message 2011 on its way to the notification window.
struct MessageCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Adds one for each event of that type. Returning false lets every event go on to the
        // window.
        count += int(event->type()) == framework::WM_SHELL_CHANGE;
        return false;
    }
};

}  // namespace

TEST(ChangeNotifierCodes, EventsAndShellCodesMapBothWays)
{
    // The shell list's filter: the file, drive, media, folder and share kinds.
    EXPECT_EQ(ShellCodesOfEvents(0x3FDFC), 0x2000u | 0x2 | 0x4 | 0x1 | 0x100 | 0x80 | 0x10000 | 0x20 | 0x40 | 0x8
                                               | 0x10 | 0x20000 | 0x1000 | 0x200 | 0x400);
    // Every known event maps to a shell code and back to itself.
    for (int e = 0; e < neUnknown; ++e)
        EXPECT_EQ(EventOfShellCode(ShellCodeOfEvent(TNotificationEvent(e))), e);
    // A code that matches no known kind maps to neUnknown.
    EXPECT_EQ(EventOfShellCode(0x3), neUnknown);
    // neUnknown maps to a fixed nonzero code, not to zero.
    EXPECT_EQ(ShellCodeOfEvent(neUnknown), 0x7FFFFFFFu);
}

TEST(ChangeNotifier, EnablingWithNothingWatchesTheComputerUntilARealFolderComes)
{
    testenv::TempTree t;
    Listener l;
    EXPECT_FALSE(l.notifier.Enabled());
    EXPECT_EQ(l.notifier.Version(), "TZavShellChangeNotifier V7.3.0.579");
    // Recursive is set to false before enabling, but reads true afterwards, because the
    // placeholder registration is recursive.
    l.notifier.SetRecursive(false);
    l.notifier.SetEnabled(true);
    ASSERT_EQ(l.notifier.Directories()->Count(), 1);
    // The placeholder is an entry with an empty path and a nonzero registration handle in Objects.
    EXPECT_EQ(l.notifier.Directories()->Strings(0), QString());
    EXPECT_NE(l.notifier.Directories()->Objects(0), 0u);
    EXPECT_TRUE(l.notifier.Recursive());

    // The whole computer hears the program's announcements from anywhere.
    platform::announceChange(shcne::UPDATEIMAGE, QStringLiteral("17"));
    ASSERT_TRUE(l.waitFor(1));
    EXPECT_EQ(l.heard[0].event, neImageListChange);
    EXPECT_EQ(l.heard[0].path1, "17");
    EXPECT_EQ(l.heard[0].path2, QString());

    // Adding a real folder replaces the placeholder instead of joining it: the count stays at 1.
    l.notifier.Directories()->Add(t.path());
    ASSERT_EQ(l.notifier.Directories()->Count(), 1);
    EXPECT_EQ(l.notifier.Directories()->Strings(0), t.path());
    EXPECT_NE(l.notifier.Directories()->Objects(0), 0u);

    // Clearing while registered leaves the placeholder registered.
    l.notifier.Directories()->Clear();
    // After Clear while enabled, the placeholder comes back, so the notifier never sits enabled
    // with no registration.
    ASSERT_EQ(l.notifier.Directories()->Count(), 1);
    EXPECT_EQ(l.notifier.Directories()->Strings(0), QString());
    EXPECT_NE(l.notifier.Directories()->Objects(0), 0u);
}

TEST(ChangeNotifier, FileSystemChangesInAWatchedFolderArriveOnTheUiThread)
{
    testenv::TempTree t;
    Listener l;
    PCItemIDList lastFirst = nullptr;
    // Called alongside OnChange with the raw id lists. The count shows one call per report.
    l.notifier.OnIdListChange = [&](TZavShellChangeNotifier*, TNotificationEvent, PCItemIDList first, PCItemIDList) {
        ++l.idListCalls;
        lastFirst = first;
    };
    MessageCounter messages;
    // Counts message 2011 on its way to the window, to show later that reports from the service
    // were never posted again.
    l.notifier.NotificationWindow()->installEventFilter(&messages);
    // The folder is added before enabling, so it is registered when enabling happens.
    l.notifier.Directories()->Add(t.path());
    l.notifier.SetEnabled(true);

    t.createFile("new.txt", "x");
    ASSERT_TRUE(l.waitFor(1));
    ASSERT_EQ(l.heard.size(), 1u);
    EXPECT_EQ(l.heard[0].event, neFileCreate);
    EXPECT_EQ(l.heard[0].path1, t("new.txt"));
    EXPECT_TRUE(l.heard[0].onUiThread);
    EXPECT_EQ(l.idListCalls, 1);
    EXPECT_NE(lastFirst, nullptr);

    // A rename arrives as one report, with the old path first and the new path second.
    QFile::rename(t("new.txt"), t("renamed.txt"));
    ASSERT_TRUE(l.waitFor(2));
    ASSERT_EQ(l.heard.size(), 2u);
    EXPECT_EQ(l.heard[1].event, neFileRename);
    EXPECT_EQ(l.heard[1].path1, t("new.txt"));
    EXPECT_EQ(l.heard[1].path2, t("renamed.txt"));

    // The filter: deletions no longer wanted; changing it re-registers.
    const quintptr before = l.notifier.Directories()->Objects(0);
    // Every known kind except deletion. The registration handle changes, which shows the folder
    // was registered again.
    l.notifier.SetEventFilter(neAllKnownEvents & ~NotificationEventBit(neFileDelete));
    EXPECT_NE(l.notifier.Directories()->Objects(0), before);
    EXPECT_NE(l.notifier.Directories()->Objects(0), 0u);
    // The deletion is filtered out, so the third report is the creation. waitFor's flush would
    // have caught a late deletion as a fourth report.
    QFile::remove(t("renamed.txt"));
    t.createFile("after.txt");
    ASSERT_TRUE(l.waitFor(3));
    ASSERT_EQ(l.heard.size(), 3u);
    EXPECT_EQ(l.heard[2].event, neFileCreate);

    // Disabled: nothing.
    l.notifier.SetEnabled(false);
    // Disabling resets the folder's registration handle to zero.
    EXPECT_EQ(l.notifier.Directories()->Objects(0), 0u);
    t.createFile("quiet.txt");
    // No report is expected, so there is nothing to wait for; the flush alone gives any stray
    // report time to arrive.
    ASSERT_TRUE(l.marker.flush());
    EXPECT_EQ(l.heard.size(), 3u);

    // The service's reports were raised where they arrived, never posted
    // again as message 2011.
    EXPECT_EQ(messages.count, 0);
}

TEST(ChangeNotifier, FoldersAddedWhileDisabledBehindThePlaceholderAreWatchedOnEnabling)
{
    testenv::TempTree t;
    t.createDir("a");
    t.createDir("b");
    Listener l;
    // Enabling with no folders puts in the placeholder, which stays in the list after disabling.
    l.notifier.SetEnabled(true);
    ASSERT_EQ(l.notifier.Directories()->Strings(0), QString());
    l.notifier.SetEnabled(false);
    l.notifier.Directories()->Add(t("a"));
    l.notifier.Directories()->Add(t("b"));
    // On enabling, the real folders replace the placeholder, and each gets its own registration.
    l.notifier.SetEnabled(true);

    ASSERT_EQ(l.notifier.Directories()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(l.notifier.Directories()->Strings(i).isEmpty());
        EXPECT_NE(l.notifier.Directories()->Objects(i), 0u) << i;
    }
    t.createFile("a/1");
    t.createFile("b/2");
    ASSERT_TRUE(l.waitFor(2));
    QStringList paths;
    for (const Heard& h : l.heard)
        paths << h.path1;
    // The two reports may arrive in either order, so the paths are sorted before comparing.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{t("a/1"), t("b/2")}));
}

TEST(ChangeNotifier, SameReportWithin2500MsIsRaisedOnceButTheDesktopNeverIsSuppressed)
{
    testenv::TempTree t;
    t.createFile("f");
    Listener l(true);
    l.notifier.SetEnabled(true);
    // Two separate id lists for the same path. The second is suppressed even though it is another
    // allocation, so duplicates are found by contents, not by pointer.
    PItemIDList item = IDListFromPath(t("f"));
    PItemIDList sameItemOtherCopy = IDListFromPath(t("f"));
    PItemIDList desktop = IDListAlloc(2);

    // The INTERRUPT flag is added to the first report, yet the plain UPDATEITEM that follows still
    // counts as a repeat of it.
    l.send(shcne::UPDATEITEM | shcne::INTERRUPT, item);
    // 2499 ms later is still inside the window, so the repeat is dropped.
    l.now += 2499;
    l.send(shcne::UPDATEITEM, sameItemOtherCopy);
    EXPECT_EQ(l.heard.size(), 1u);
    EXPECT_EQ(l.heard[0].path1, t("f"));
    // Now exactly 2500 ms after the first report, the same report is raised again, so only gaps
    // under 2500 ms suppress.
    l.now += 1;
    l.send(shcne::UPDATEITEM, item);
    EXPECT_EQ(l.heard.size(), 2u);
    l.send(shcne::ATTRIBUTES, item);  // another kind
    EXPECT_EQ(l.heard.size(), 3u);

    l.send(shcne::UPDATEDIR, desktop);
    l.send(shcne::UPDATEDIR, desktop);
    EXPECT_EQ(l.heard.size(), 5u);

    // Kinds outside the filter and unknown codes outside it are ignored.
    l.notifier.SetEventFilter(NotificationEventBit(neFileCreate));
    // With only file creation in the filter, a deletion is dropped, and so is an unknown code.
    l.send(shcne::DELETE, item);
    l.send(0x3, item);
    EXPECT_EQ(l.heard.size(), 5u);
    // With neUnknown's bit in the filter, the unknown code is raised as neUnknown.
    l.notifier.SetEventFilter(NotificationEventBit(neUnknown));
    l.send(0x3, item);
    ASSERT_EQ(l.heard.size(), 6u);
    EXPECT_EQ(l.heard[5].event, neUnknown);

    // The test allocated these id lists and frees them itself.
    IDListFree(item);
    IDListFree(sameItemOtherCopy);
    IDListFree(desktop);
}

TEST(ChangeNotifier, WatchFolderDropsThePlaceholderAndFollowsThatFolder)
{
    testenv::TempTree t;
    Listener l;
    l.notifier.SetEnabled(true);
    ASSERT_EQ(l.notifier.Directories()->Count(), 1);  // placeholder
    PItemIDList folder = IDListFromPath(t.path());
    // Not recursive: the folder created below sits directly in the watched folder.
    l.notifier.SetRecursive(false);
    // Watching one folder drops the placeholder from Directories and keeps a registration of its
    // own.
    l.notifier.WatchFolder(folder);
    // Freed straight after the call; the report that follows shows the watch does not rely on the
    // test's copy.
    IDListFree(folder);
    EXPECT_EQ(l.notifier.Directories()->Count(), 0);
    EXPECT_NE(l.notifier.WatchedFolderRegistration(), 0u);
    t.createDir("made");
    ASSERT_TRUE(l.waitFor(1));
    EXPECT_EQ(l.heard[0].event, neFolderCreate);
    EXPECT_EQ(l.heard[0].path1, t("made"));

    // nullptr ends the watch and resets its registration to zero.
    l.notifier.WatchFolder(nullptr);
    EXPECT_EQ(l.notifier.WatchedFolderRegistration(), 0u);
}

TEST(ChangeNotifier, AHandlerThatStopsTheNotifierHearsNothingMoreOfTheSameBatch)
{
    // The handler runs inside the call that brought the report; stopping
    // there drops the registration that call came through, and the reports
    // queued behind it.
    testenv::TempTree t;
    Listener l;
    l.notifier.Directories()->Add(t.path());
    l.notifier.SetEnabled(true);
    // The recording handler is kept, so the replacement can record first and then disable.
    auto record = l.notifier.OnChange;
    l.notifier.OnChange = [&](TZavShellChangeNotifier* sender, TNotificationEvent e, const QString& p1,
                              const QString& p2) {
        record(sender, e, p1, p2);
        l.notifier.SetEnabled(false);
    };
    // Three files created back to back. Even after waitFor's flush, only the first report is
    // heard.
    for (const char* name : {"1", "2", "3"})
        t.createFile(name);
    ASSERT_TRUE(l.waitFor(1));
    EXPECT_EQ(l.heard.size(), 1u);
    EXPECT_FALSE(l.notifier.Enabled());
}
