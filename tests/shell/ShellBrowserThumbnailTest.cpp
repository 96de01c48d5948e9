// Thumbnails through the browser: the image service, the aspect correction,
// the application's hook and the icon fallback, on either thread.
#include "ShellBrowserFixture.h"

#include "framework/Handoff.h"

#include <QCoreApplication>
#include <QImage>

#include <atomic>
#include <thread>

using namespace shell;

namespace {

QString makePhoto(const testenv::TempTree& tree, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = tree(name);
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
}

class ProviderReset {
public:
    ~ProviderReset() { TShellBrowser::SetThumbnailProvider(nullptr, 0); }
};

}  // namespace

// Each case gives the requested, current and delivered sizes; an empty expected size means no
// correction is made, and a delivered aspect within 1 % of the request still counts as fitting.
// The two tie cases pin the rounding: an exact 2.5 becomes 2 and an exact 3.5 becomes 4, each
// going to its even neighbour.
TEST(ShellBrowserThumbnailAspect, CorrectionRoundsTiesToEven)
{
    const struct {
        QSize requested, current, delivered, expected;
    } cases[] = {
        {{100, 100}, {100, 100}, {100, 100}, {}},        // fits
        {{100, 100}, {100, 100}, {100, 101}, {}},        // within 1 %
        {{100, 100}, {100, 100}, {50, 200}, {50, 100}},  // too tall: width recomputed
        {{100, 100}, {100, 100}, {200, 50}, {100, 50}},  // too wide: height recomputed
        {{5, 5}, {5, 5}, {1, 10}, {2, 5}},               // 2.5 -> 2
        {{7, 5}, {7, 5}, {1, 10}, {4, 5}},               // 3.5 -> 4
        {{5, 5}, {5, 5}, {10, 1}, {5, 2}},
        {{100, 80}, {80, 60}, {100, 100}, {80, 60}},     // the other side is the one last asked for
    };
    // The delivered size is streamed on failure because it is the only field that tells the cases
    // apart in the output.
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailAspectCorrection(c.requested, c.current, c.delivered), c.expected)
            << c.delivered.width() << "x" << c.delivered.height();
}

// A 400x300 photo keeps its 4:3 shape inside a 64x64 box, so the width limits it to 64x48. A zero
// width drops the whole request, the height of 50 included, and the 200-pixel default at 4:3 gives
// 200x150.
TEST_F(ShellBrowserTest, ThumbnailOfAPhotoFitsTheRequestAndDefaultsTo200)
{
    makePhoto(tree, "photo.jpg", {400, 300});
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("photo.jpg"));
    const QImage small = browser.GetThumbnailBitmap(64, 64, false);
    EXPECT_EQ(small.size(), QSize(64, 48));
    EXPECT_EQ(browser.GetThumbnailBitmap(0, 50, false).size(), QSize(200, 150));
}

// A few bytes that no image reader recognises give a null image unless the icon fallback is asked
// for.
TEST_F(ShellBrowserTest, NoThumbnailGivesNoneOrTheHookOrTheCentredIcon)
{
    tree.createFile("notes.bin", QByteArray::fromHex("00ff00ff"));
    TShellBrowser browser;
    browser.SetFolder(tree.path());
    browser.SetObjectName(QStringLiteral("notes.bin"));
    EXPECT_TRUE(browser.GetThumbnailBitmap(96, 96, false).isNull());

    // The fallback fills exactly the requested 100x80 with a transparent canvas and centres the
    // icon. With 80 rows a 32-pixel icon starts at row (80 - 32) / 2 = 24, so row 40 lies inside
    // it and row 10 lies outside.
    const QImage icon = browser.GetThumbnailBitmap(100, 80, true);
    ASSERT_EQ(icon.size(), QSize(100, 80));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);      // no background
    EXPECT_GT(qAlpha(icon.pixel(50, 40)), 0);    // the icon in the middle
    EXPECT_EQ(qAlpha(icon.pixel(50, 10)), 0);    // a 32-pixel icon leaves the band above it clear

    // The reset is declared before the hook is installed, so its destructor clears the static
    // provider on every way out, an ASSERT return included, and later tests start without a hook.
    ProviderReset reset;
    QString askedPath;
    // The hook receives the user value given at installation, the object's full path and the
    // requested size. It returns true with its own bitmap, and that bitmap becomes the result. The
    // user value doubles as the fill colour, so the pixel check proves it was passed through.
    TShellBrowser::SetThumbnailProvider(
        [&askedPath](quint32 user, const QString& path, int w, int h, QImage& bitmap) {
            askedPath = path;
            bitmap = QImage(w, h, QImage::Format_RGB32);
            bitmap.fill(user);
            return true;
        },
        0xFF0000FFu);
    const QImage made = browser.GetThumbnailBitmap(30, 20, true);
    EXPECT_EQ(askedPath, tree("notes.bin"));
    EXPECT_EQ(made.size(), QSize(30, 20));
    EXPECT_EQ(made.pixel(0, 0), 0xFF0000FFu);
}

TEST_F(ShellBrowserTest, ThumbnailsOnAWorkerThread)
{
    makePhoto(tree, "photo.jpg", {300, 300});
    tree.createFile("notes.bin", QByteArray::fromHex("00ff00ff"));
    // The worker writes both images. They are read only after join, which orders those writes
    // before the checks.
    QImage photo, icon;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        TShellBrowser browser;  // a worker's own browser
        browser.SetFolder(tree.path());
        browser.SetObjectName(QStringLiteral("photo.jpg"));
        photo = browser.GetThumbnailBitmap(128, 128, false);
        // The icon is drawn on the user-interface thread through the hand-off.
        browser.SetObjectName(QStringLiteral("notes.bin"));
        icon = browser.GetThumbnailBitmap(64, 64, true);
        done = true;
    });
    // The main thread stands in for the user-interface loop. It runs posted hand-offs and events
    // in 10 ms slices until the worker is finished, and those pumped hand-offs are what serve the
    // worker's icon request.
    while (!done) {
        framework::runPendingHandoffs();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    // A square 300x300 photo fits a square request whole, so no side shrinks.
    EXPECT_EQ(photo.size(), QSize(128, 128));
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_GT(qAlpha(icon.pixel(32, 32)), 0);
}
