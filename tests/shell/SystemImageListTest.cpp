/*
 * Tests TZavSystemImageList, the image list that shows the shared IconStore's pictures. By default
 * it shares them at 16 pixels, and it emits changed when its size changes. It can also hold a copy
 * of its own, answer icon indexes for extensions, paths, files and identifier lists, draw one icon
 * centred in an image, and stream only its properties. The helpers transparentOutside and
 * iconDrawnAt compare images pixel by pixel. Most tests need no engine; the identifier-list test
 * starts and stops it itself.
 */
#include "shell/SystemImageList.h"

#include "framework/Exceptions.h"
#include "platform/filetypes/FileTypes.h"
#include "platform/filetypes/IconStore.h"
#include "shell/ShellEngine.h"
#include "shell/ShellState.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>

#include <future>

using namespace shell;

using platform::IconStore;

namespace {

// Walks every pixel and fails at the first one outside area whose alpha is not zero; an empty
// image passes.
bool transparentOutside(const QImage& image, const QRect& area)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!area.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The icon drawn into `image` with its top left at (left, top), compared
// with the store's own picture wherever both overlap.
bool iconDrawnAt(const QImage& image, const QImage& icon, int left, int top)
{
    // Both images go to one premultiplied format, so equal colours give equal pixel() values
    // whatever formats the list and the store produce.
    const QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int compared = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const int ix = left + x, iy = top + y;
            // Icon pixels that land outside the image are skipped, so a negative offset (an icon
            // larger than the image) is checked on the overlap only.
            if (ix < 0 || iy < 0 || ix >= a.width() || iy >= a.height())
                continue;
            if (a.pixel(ix, iy) != b.pixel(x, y))
                return false;
            ++compared;
        }
    // Requiring at least one compared pixel stops an icon placed wholly off the image from passing
    // with nothing checked.
    return compared > 0;
}

}  // namespace

TEST(SystemImageList, NewListShowsTheSmallSharedIconsAndFollowsSize)
{
    TZavSystemImageList list;
    EXPECT_EQ(list.Size(), si_small);
    EXPECT_TRUE(list.ShareImages());
    EXPECT_TRUE(list.isShared());
    EXPECT_EQ(list.width(), 16);
    // A shared list shows exactly as many pictures as the store holds.
    EXPECT_EQ(list.count(), IconStore::instance().count());
    EXPECT_EQ(list.pixmap(IconStore::kFolderIndex).size(), QSize(16, 16));

    QSignalSpy changed(&list, &framework::ImageList::changed);
    const struct {
        TZavImageListSize size;
        int pixels;
    } sizes[] = {{si_large, 32}, {si_extralarge, 48}, {si_jumbo, 256}, {si_small, 16}};
    for (const auto& s : sizes) {
        list.setSize(s.size);
        EXPECT_EQ(list.width(), s.pixels);
        EXPECT_EQ(list.height(), s.pixels);
        // The same index is the same icon in every size.
        EXPECT_EQ(list.pixmap(IconStore::kFolderIndex).size(), QSize(s.pixels, s.pixels));
    }
    // At least one emission is expected for each of the four size changes in the loop.
    EXPECT_GE(changed.count(), 4);
    const int before = changed.count();
    list.setSize(si_small);  // unchanged: nothing happens
    EXPECT_EQ(changed.count(), before);
}

TEST(SystemImageList, OwnCopyWhenImagesAreNotShared)
{
    TZavSystemImageList list;
    list.setShareImages(false);
    EXPECT_FALSE(list.isShared());
    // Turning sharing off copies the store's pictures as they are at that moment.
    const int copied = list.count();
    EXPECT_EQ(copied, IconStore::instance().count());
    EXPECT_EQ(list.pixmap(IconStore::kDocumentIndex).size(), QSize(16, 16));

    TZavSystemImageList shared;
    // indexOf with an unknown key adds an entry to the store; the shared list sees it at once, the
    // copy does not.
    IconStore::instance().indexOf(u"registered-after-the-copy"_qs);
    EXPECT_EQ(list.count(), copied);
    EXPECT_EQ(shared.count(), copied + 1);

    // Sharing again attaches to the store, so the count catches up with the entry added after the
    // copy.
    list.setShareImages(true);
    EXPECT_EQ(list.count(), IconStore::instance().count());
}

TEST(SystemImageList, ExtensionQueriesUseAMadeUpFile)
{
    const struct {
        const char* extension;
        const char* probe;
    } probes[] = {{"txt", "/test.txt"}, {".txt", "/test.txt"}, {"", "/test"}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.extension);
        EXPECT_EQ(TZavSystemImageList::ExtensionProbePath(QString::fromUtf8(p.extension)).toStdString(), p.probe);
    }
    // No such files exist: the queries go by name.
    const int txt = TZavSystemImageList::IconIndexOfExtension(u"txt"_qs, false, false);
    EXPECT_GE(txt, 0);
    // A leading dot and upper case give the same index as "txt".
    EXPECT_EQ(TZavSystemImageList::IconIndexOfExtension(u".TXT"_qs, true, false), txt);
    // The index maps back to the icon key that FileTypes gives any name ending in .txt.
    EXPECT_EQ(IconStore::instance().keyOf(txt), platform::FileTypes::ofName(u"a.txt"_qs).iconKey);
    EXPECT_NE(TZavSystemImageList::IconIndexOfExtension(u"jpg"_qs, false, false), txt);

    EXPECT_EQ(TZavSystemImageList::TypeNameOfExtension(u"jpg"_qs), u"JPEG image"_qs);
    // An unknown extension is named by upper-casing it and adding " File"; an empty one gives just
    // "File", and a 200-character one stays within 80 characters.
    EXPECT_EQ(TZavSystemImageList::TypeNameOfExtension(u"qqqzz"_qs), u"QQQZZ File"_qs);
    EXPECT_EQ(TZavSystemImageList::TypeNameOfExtension(QString()), u"File"_qs);
    EXPECT_LE(TZavSystemImageList::TypeNameOfExtension(QString(200, u'x')).size(), 80);
}

TEST(SystemImageList, PathAndFileIcons)
{
    testenv::TempTree tree;
    const QString folder = tree.createDir(u"folder"_qs);
    const QString photo = tree.createFile(u"photo.jpg"_qs, "not really a jpeg");
    const int jpg = TZavSystemImageList::IconIndexOfExtension(u"jpg"_qs, false, false);

    EXPECT_EQ(TZavSystemImageList::FolderIconIndex(), IconStore::kFolderIndex);
    EXPECT_EQ(TZavSystemImageList::IconIndexOfPath(folder, false, false, false), IconStore::kFolderIndex);
    // Only the last argument changes here, and it selects the open-folder icon.
    EXPECT_EQ(TZavSystemImageList::IconIndexOfPath(folder, false, false, true), IconStore::kFolderOpenIndex);
    // A missing file gives -1 unless the third argument is true; then its extension decides, but
    // an empty path is still -1.
    EXPECT_EQ(TZavSystemImageList::IconIndexOfPath(tree(u"missing.jpg"_qs), false, false, false), -1);
    EXPECT_EQ(TZavSystemImageList::IconIndexOfPath(tree(u"missing.jpg"_qs), false, true, false), jpg);
    EXPECT_EQ(TZavSystemImageList::IconIndexOfPath(QString(), false, true, false), -1);
    const int root = TZavSystemImageList::IconIndexOfPath(u"/"_qs, false, false, false);
    EXPECT_TRUE(IconStore::instance().keyOf(root).startsWith(u"drive-harddisk"_qs));

    const struct {
        QString path;
        int index;
    } files[] = {
        {folder, IconStore::kFolderIndex},
        {tree(u"not/there/yet/"_qs), IconStore::kFolderIndex},  // ends with a separator
        {tree(u"not/there.jpg"_qs), jpg},                       // by its extension
        {photo, TZavSystemImageList::IconIndexOfPath(photo, false, false, false)},
    };
    // Each existing or separator-ended path yields the folder icon, a missing file its extension's
    // icon, and an existing file the same index as IconIndexOfPath.
    for (const auto& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        EXPECT_EQ(TZavSystemImageList::IconIndexOfFile(f.path, false, false), f.index);
    }
}

TEST(SystemImageList, DrawIconToBitmapCentresTheIcon)
{
    TZavSystemImageList list;
    // At si_large the icon is 32 pixels, so a 96 by 96 image leaves (96 - 32) / 2 = 32 on each
    // side.
    list.setSize(si_large);
    const int index = IconStore::kFolderIndex;
    const QImage icon = IconStore::instance().image(index, 32);
    ASSERT_EQ(icon.size(), QSize(32, 32));

    // An invalid frame colour draws no frame.
    const QImage plain = list.DrawIconToBitmap(96, 96, index, QColor(), Qt::white);
    ASSERT_EQ(plain.size(), QSize(96, 96));
    EXPECT_TRUE(plain.hasAlphaChannel());
    EXPECT_TRUE(iconDrawnAt(plain, icon, 32, 32));
    EXPECT_TRUE(transparentOutside(plain, QRect(32, 32, 32, 32)));  // no frame, no background

    // Height first, then width; an odd remainder is truncated.
    const QImage wide = list.DrawIconToBitmap(50, 97, index, QColor(), QColor());
    // The first argument is the height: 97 wide by 50 high gives offsets (97 - 32) / 2 = 32 and
    // (50 - 32) / 2 = 9.
    ASSERT_EQ(wide.size(), QSize(97, 50));
    EXPECT_TRUE(iconDrawnAt(wide, icon, 32, 9));
    // An icon larger than the image: (20 - 32) / 2 = -6.
    EXPECT_TRUE(iconDrawnAt(list.DrawIconToBitmap(20, 20, index, QColor(), QColor()), icon, -6, -6));

    // A red frame colour makes the corners and the top middle pixel opaque red.
    const QImage framed = list.DrawIconToBitmap(40, 40, index, Qt::red, QColor());
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39), QPoint(20, 0)})
        EXPECT_EQ(framed.pixel(p), qRgb(255, 0, 0));

    // A zero height, or an index far beyond the store, gives a null image.
    EXPECT_TRUE(list.DrawIconToBitmap(0, 10, index, QColor(), QColor()).isNull());
    EXPECT_TRUE(list.DrawIconToBitmap(10, 10, 1 << 20, QColor(), QColor()).isNull());

    // Off the user-interface thread: what that thread made is at hand, an
    // icon it never drew is not, and nothing crashes.
    const int never = IconStore::instance().indexOf(u"never-drawn-before"_qs);
    // std::launch::async runs the lambda on a new thread, away from the thread that drew the
    // store's icons.
    auto worker = std::async(std::launch::async, [&] {
        return std::make_pair(list.DrawIconToBitmap(96, 96, index, QColor(), QColor()),
                              list.DrawIconToBitmap(96, 96, never, QColor(), QColor()));
    });
    // get() waits for the worker and hands back both images.
    const auto [drawn, missing] = worker.get();
    EXPECT_TRUE(iconDrawnAt(drawn, icon, 32, 32));
    EXPECT_TRUE(missing.isNull());
}

TEST(SystemImageList, StreamsKeepSystemIconsOutOfForms)
{
    TZavSystemImageList list;
    list.setSize(si_extralarge);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        list.writeTo(out);
    }
    // The stream holds properties only, so it stays well under 200 bytes; writing leaves the list
    // attached to the store.
    EXPECT_LT(bytes.size(), 200);  // properties only, not hundreds of pictures
    EXPECT_EQ(list.count(), IconStore::instance().count());  // still attached

    QDataStream in(bytes);
    TZavSystemImageList restored;
    // Reading into a fresh list restores the size, and with it the 48-pixel width, and keeps it
    // shared.
    restored.readFrom(in);
    EXPECT_EQ(restored.Size(), si_extralarge);
    EXPECT_EQ(restored.width(), 48);
    EXPECT_TRUE(restored.isShared());
    EXPECT_EQ(restored.count(), IconStore::instance().count());
}

TEST(SystemImageList, MakeImageList32Bit)
{
    try {
        // A null list must raise EInvalidOperation; ADD_FAILURE records the case where nothing was
        // thrown.
        TZavSystemImageList::MakeImageList32Bit(nullptr);
        ADD_FAILURE() << "no list must raise";
    } catch (const framework::EInvalidOperation& e) {
        EXPECT_EQ(e.message(), u"invalid imagelist"_qs);
    }
    framework::ImageList own(24, 24);
    own.add(QPixmap(24, 24));
    // The call empties the list but keeps its 24-pixel size, and the list still accepts new
    // pictures.
    TZavSystemImageList::MakeImageList32Bit(&own);
    EXPECT_EQ(own.count(), 0);  // earlier pictures are dropped
    EXPECT_EQ(own.width(), 24);
    EXPECT_GE(own.add(QPixmap(24, 24)), 0);
}

TEST(SystemImageList, IconOfAnIdentifierList)
{
    // A plain TEST has no fixture, so the engine is loaded and started here; DesktopIDList needs
    // it.
    LoadShellFunctions();
    InitShellEngine();
    testenv::TempTree tree;
    const QString photo = tree.createFile(u"photo.jpg"_qs, "x");
    const QString folder = tree.createDir(u"folder"_qs);
    PItemIDList photoList = IDListFromPath(photo);
    PItemIDList folderList = IDListFromPath(folder);
    ASSERT_TRUE(photoList);
    ASSERT_TRUE(folderList);
    // The file holds "x", not JPEG data, so matching its extension's index shows the name decides.
    EXPECT_EQ(TZavSystemImageList::IconIndexOfIDList(photoList, false, false),
              TZavSystemImageList::IconIndexOfExtension(u"jpg"_qs, false, false));
    EXPECT_EQ(TZavSystemImageList::IconIndexOfIDList(folderList, false, false), IconStore::kFolderIndex);
    // Setting both flags gives the open-folder icon.
    EXPECT_EQ(TZavSystemImageList::IconIndexOfIDList(folderList, true, true), IconStore::kFolderOpenIndex);
    EXPECT_GE(TZavSystemImageList::IconIndexOfIDList(DesktopIDList, false, false), 0);
    EXPECT_EQ(TZavSystemImageList::IconIndexOfIDList(nullptr, false, false), -1);
    IDListFree(photoList);
    IDListFree(folderList);
    // Stops in the reverse order of start-up.
    DoneShellEngine();
    UnloadShellFunctions();
}
