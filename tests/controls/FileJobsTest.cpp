#include "controls/fileops/FileJobs.h"
#include "controls/fileops/FileJobsStrip.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using controls::FileJobs;
using controls::FileJobsStrip;
using platform::FileOperationKind;
using platform::FileOperationProgress;

namespace {

constexpr qint64 MB = 1000 * 1000;

FileOperationProgress bytes(qint64 done, qint64 total, const QString& current = {})
{
    FileOperationProgress p;
    p.bytesDone = done;
    p.bytesTotal = total;
    p.current = current;
    return p;
}

// What the tracker's buttons reached.
struct Calls {
    int pause = 0, resume = 0, cancel = 0;
    FileJobs::Controls controls()
    {
        return {[this] { ++pause; }, [this] { ++resume; }, [this] { ++cancel; }};
    }
};

}  // namespace

// The rate follows the recent work, not the average since the start: a
// slow start no longer counts once the work has sped up.
TEST(FileJobs, RateAndTimeLeftFollowTheRecentWork)
{
    FileJobs jobs;
    Calls calls;
    const int id = jobs.add(FileOperationKind::Copy, "copy", 0, calls.controls());
    EXPECT_EQ(jobs.job(id)->bytesPerSecond, 0);
    EXPECT_EQ(jobs.job(id)->secondsLeft, -1);
    EXPECT_EQ(FileJobs::rateText(*jobs.job(id)), "");

    const struct {
        qint64 ms, done;
    } samples[] = {{0, 0}, {1000, 1 * MB}, {2000, 2 * MB}, {3000, 52 * MB}, {4000, 152 * MB},
                   {5000, 252 * MB}, {6000, 352 * MB}, {7000, 452 * MB}, {8000, 552 * MB}};
    for (const auto& s : samples)
        jobs.update(id, bytes(s.done, 1000 * MB), s.ms);
    const FileJobs::Job* job = jobs.job(id);
    EXPECT_DOUBLE_EQ(job->bytesPerSecond, 100.0 * MB);
    // 448 MB left at 100 MB/s, rounded up.
    EXPECT_EQ(job->secondsLeft, 5);
    EXPECT_EQ(FileJobs::rateText(*job), "100 MB/s - 5 seconds left");

    // No bytes moving: no rate and no guess at the time left.
    jobs.update(id, bytes(552 * MB, 1000 * MB), 20000);
    EXPECT_EQ(jobs.job(id)->bytesPerSecond, 0);
    EXPECT_EQ(jobs.job(id)->secondsLeft, -1);
}

TEST(FileJobs, AmountAndTimeLeftTexts)
{
    FileOperationProgress p = bytes(120 * MB, 400 * MB);
    p.itemsDone = 3;
    p.itemsTotal = 20;
    EXPECT_EQ(FileJobs::amountText(p), "3 of 20 items - 120 MB of 400 MB");
    EXPECT_EQ(FileJobs::amountText(bytes(1500, 2500 * MB)), "1.5 kB of 2.5 GB");

    FileJobs::Job job;
    job.bytesPerSecond = 2 * MB;
    const struct {
        qint64 secondsLeft;
        const char* text;
    } cases[] = {{1, "2 MB/s - 1 second left"},
                 {59, "2 MB/s - 59 seconds left"},
                 {61, "2 MB/s - 2 min left"},
                 {3 * 3600 + 60, "2 MB/s - 3 h 1 min left"}};
    for (const auto& c : cases) {
        job.secondsLeft = c.secondsLeft;
        EXPECT_EQ(FileJobs::rateText(job), c.text);
    }
}

// Pause reaches the operation once, shows as paused, and the pause does
// not count as slow work once resumed; Cancel reaches a paused job, which
// then takes no more Pause or Resume.
TEST(FileJobs, PauseResumeAndCancelReachTheOperation)
{
    FileJobs jobs;
    Calls calls;
    const int id = jobs.add(FileOperationKind::Move, "move", 0, calls.controls());
    jobs.update(id, bytes(0, 100 * MB), 0);
    jobs.update(id, bytes(10 * MB, 100 * MB), 1000);

    jobs.setPaused(id, true);
    jobs.setPaused(id, true);
    EXPECT_EQ(calls.pause, 1);
    EXPECT_TRUE(jobs.job(id)->paused);
    EXPECT_EQ(FileJobs::rateText(*jobs.job(id)), "Paused");
    jobs.update(id, bytes(10 * MB, 100 * MB), 9000);

    jobs.setPaused(id, false);
    EXPECT_EQ(calls.resume, 1);
    jobs.update(id, bytes(10 * MB, 100 * MB), 10000);
    jobs.update(id, bytes(30 * MB, 100 * MB), 11000);
    // 20 MB in the second after resuming, not 20 MB over the ten seconds
    // since the last sample before the pause.
    EXPECT_DOUBLE_EQ(jobs.job(id)->bytesPerSecond, 20.0 * MB);

    jobs.setPaused(id, true);
    jobs.cancel(id);
    jobs.cancel(id);
    EXPECT_EQ(calls.cancel, 1);
    EXPECT_TRUE(jobs.job(id)->cancelling);
    EXPECT_FALSE(jobs.job(id)->paused);
    EXPECT_EQ(FileJobs::rateText(*jobs.job(id)), "Cancelling...");
    jobs.setPaused(id, true);
    jobs.setPaused(id, false);
    EXPECT_EQ(calls.pause, 2);
    EXPECT_EQ(calls.resume, 1);
}

// Several jobs at once: each keeps its own figures, only work older than
// half a second shows, Cancel All reaches each, and "finished" comes with
// the last one gone.
TEST(FileJobs, SeveralJobs)
{
    FileJobs jobs;
    QSignalSpy finished(&jobs, &FileJobs::finished);
    Calls first, second, third;
    const int a = jobs.add(FileOperationKind::Copy, "a", 0, first.controls());
    const int b = jobs.add(FileOperationKind::Delete, "b", 300, second.controls());
    const int c = jobs.add(FileOperationKind::Copy, "c", 900, third.controls());
    EXPECT_EQ(jobs.shown(499), QList<int>{});
    EXPECT_EQ(jobs.shown(800), (QList<int>{a, b}));
    EXPECT_EQ(jobs.shown(1400), (QList<int>{a, b, c}));

    jobs.update(a, bytes(5 * MB, 10 * MB), 1000);
    jobs.update(b, bytes(1 * MB, 10 * MB), 1000);
    EXPECT_EQ(jobs.job(a)->progress.bytesDone, 5 * MB);
    EXPECT_EQ(jobs.job(b)->progress.bytesDone, 1 * MB);

    jobs.cancelAll();
    EXPECT_EQ(first.cancel + second.cancel + third.cancel, 3);
    jobs.remove(b);
    jobs.remove(a);
    EXPECT_EQ(finished.count(), 0);
    jobs.remove(c);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(jobs.isEmpty());
}

// The tracker: a row appears only for work past half a second, shows the
// figures and passes its buttons on; it goes with the job.
TEST(FileJobsStrip, ShowsLongWorkAndPassesItsButtonsOn)
{
    FileJobs jobs;
    qint64 now = 0;
    FileJobsStrip strip(&jobs);
    strip.setClock([&now] { return now; });
    QSignalSpy rows(&strip, &FileJobsStrip::rowsChanged);
    Calls calls;
    const int id = jobs.add(FileOperationKind::Copy, "Copying \"big\" to \"Drawings\"", 0, calls.controls());
    jobs.update(id, bytes(100 * MB, 400 * MB, "/data/big"), 100);
    now = 100;
    strip.refresh();
    EXPECT_TRUE(strip.isHidden());
    EXPECT_EQ(strip.wantedHeight(), 0);

    now = 600;
    strip.refresh();
    EXPECT_FALSE(strip.isHidden());
    EXPECT_GT(strip.wantedHeight(), 0);
    EXPECT_EQ(rows.count(), 1);
    auto* bar = strip.findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(bar->accessibleName(), "Progress of Copying \"big\" to \"Drawings\"");
    QStringList texts;
    for (QLabel* label : strip.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("100 MB of 400 MB")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("big")) << texts.join('|').toStdString();

    auto button = [&](const QString& name) {
        for (QPushButton* b : strip.findChildren<QPushButton*>())
            if (b->accessibleName() == name)
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(button("Pause"));
    QTest::mouseClick(button("Pause"), Qt::LeftButton);
    EXPECT_EQ(calls.pause, 1);
    ASSERT_TRUE(button("Resume"));
    QTest::mouseClick(button("Resume"), Qt::LeftButton);
    EXPECT_EQ(calls.resume, 1);
    QTest::mouseClick(button("Cancel"), Qt::LeftButton);
    EXPECT_EQ(calls.cancel, 1);
    EXPECT_FALSE(button("Cancel")->isEnabled());

    jobs.remove(id);
    strip.refresh();
    EXPECT_TRUE(strip.isHidden());
    EXPECT_EQ(rows.count(), 2);
}
