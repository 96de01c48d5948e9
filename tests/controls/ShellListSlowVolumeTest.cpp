// The shell list on a slow volume (a folder named in VANTREL_SLOW_VOLUMES
// stands for a network share): the folder is read in the background under a
// "Loading…" line, details come from the listing's facts, going elsewhere
// or Stop cancels the reading, and outside changes merge in the background.
#include "ShellListFixture.h"
#include "VolumeDelivery.h"

#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace controls;

class ShellListSlowVolumeTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        qputenv("VANTREL_SLOW_VOLUMES", tree.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("VANTREL_SLOW_VOLUMES");
        ShellListTest::TearDown();
    }
    bool waitLoaded() { return QTest::qWaitFor([&] { return !list->IsLoading(); }, kTimeoutMs); }
    int columnTitled(const QString& title) const
    {
        for (int position = 0; position < list->columnCount(); ++position)
            if (list->column(position).caption == title)
                return position;
        return -1;
    }
};

TEST_F(ShellListSlowVolumeTest, ItemsStreamInUnderALoadingLineWithTheirDetails)
{
    tree.createFile("report.pdf", QByteArray(3000, 'r'));
    tree.createFile("notes.txt", "a few words");
    tree.createDir("Photos");
    tree.createFile("Photos/inside.jpg");
    TZavShellList& l = show(tree.path());
    // Nothing was read on this thread: the list waits for its items.
    const QString folderName = QFileInfo(tree.path()).fileName();
    if (l.IsLoading()) {
        EXPECT_EQ(l.ListingStatus(), QStringLiteral("Loading\u2026 ") + folderName + QStringLiteral(" \u2014 ")
                                         + l.SlowVolumeNote());
    }
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(captions(), (QStringList{"Photos", "notes.txt", "report.pdf"}));
    EXPECT_TRUE(l.ListingStatus().isEmpty());

    // Drawn items fill their size and date from the facts of the listing.
    const int size = columnTitled(QStringLiteral("Size"));
    const int modified = columnTitled(QStringLiteral("Date modified"));
    ASSERT_GT(size, 0);
    ASSERT_GT(modified, 0);
    TZavShellListItem* report = itemNamed("report.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return report->subItems().size() >= modified; }, kTimeoutMs));
    EXPECT_EQ(report->subItems().value(size - 1), QStringLiteral("3 KB"));
    EXPECT_FALSE(report->subItems().value(modified - 1).isEmpty());

    // Entering a sub-folder reads it the same way.
    l.SetPath(tree("Photos"));
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(captions(), QStringList{"inside.jpg"});
}

TEST_F(ShellListSlowVolumeTest, GoingElsewhereOrStopCancelsTheReading)
{
    for (int i = 0; i < 300; ++i)
        tree.createFile(QStringLiteral("first/f%1.txt").arg(i));
    tree.createFile("second/only.txt");
    TZavShellList& l = show(tree("first"));
    l.SetPath(tree("second"));
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(allDeliveredFrom(tree.path()));  // whatever the first reading found is dropped
    EXPECT_EQ(captions(), QStringList{"only.txt"});

    l.SetPath(tree("first"));
    ASSERT_TRUE(l.IsLoading());
    auto* stop = l.findChild<QPushButton*>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    stop->click();
    EXPECT_FALSE(l.IsLoading());
    EXPECT_TRUE(l.ListingStatus().isEmpty());
    ASSERT_TRUE(allDeliveredFrom(tree.path()));
    EXPECT_EQ(l.count(), 0) << "nothing arrives after Stop";
}

TEST_F(ShellListSlowVolumeTest, RefreshReadsInTheBackgroundAndMerges)
{
    tree.createFile("keep.txt");
    tree.createFile("doomed.txt");
    TZavShellList& l = show(tree.path());
    ASSERT_TRUE(waitLoaded());
    l.SetSelectedFiles({"keep.txt"});
    int fills = 0;
    l.OnBeforeFullRefresh = [&](TZavShellList*) { ++fills; };

    tree.createFile("new.txt");
    ASSERT_TRUE(QFile::remove(tree("doomed.txt")));
    l.IncrementalRefresh();
    EXPECT_EQ(captions(), (QStringList{"doomed.txt", "keep.txt"})) << "merged only once read";
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions() == QStringList{"keep.txt", "new.txt"}; }, kTimeoutMs))
        << captions().join(",").toStdString();
    EXPECT_EQ(fills, 0);
    EXPECT_EQ(selectedCaptions(), QStringList{"keep.txt"});
    EXPECT_TRUE(l.ListingStatus().isEmpty()) << "a refresh in the background says nothing";
}

TEST_F(ShellListSlowVolumeTest, ItemsNamedWhileTheFolderIsReadAreSelectedOnceItIs)
{
    for (int i = 0; i < 200; ++i)
        tree.createFile(QStringLiteral("sub/f%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    TZavShellList& l = show(tree.path());
    ASSERT_TRUE(waitLoaded());
    l.SetSelectedFiles({"sub"});
    l.SetPath(tree("sub"));
    // Asked before the reading ends: what the reading remembered from
    // before must not win over these names.
    l.SelectWhenListed({"f150.txt", "f007.txt"});
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(selectedCaptions(), (QStringList{"f007.txt", "f150.txt"}));
}

TEST_F(ShellListSlowVolumeTest, NamesAreSelectedFromTheListingWithoutAskingTheVolume)
{
    tree.createFile("a.txt");
    tree.createFile("b.txt");
    tree.createFile("c.txt");
    TZavShellList& l = show(tree.path());
    l.SetAutomaticRefresh(false);
    // Asked for before the items are in, the names wait for them.
    l.SelectWhenListed({"c.txt", "b.txt"});
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(selectedCaptions(), (QStringList{"b.txt", "c.txt"}));

    // The volume is not asked again on this thread (its server may not
    // answer): an item is selected as listed, whatever the volume holds now.
    ASSERT_TRUE(QFile::remove(tree("a.txt")));
    l.SetSelectedFiles({"a.txt"});
    EXPECT_EQ(selectedCaptions(), QStringList{"a.txt"});
}

TEST_F(ShellListSlowVolumeTest, TheThumbnailViewMakesPicturesOnTheVolumesOwnThreads)
{
    // No worker pool here: a picture that arrives came from the volume's threads.
    list->WorkSink = nullptr;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(tree("photo.png")));
    TZavShellList& l = show(tree.path());
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(l.SlowVolumeNote(), "a slow volume: pictures by type only");
    l.SetThumbnails(true);
    EXPECT_EQ(l.SlowVolumeNote(), "a slow volume: thumbnails come as the server sends them");
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.count() == 1 && l.item(0)->imageIndex() >= 0; }, kTimeoutMs));
    const int cell = l.item(0)->imageIndex();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return l.ThumbnailImages()->pixmap(cell).toImage().pixelColor(48, 70) == QColor(Qt::blue); },
        kTimeoutMs));
}
