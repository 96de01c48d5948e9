#include "controls/fileops/FileJobs.h"
#include "controls/fileops/FileOperationDialogRunner.h"
#include "controls/fileops/FileOperationDialogs.h"
#include "platform/fileops/FileOperationRunner.h"
#include "PostedDelivery.h"
#include "TestEnvironment.h"
#include "ThreadState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QMap>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <optional>
#include <thread>

using namespace controls;
using platform::FileOperationKind;
using platform::FileOperationRequest;
using platform::FileOperationResult;

namespace {

FileOperationRequest copyOf(const QStringList& sources, const QString& destination)
{
    FileOperationRequest request;
    request.kind = FileOperationKind::Copy;
    request.sources = sources;
    request.destination = destination;
    request.flags.literalNames = true;
    return request;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Installs `runner` as the door's runner for the test's length.
struct Installed {
    explicit Installed(std::shared_ptr<platform::FileOperationRunner> runner)
        : previous(platform::setFileOperationRunner(std::move(runner)))
    {
    }
    ~Installed() { platform::setFileOperationRunner(previous); }
    std::shared_ptr<platform::FileOperationRunner> previous;
};

}  // namespace

// Two operations through the door at once: neither waits for the other's
// caller, each has its own entry while it runs, each is reported to the
// door's observers once, before its completion, with its own result.
TEST(FileOperationJobs, SeveralOperationsRunAtOnceAndAreReportedOnce)
{
    testenv::TempTree t;
    t.createFile("a.txt", "alpha");
    t.createFile("b.txt", "beta");
    auto runner = std::make_shared<DialogFileOperationRunner>();
    Installed installed(runner);
    QWidget window;
    QList<QString> reported;
    const int observer = platform::addFileOperationObserver(
        [&](QWidget* owner, const FileOperationRequest& request, const FileOperationResult& result) {
            EXPECT_EQ(owner, &window);
            EXPECT_EQ(result.resultCode, 0);
            reported << QDir(request.destination).dirName();
        });
    std::optional<FileOperationResult> first, second;
    platform::startFileOperation(&window, copyOf({t("a.txt")}, t("one")), [&](const FileOperationResult& r) {
        EXPECT_EQ(reported.count("one"), 1);  // observers first
        first = r;
    });
    platform::startFileOperation(&window, copyOf({t("b.txt")}, t("two")),
                                 [&](const FileOperationResult& r) { second = r; });
    // Both started without waiting; both are tracked.
    EXPECT_FALSE(first || second);
    EXPECT_EQ(runner->Jobs()->ids().size(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 10000));
    platform::removeFileOperationObserver(observer);
    EXPECT_EQ(first->created, QStringList{t("one/a.txt")});
    EXPECT_EQ(second->created, QStringList{t("two/b.txt")});
    EXPECT_EQ(namesIn(t("one")), QStringList{"a.txt"});
    EXPECT_EQ(namesIn(t("two")), QStringList{"b.txt"});
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (QList<QString>{"one", "two"}));
    EXPECT_TRUE(runner->Jobs()->isEmpty());
}

// The tracker's Pause holds the operation itself, and its Cancel stops a
// paused operation, which leaves nothing at the destination. The clash on
// the first file holds the work at a known point while it is paused.
TEST(FileOperationJobs, PauseFromTheTrackerHoldsTheWorkAndCancelLeavesNothing)
{
    testenv::TempTree t;
    t.createFile("src/a.txt", "new");
    t.createFile("src/big.bin", QByteArray(32 * 1024 * 1024, 'b'));
    t.createFile("dest/a.txt", "old");
    auto runner = std::make_shared<DialogFileOperationRunner>();
    Installed installed(runner);
    QWidget window;
    std::optional<FileOperationResult> result;
    const QSet<pid_t> before = testenv::threadIds();
    platform::startFileOperation(&window, copyOf({t("src/a.txt"), t("src/big.bin")}, t("dest")),
                                 [&](const FileOperationResult& r) { result = r; });
    const QSet<pid_t> started = testenv::threadIds() - before;  // the job's thread
    ASSERT_FALSE(started.isEmpty());
    FileJobs* jobs = runner->Jobs();
    ASSERT_EQ(jobs->ids().size(), 1);
    const int id = jobs->ids().first();
    QMessageBox* clash = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* box : window.findChildren<QMessageBox*>())
            if (box->isVisible())
                clash = box;
        return clash != nullptr;
    }, 5000));
    jobs->setPaused(id, true);
    QMap<pid_t, qint64> asking;
    for (const pid_t thread : started)
        asking[thread] = testenv::threadSleeps(thread);
    for (QAbstractButton* button : clash->buttons())
        if (button->text() == "Skip")
            button->click();
    // Woken by the answer and parked again, paused, it copies nothing more
    // however long it is left; a broken pause copies on to the end instead.
    for (const pid_t thread : started)
        ASSERT_TRUE(testenv::waitParked(thread, asking[thread]));
    EXPECT_FALSE(result);
    EXPECT_EQ(namesIn(t("dest")), QStringList{"a.txt"});

    jobs->cancel(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_TRUE(result->aborted);
    EXPECT_EQ(namesIn(t("dest")), QStringList{"a.txt"});
    EXPECT_TRUE(jobs->isEmpty());
}

// Questions of two operations come one at a time: the second waits while
// the first is open and opens once it is answered.
TEST(FileOperationJobs, QuestionsOfTwoOperationsComeOneAtATime)
{
    QWidget window;
    TZavFileOperationDialogs first(&window, otCopy, 0, QString(), [] {});
    TZavFileOperationDialogs second(&window, otCopy, 0, QString(), [] {});
    platform::ConflictQuestion question;
    question.source = "/somewhere/x.txt";
    question.target = "/elsewhere/x.txt";
    std::atomic<int> answered{0};
    auto ask = [&](TZavFileOperationDialogs& dialogs) {
        bool forAll = false;
        dialogs.askConflict(question, &forAll);
        ++answered;
    };
    std::thread one([&] { ask(first); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.OpenQuestion() != nullptr; }, 5000));
    std::atomic<pid_t> asker{0};
    std::thread two([&] {
        asker = testenv::currentThreadId();
        ask(second);
    });
    // The second asker has posted its question and waits for the answer,
    // and what it posted has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asker != 0; }, 5000));
    ASSERT_TRUE(testenv::waitParked(asker));
    ASSERT_TRUE(testenv::deliverPosted());
    EXPECT_EQ(second.OpenQuestion(), nullptr);

    QTest::keyClick(first.OpenQuestion(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.OpenQuestion() != nullptr; }, 5000));
    QTest::keyClick(second.OpenQuestion(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 5000));
    one.join();
    two.join();
}

// Cancel in the tracker closes the job's open question: the work does not
// wait for an answer nobody needs.
TEST(FileOperationJobs, CancelClosesTheJobsOpenQuestion)
{
    testenv::TempTree t;
    t.createFile("src/x.txt", "new");
    t.createFile("dest/x.txt", "old");
    auto runner = std::make_shared<DialogFileOperationRunner>();
    Installed installed(runner);
    QWidget window;
    std::optional<FileOperationResult> result;
    platform::startFileOperation(&window, copyOf({t("src/x.txt")}, t("dest")),
                                 [&](const FileOperationResult& r) { result = r; });
    auto openBox = [&]() -> QMessageBox* {
        for (auto* box : window.findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return openBox() != nullptr; }, 5000));
    runner->Jobs()->cancel(runner->Jobs()->ids().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_TRUE(result->aborted);
    EXPECT_EQ(openBox(), nullptr);
    QFile old(t("dest/x.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}
