// The Properties window: sizes counted in the background, the facts of one
// object, permission changes, renaming, and the verb that opens it from a
// panel's list.
#include "WorkspaceFixture.h"

#include "app/PropertiesWindow.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellWindows.h"
#include "VolumeDelivery.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <sys/stat.h>

using namespace app;
using namespace workspacetest;

namespace {

// Adds to the workspace fixture a way to get a Properties window whose counting has finished, and
// a way to read a file's permission bits straight from the file system.
class PropertiesWindowTest : public WorkspaceTest {
protected:
    // Delete-on-close is turned off because the unique_ptr owns the window, and a window Qt
    // deleted on close would then be deleted a second time. The wait lasts up to ten seconds for
    // counting to end and for Size to lose its trailing ellipsis. A timeout is recorded as a
    // failure, but the window is still returned.
    std::unique_ptr<PropertiesWindow> windowFor(const QStringList& paths)
    {
        auto window = std::make_unique<PropertiesWindow>(paths);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Done once the last count has reached the labels ("…" is gone).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->CountingDone() && !window->Value("Size").endsWith(QStringLiteral("…")); }, 10000));
        return window;
    }
    // Only the nine permission bits are kept (mask 0777), so a regular file's 0100644 reads as
    // 0644. A failed stat gives mode_t(-1), which equals no expected mode, so the waits on it just
    // time out.
    static mode_t modeOf(const QString& path)
    {
        struct stat st {};
        return ::stat(platform::encodeFileName(path).constData(), &st) == 0 ? st.st_mode & 0777 : mode_t(-1);
    }
};

}  // namespace

// The box tree holds 10 + 20 + 30 = 60 bytes in three files below two folders (sub and
// sub/deeper). Adding loose.txt gives 65 bytes, four files, and box itself as a third folder.
// loose.txt and other/far.txt lie in different folders, so Location reads "(several folders)" and
// the size is 5 + 7 = 12.
TEST_F(PropertiesWindowTest, SizesAndCountsOfFoldersAndSelections)
{
    tree.createFile("box/a.txt", QByteArray(10, 'a'));
    tree.createFile("box/sub/b.txt", QByteArray(20, 'b'));
    tree.createFile("box/sub/deeper/c.bin", QByteArray(30, 'c'));
    tree.createFile("loose.txt", QByteArray(5, 'l'));
    tree.createFile("other/far.txt", QByteArray(7, 'f'));
    const struct {
        QStringList paths;
        QString size;
        QString contains;
        QString location;
    } cases[] = {
        {{tree("box")}, "60 bytes", "3 files, 2 folders", tree.path()},
        {{tree("loose.txt")}, "5 bytes", "—", tree.path()},
        {{tree("box"), tree("loose.txt")}, "65 bytes", "4 files, 3 folders", tree.path()},
        {{tree("loose.txt"), tree("other/far.txt")}, "12 bytes", "2 files, 0 folders", "(several folders)"},
    };
    for (const auto& c : cases) {
        const auto window = windowFor(c.paths);
        const std::string which = c.paths.join(", ").toStdString();
        // Only the end of Size is compared, the bracketed byte count, since the text before it is
        // not fixed by these cases.
        EXPECT_TRUE(window->Value("Size").endsWith("(" + c.size + ")")) << which << ": " << window->Value("Size").toStdString();
        EXPECT_EQ(window->Value("Contains"), c.contains) << which;
        EXPECT_EQ(window->Value("Location"), c.location) << which;
        // The Items row is checked only for selections of more than one path.
        if (c.paths.size() > 1) {
            EXPECT_EQ(window->Value("Items"), QString::number(c.paths.size()));
        }
    }
}

// The boxes are indexed by row, then column: row 0 is owner and row 2 is others; column 1 is write
// and column 2 is execute. The file starts at 0644, so owner-write is checked and others-write is
// not.
TEST_F(PropertiesWindowTest, PermissionBoxesChangeTheModeAndTheNameRenamesWithTheRenameMessages)
{
    const QString path = tree.createFile("box/plan.txt", "p");
    ::chmod(platform::encodeFileName(path).constData(), 0644);
    const auto window = windowFor({path});
    EXPECT_TRUE(window->Value("Type").contains("text/plain")) << window->Value("Type").toStdString();
    EXPECT_FALSE(window->Value("Modified").isEmpty());
    QCheckBox* othersWrite = window->PermissionBox(2, 1);
    QCheckBox* ownerExecute = window->PermissionBox(0, 2);
    ASSERT_TRUE(othersWrite->isEnabled());
    EXPECT_TRUE(window->PermissionBox(0, 1)->isChecked());
    EXPECT_FALSE(othersWrite->isChecked());
    othersWrite->click();
    // 0644 plus others-write (0002) is 0646.
    EXPECT_TRUE(QTest::qWaitFor([&] { return modeOf(path) == 0646; }, 10000)) << std::oct << modeOf(path);
    // The window reads the mode back before the next box: the change and
    // then the reading run on the volume's threads, each handing back to
    // this one.
    ASSERT_TRUE(allDeliveredFrom(QStringLiteral("/")));
    ASSERT_TRUE(allDeliveredFrom(QStringLiteral("/")));
    ownerExecute->click();
    // 0646 plus owner-execute (0100) gives 0746, so the first change is still in place after the
    // second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return modeOf(path) == 0746; }, 10000)) << std::oct << modeOf(path);

    // A name that cannot be one is refused with the rename's own words.
    ASSERT_TRUE(window->NameEdit()->isEnabled());
    window->NameEdit()->setText("a/b");
    // The refused name leaves the file where it was, and exactly one refusal reaches the fixture's
    // errors list.
    EXPECT_FALSE(window->ApplyName());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("cannot contain \"/\"")) << errors.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    // A name with a space is accepted, and the file is renamed within its folder, box.
    window->NameEdit()->setText("final plan.txt");
    EXPECT_TRUE(window->ApplyName());
    EXPECT_TRUE(QFileInfo::exists(tree("box/final plan.txt")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PropertiesWindowTest, AltEnterInAPanelOpensTheWindowOfTheSelection)
{
    // The guard resets the shell windows to nullptr on every way out of the test, a failed ASSERT
    // included.
    installShellWindows();
    struct Uninstall {
        ~Uninstall() { platform::setShellWindows(nullptr); }
    } uninstall;
    TForm3& f = open();
    TFDFrame* frame = TForm3::FrameOf(f.Panels->value(0));
    ASSERT_TRUE(frame);
    select(*frame->ShellList, {"Drawings"});
    // Alt+Return on the list's current view is the verb. The window it opens is not returned, so
    // it is looked up among the top-level widgets.
    QTest::keyClick(frame->ShellList->currentView(), Qt::Key_Return, Qt::AltModifier);
    PropertiesWindow* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<PropertiesWindow*>(top); found && found->isVisible())
                window = found;
        // Like windowFor, this waits until counting has ended and the ellipsis is gone before any
        // value is read.
        return window && window->CountingDone() && !window->Value("Size").endsWith(QStringLiteral("…"));
    }, 10000));
    EXPECT_EQ(window->windowTitle(), "Drawings Properties");
    // The count uses the singular for one file and one folder.
    EXPECT_EQ(window->Value("Contains"), "1 file, 1 folder");
    // Closing leaves no visible Properties window for a later test's search of the top-level
    // widgets.
    window->close();
}
