// The thumbnail preview with the real worker pool. A thumbnail provider
// stands in for a slow extraction: it holds one chosen file's request on its
// worker until the test lets it go, so answers can arrive out of order.
#include "controls/hub/ShellLink.h"
#include "controls/thumbnail/ThumbnailImage.h"
#include "ShellEngineTest.h"
#include "TestEnvironment.h"
#include "shell/IdList.h"
#include "shell/ShellState.h"
#include "work/pool/WorkerPool.h"

#include <QImage>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace controls;
using namespace shell;

namespace {

// Bound for every wait below; each wait returns as soon as its condition holds, so this length is
// only spent when a test fails.
constexpr int kTimeoutMs = 10000;

// Answers for non-pictures: holds `held` until released, then paints it red;
// records the size asked for every other file.
struct SlowProvider {
    // Guards every field below, since provide runs on a worker thread while the test thread calls
    // hasEntered, release and sizeAsked.
    std::mutex mutex;
    std::condition_variable released;
    QString held;
    // Set once the held file's request reaches the provider, so a test knows the worker is
    // occupied before it issues the next request.
    bool entered = false;
    // The wait's predicate; once release sets it, it stays set, so later requests for the held
    // file pass straight through.
    bool open = false;
    // Size of the last request for any file but the held one; held requests leave it unchanged.
    QSize lastSize;

    // Returns true with a 10x10 red image only for the held path, after blocking until release;
    // for every other path it records the size and returns false, giving no thumbnail.
    bool provide(const QString& path, int width, int height, QImage& bitmap)
    {
        std::unique_lock lock(mutex);
        if (path == held) {
            entered = true;
            // The predicate form copes with spurious wakeups and with release coming before the
            // wait, and the lock is dropped while waiting so hasEntered can still read entered.
            released.wait(lock, [this] { return open; });
            bitmap = QImage(10, 10, QImage::Format_ARGB32);
            bitmap.fill(Qt::red);
            return true;
        }
        lastSize = QSize(width, height);
        return false;
    }
    bool hasEntered()
    {
        std::lock_guard lock(mutex);
        return entered;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        // open is set under the lock so the waiter is sure to see it, and the notify comes after
        // the scope so the woken worker does not meet a held mutex.
        released.notify_all();
    }
    QSize sizeAsked()
    {
        std::lock_guard lock(mutex);
        return lastSize;
    }
};

// The provider callback reaches the fixture's provider through this pointer rather than a capture;
// SetUp sets it and TearDown clears it only after the pool is gone.
SlowProvider* g_provider = nullptr;

// Samples only the centre pixel, e.g. (20, 15) of the 40x30 picture; a null image counts as not
// blue.
bool isBlue(const QImage& image)
{
    return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::blue);
}

}  // namespace

class ThumbnailImageTest : public ShellEngineTest {
protected:
    void SetUp() override
    {
        ShellEngineTest::SetUp();
        // The pool exists before the provider is registered; TearDown undoes these steps in
        // reverse.
        work::CreateWorkerPool();
        g_provider = &provider;
        SetThumbnailProvider(
            [](quint32, const QString& path, int width, int height, QImage& bitmap) {
                return g_provider->provide(path, width, height, bitmap);
            },
            0);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(tree("blue.png")));
        // Four bytes that are no picture; this path is the one the provider holds.
        slow = tree.createFile("slow.bin", QByteArray::fromHex("00ff00ff"));
        provider.held = slow;
    }
    void TearDown() override
    {
        // Releasing first lets a worker still blocked in provide finish, so waitIdle can see the
        // pending count reach zero before the pool is destroyed.
        provider.release();
        waitIdle();
        SetThumbnailProvider(nullptr, 0);
        work::DestroyWorkerPool();
        g_provider = nullptr;
        ShellEngineTest::TearDown();
    }
    // Waits until the window is exposed so sizes, resizes and grab act on a real window.
    std::unique_ptr<TZavThumbnailImage> shown(QSize size)
    {
        auto image = std::make_unique<TZavThumbnailImage>();
        image->resize(size);
        image->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(image.get()));
        return image;
    }
    // Every request answered or dropped, and its hand-off run.
    void waitIdle()
    {
        if (work::WorkerPool()) {
            EXPECT_TRUE(QTest::qWaitFor([] { return work::WorkerPool()->PendingItems() == 0; }, kTimeoutMs));
        }
        // Runs the hand-offs that finished requests post back to this thread; with no pool only
        // this step runs.
        QCoreApplication::processEvents();
    }

    testenv::TempTree tree;
    SlowProvider provider;
    QString slow;
};

TEST_F(ThumbnailImageTest, AnEarlierSlowerAnswerNeverReplacesTheNewestPicture)
{
    auto image = shown({100, 80});
    image->SetPath(slow);
    // The second path is set while the worker is still inside the first request, so the answers
    // arrive out of order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.hasEntered(); }, kTimeoutMs));
    image->SetPath(tree("blue.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isBlue(image->ShownBitmap()); }, kTimeoutMs));
    // Released only after blue is shown, so the red answer comes last.
    provider.release();
    waitIdle();
    EXPECT_TRUE(isBlue(image->ShownBitmap())) << "the slow red answer came later";
    EXPECT_EQ(image->Path(), tree("blue.png"));
    EXPECT_FALSE(image->RequestPending());

    // Painted centred, over the control's colour.
    const QImage screen = image->grab().toImage();
    const QSize picture = image->ShownBitmap().size();
    ASSERT_LT(picture.width(), 100);
    const QPoint at = image->ImagePosition(picture);
    // With the 40x30 picture this is ((100-40)/2, (80-30)/2) = (30, 25).
    EXPECT_EQ(at, QPoint((100 - picture.width()) / 2, (80 - picture.height()) / 2));
    EXPECT_EQ(screen.pixelColor(at + QPoint(picture.width() / 2, picture.height() / 2)), QColor(Qt::blue));
    // The pixel just left of the picture's corner must be the control's own colour.
    EXPECT_NE(screen.pixelColor(at.x() - 1, at.y()), QColor(Qt::blue));
}

TEST_F(ThumbnailImageTest, PicturePlacementIsCentredAndClampedToTheCorner)
{
    TZavThumbnailImage image;
    image.resize(121, 222);
    // In a 121x222 control: 21x22 gives (50, 100); 20x21 gives (101/2, 201/2) truncated to (50,
    // 100); 300x10 clamps x from -89 to 0 with y (222-10)/2 = 106; 10x500 gives x 111/2 = 55 with
    // y clamped to 0.
    const struct {
        QSize picture;
        QPoint expected;
    } cases[] = {
        {{21, 22}, {50, 100}}, {{20, 21}, {50, 100}}, {{121, 222}, {0, 0}}, {{300, 10}, {0, 106}}, {{10, 500}, {55, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(image.ImagePosition(c.picture), c.expected) << c.picture.width() << "x" << c.picture.height();
}

TEST_F(ThumbnailImageTest, RequestsAskForTheClientAreaLessTheBevelsAndFollowResizes)
{
    const QString text = tree.createFile("doc.bin", QByteArray::fromHex("00ff00ff"));
    auto image = shown({121, 222});
    image->SetBevelInner(bvRaised);
    image->SetBevelWidth(5);
    // With the icon fallback off, a provider answering false leaves nothing shown, as checked at
    // the end.
    image->SetIconInstead(false);
    image->SetPath(text);
    // Each bevel takes its width from every side: 121-2*5 = 111 and 222-2*5 = 212.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.sizeAsked() == QSize(111, 212); }, kTimeoutMs))
        << provider.sizeAsked().width() << "x" << provider.sizeAsked().height();
    image->SetBevelOuter(bvLowered);
    image->resize(150, 100);
    // Two bevels of 5 take 20 from each dimension: 150-20 = 130, 100-20 = 80.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.sizeAsked() == QSize(130, 80); }, kTimeoutMs));
    waitIdle();
    // Without a thumbnail and without the icon fallback nothing is shown.
    EXPECT_TRUE(image->ShownBitmap().isNull());
    EXPECT_EQ(image->Images()->count(), 0);
}

TEST_F(ThumbnailImageTest, ANonPictureShowsItsIconWhenAllowed)
{
    const QString text = tree.createFile("doc.bin", QByteArray::fromHex("00ff00ff"));
    auto image = shown({90, 70});
    image->SetPath(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->ShownBitmap().isNull(); }, kTimeoutMs));
    const QImage icon = image->ShownBitmap();
    // The icon image spans the whole 90x70 control, opaque in the middle and transparent at the
    // corner.
    EXPECT_EQ(icon.size(), QSize(90, 70));
    EXPECT_GT(icon.pixelColor(45, 35).alpha(), 0) << "the icon sits in the middle";
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image->Images()->count(), 1);
}

TEST_F(ThumbnailImageTest, PathComparesExactlyAndDisablingStopsRequests)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(tree("BLUE.png")));
    auto image = shown({100, 80});
    image->SetPath(tree("blue.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isBlue(image->ShownBitmap()); }, kTimeoutMs));
    // Another file that differs only in case is another object.
    image->SetPath(tree("BLUE.png"));
    EXPECT_EQ(image->Path(), tree("BLUE.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->ShownBitmap().isNull() && !isBlue(image->ShownBitmap()); },
                                kTimeoutMs));
    // The same path again asks for nothing.
    image->SetPath(tree("BLUE.png") + "/");
    EXPECT_FALSE(image->RequestPending());

    image->setEnabled(false);
    // While disabled the path is taken but nothing is requested; enabling again requests it.
    image->SetPath(tree("blue.png"));
    EXPECT_FALSE(image->RequestPending());
    image->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isBlue(image->ShownBitmap()); }, kTimeoutMs));
}

TEST_F(ThumbnailImageTest, FollowsTheHubsSelectionAndClearsWithoutOne)
{
    TZavShellLink link;
    auto image = shown({100, 80});
    image->SetShellLink(&link);
    ASSERT_TRUE(link.IsRegistered(image.get()));
    PItemIDList folder = IDListFromPath(tree.path());
    PItemIDList blue = IDListFromPath(tree("blue.png"));
    ASSERT_TRUE(folder && blue);
    // The selection is given as the folder plus the last item of blue.png's list.
    link.NotifySelectionChanged(nullptr, folder, IDListLast(static_cast<PCItemIDList>(blue)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return isBlue(image->ShownBitmap()); }, kTimeoutMs));
    EXPECT_EQ(image->Path(), tree("blue.png"));

    // A folder change empties the image list; no selection clears the picture.
    link.NotifyFolderChanged(nullptr, folder);
    EXPECT_EQ(image->Images()->count(), 0);
    link.NotifySelectionChanged(nullptr, folder, IDListLast(static_cast<PCItemIDList>(blue)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->Images()->count() == 1; }, kTimeoutMs));
    // Null folder and item stand for no selection.
    link.NotifySelectionChanged(nullptr, nullptr, nullptr);
    EXPECT_TRUE(image->ShownBitmap().isNull());
    EXPECT_EQ(image->Images()->count(), 0);

    // A selection that is cleared while its request runs stays cleared.
    PItemIDList slowList = IDListFromPath(slow);
    link.NotifySelectionChanged(nullptr, folder, IDListLast(static_cast<PCItemIDList>(slowList)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.hasEntered(); }, kTimeoutMs));
    link.NotifySelectionChanged(nullptr, nullptr, nullptr);
    provider.release();
    waitIdle();
    EXPECT_TRUE(image->ShownBitmap().isNull());
    // The lists made by IDListFromPath belong to the test and are freed here.
    IDListFree(slowList);
    IDListFree(blue);
    IDListFree(folder);
}

TEST_F(ThumbnailImageTest, DestroyedWithRequestsRunningOrQueuedReceivesNothing)
{
    auto running = shown({100, 80});
    running->SetPath(slow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.hasEntered(); }, kTimeoutMs));
    // Destroyed while the worker is held inside its request.
    running.reset();

    // Pausing keeps the blue.png request queued, so its control is destroyed before the request
    // runs.
    work::WorkerPool()->SetPaused(true);
    auto queued = shown({100, 80});
    queued->SetPath(tree("blue.png"));
    EXPECT_TRUE(queued->RequestPending());
    queued.reset();
    work::WorkerPool()->SetPaused(false);

    provider.release();
    waitIdle();
    // Both requests finish or are dropped after their controls are gone, leaving the queue empty.
    EXPECT_EQ(work::WorkerPool()->PendingItems(), 0);
}
