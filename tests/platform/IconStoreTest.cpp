/*
 * These tests cover the process-wide IconStore: string keys map to integer indexes and back, one
 * index serves every pixmap size, theme and fallback icons are never blank, and the link overlay
 * covers only part of the icon. A helper measures how much of a pixmap is drawn by counting pixels
 * that are not fully transparent. The threaded test has several threads register keys at the same
 * time. It checks that all threads got the same index for each key, and that pixmap requests made
 * off the UI thread come back null.
 */
#include "platform/filetypes/IconStore.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// A blank or fully transparent pixmap gives 0; a fully drawn 32x32 pixmap gives 1024.
int opaquePixels(const QPixmap& pm)
{
    // Converting to ARGB32 gives every source format a real alpha value to read, and formats with
    // no alpha channel come out fully opaque.
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

}  // namespace

TEST(IconStore, IndexesAreStableAndSharedByEverySize)
{
    IconStore& store = IconStore::instance();
    EXPECT_EQ(store.keyOf(IconStore::kFolderIndex), u"folder"_qs);
    EXPECT_EQ(store.indexOf(u"folder"_qs), IconStore::kFolderIndex);
    EXPECT_EQ(store.overlayIndexOf(u"emblem-symbolic-link"_qs), IconStore::kLinkOverlayIndex);
    EXPECT_TRUE(store.isOverlay(IconStore::kLinkOverlayIndex));
    // An empty key is refused with -1 instead of being registered.
    EXPECT_EQ(store.indexOf(QString()), -1);
    EXPECT_TRUE(store.keyOf(-1).isEmpty());
    // count() is one past the last valid index, so out-of-range indexes on either side give an
    // empty key.
    EXPECT_TRUE(store.keyOf(store.count()).isEmpty());
    EXPECT_TRUE(store.pixmap(store.count() + 5, 16).isNull());

    // The whole text, including the part after "|", is the key. Asking twice gives the same index,
    // and a key that shares only the part after "|" gets a different index.
    const int jpeg = store.indexOf(u"image-jpeg|image-x-generic"_qs);
    EXPECT_EQ(store.indexOf(u"image-jpeg|image-x-generic"_qs), jpeg);
    EXPECT_NE(jpeg, store.indexOf(u"image-png|image-x-generic"_qs));
    // Every one of the four named sizes must give a square pixmap of exactly that size from the
    // same index.
    for (int size : {IconStore::kSmallSize, IconStore::kLargeSize, IconStore::kExtraLargeSize,
                     IconStore::kJumboSize}) {
        const QPixmap pm = store.pixmap(jpeg, size);
        EXPECT_EQ(pm.size(), QSize(size, size));
    }
}

TEST(IconStore, ThemeIconsResolveAndAreNeverBlank)
{
    IconStore& store = IconStore::instance();
    store.pixmap(IconStore::kDocumentIndex, 16);
    // The test machine has Adwaita: the theme must be found, not the drawn
    // stand-in.
    EXPECT_FALSE(QIcon::fromTheme(u"folder"_qs).isNull()) << QIcon::themeName().toStdString();
    for (int index : {IconStore::kDocumentIndex, IconStore::kFolderIndex, IconStore::kFolderOpenIndex,
                      store.indexOf(u"no-such-icon-qqq"_qs), store.indexOf(u"no-such-folder-qqq|folder"_qs)}) {
        SCOPED_TRACE(store.keyOf(index).toStdString());
        // At least 32*32/8 = 128 of the 1024 pixels must be drawn. Unknown keys, with and without
        // a "|" fallback, are held to the same bar.
        EXPECT_GT(opaquePixels(store.pixmap(index, 32)), 32 * 32 / 8);
    }
    // An overlay leaves most of the icon visible and sits in the lower left.
    const QPixmap overlay = store.pixmap(IconStore::kLinkOverlayIndex, 32);
    const int total = opaquePixels(overlay);
    EXPECT_GT(total, 0);
    // The overlay must stay under 512 drawn pixels, which is half the icon.
    EXPECT_LT(total, 32 * 32 / 2);
    // Rows 0 to 15 (the top half) must be empty.
    EXPECT_EQ(opaquePixels(overlay.copy(0, 0, 32, 16)), 0);
    // Columns 16 to 31 (the right half) must be empty too, so every drawn pixel sits in the
    // lower-left 16x16 quadrant.
    EXPECT_EQ(opaquePixels(overlay.copy(16, 0, 16, 32)), 0);
}

TEST(IconStore, LookupsFromManyThreadsAgreeAndPixmapsStayOnTheUiThread)
{
    IconStore& store = IconStore::instance();
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    // seen[t][key] holds the index that thread t got for each key, for comparison afterwards with
    // the main thread's lookup.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kKeys));
    std::atomic<bool> pixmapOffThread{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the keys in its own order (7 is coprime with
            // kKeys), so registrations race.
            for (int k = 0; k < kKeys; ++k) {
                // For t = 1, k = 0, 1, 2 give keys 1, 8, 15. Because 7 and 200 are coprime, k
                // covers all 200 keys exactly once.
                const int key = (k * 7 + t) % kKeys;
                seen[t][key] = store.indexOf(u"threaded-key-"_qs + QString::number(key));
            }
            // The flag is atomic because every worker thread may write it.
            if (!store.pixmap(IconStore::kFolderIndex, 16).isNull())
                pixmapOffThread = true;
        });
    }
    for (auto& th : threads)
        th.join();
    // A non-null pixmap from any worker thread fails the test.
    EXPECT_FALSE(pixmapOffThread);
    for (int k = 0; k < kKeys; ++k) {
        const int index = store.indexOf(u"threaded-key-"_qs + QString::number(k));
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][k], index);
        // The agreed index maps back to its key, so the racing threads left exactly one index for
        // each key.
        EXPECT_EQ(store.keyOf(index), u"threaded-key-"_qs + QString::number(k));
    }
}
