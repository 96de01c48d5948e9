// The shell list's commands: selection queries, deletes that remove only
// what went, opening by key, going up, new folders, rename in place, and
// type-ahead at 100,000 items. Documents go to a recording launcher and file
// work to a recording runner, so nothing is started or trashed for real.
#include "ChangeMarker.h"
#include "PostedDelivery.h"
#include "RecordingLauncher.h"
#include "ShellListFixture.h"

#include "controls/fileops/FileWorkHistory.h"
#include "framework/MessageDialog.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/DocumentLauncher.h"
#include "shell/ShellState.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace controls;
using namespace shell;

namespace {

using testenv::RecordingLauncher;

// Deletes what it is asked to, except the paths in `keep` (as a user who
// skips some of them would).
class DeletingRunner : public platform::FileOperationRunner {
public:
    QStringList keep;
    platform::FileOperationResult run(QWidget*, const platform::FileOperationRequest& request) override
    {
        platform::FileOperationResult result;
        for (const QString& source : request.sources)
            if (!keep.contains(source))
                std::remove(platform::encodeFileName(source).constData());
        return result;
    }
};

struct Operation {
    TZavShellOperations operations = 0;
    QStringList files;
    QString destination;
};

bool exists(const QString& path)
{
    struct stat facts {};
    return ::lstat(platform::encodeFileName(path).constData(), &facts) == 0;
}

// TempTree writes through QFile, whose names lose bytes that are no UTF-8.
void createRaw(const QString& path, const QByteArray& data = {})
{
    const int fd = ::open(platform::encodeFileName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

// Records the texts of the message boxes shown while it lives, answering OK.
class ShownMessages {
public:
    explicit ShownMessages(QStringList& texts)
        : m_previous(framework::setMessagePresenter([&texts](const framework::MessageRequest& request) {
              texts << request.text;
              return framework::mbOK;
          }))
    {
    }
    ~ShownMessages() { framework::setMessagePresenter(m_previous); }
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;

private:
    framework::MessagePresenter m_previous;
};

// The normal user permission faults are tested as (root ignores modes).
constexpr uid_t kNormalUser = 65534;

// Acts on files as `uid` on this thread while it lives (setfsuid: the
// kernel drops root's file capabilities with it); 0 changes nothing.
class FileSystemUser {
public:
    explicit FileSystemUser(uid_t uid) : m_active(uid != 0 && ::geteuid() == 0)
    {
        if (!m_active)
            return;
        ::setfsgid(uid);
        ::setfsuid(uid);
    }
    ~FileSystemUser()
    {
        if (!m_active)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FileSystemUser(const FileSystemUser&) = delete;
    FileSystemUser& operator=(const FileSystemUser&) = delete;

private:
    bool m_active;
};

}  // namespace

class ShellListCommandsTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        m_previousLauncher = platform::setDocumentLauncher(launcher);
        m_previousRunner = platform::setFileOperationRunner(runner);
    }
    void TearDown() override
    {
        platform::setFileOperationRunner(m_previousRunner);
        platform::setDocumentLauncher(m_previousLauncher);
        ShellListTest::TearDown();
    }
    void recordOperations()
    {
        list->OnOperation = [this](TZavBaseShellListView*, TZavShellOperations ops, const QStringList& files,
                                   const QString& destination) { operations.push_back({ops, files, destination}); };
    }
    void select(const QStringList& names)
    {
        list->clearSelection();
        std::vector<framework::RowRange> rows;
        for (const QString& name : names) {
            TZavShellListItem* it = itemNamed(name);
            EXPECT_TRUE(it) << name.toStdString();
            if (it)
                rows.push_back({it->index(), it->index()});
        }
        list->selectRanges(rows);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(list->currentView(), Qt::Key(key), modifiers);
    }

    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<DeletingRunner> runner = std::make_shared<DeletingRunner>();
    std::vector<Operation> operations;

private:
    std::shared_ptr<platform::DocumentLauncher> m_previousLauncher;
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
};

TEST_F(ShellListCommandsTest, SelectionQueriesKeepNamesWholeAndSizesInSixtyFourBits)
{
    const QString odd = platform::decodeFileName(QByteArray("caf\xE9 ?.txt"));
    createRaw(tree(odd), "abc");
    tree.createFile("small.txt", "12345");
    tree.createDir("Sub");
    // A sparse file beyond 4 GiB: a 32-bit sum would wrap.
    const QString big = tree.createFile("big.bin");
    ASSERT_EQ(::truncate(platform::encodeFileName(big).constData(), 5LL << 30), 0);
    list->SetShowParentFolder(true);
    TZavShellList& l = show(tree.path());

    select({" .. ", odd, "small.txt", "Sub", "big.bin"});
    EXPECT_EQ(l.SelectedSize(), 3 + 5 + (5LL << 30));
    const QStringList paths = l.SelectedPaths();
    EXPECT_EQ(paths.size(), 4);  // the parent-folder item is no object
    for (const QString& path : paths)
        EXPECT_TRUE(exists(path)) << path.toStdString();
    EXPECT_TRUE(paths.contains(tree(odd)));

    // A file removed behind the list's back (before the change is heard)
    // adds nothing, not -1.
    ASSERT_TRUE(QFile::remove(tree("small.txt")));
    EXPECT_EQ(l.SelectedSize(), 3 + (5LL << 30));
}

// A line break or a byte that is no UTF-8 is shown escaped, to the eye and
// to a screen reader; editing offers that text, and taking it back as it
// was renames nothing, while a changed text is taken as typed.
TEST_F(ShellListCommandsTest, OddNamesAreShownEscapedAndEditingKeepsTheirBytes)
{
    const QString lineBreak = platform::decodeFileName(QByteArray("new\nline.txt"));
    const QString latin1 = platform::decodeFileName(QByteArray("caf\xE9.txt"));
    createRaw(tree(lineBreak), "1");
    createRaw(tree(latin1), "2");
    TZavShellList& l = show(tree.path());
    auto shown = [&](const QString& name) {
        TZavShellListItem* it = itemNamed(name);
        return it ? l.model()->data(l.model()->index(it->index(), 0), Qt::DisplayRole).toString() : QString();
    };
    EXPECT_EQ(shown(lineBreak), QStringLiteral("new\\nline.txt"));
    EXPECT_EQ(shown(latin1), QStringLiteral("caf\\xE9.txt"));
    TZavShellListItem* it = itemNamed(latin1);
    ASSERT_TRUE(it);
    EXPECT_EQ(l.model()->data(l.model()->index(it->index(), 0), Qt::AccessibleTextRole).toString(),
              QStringLiteral("caf\\xE9.txt"));

    auto edit = [&](const QString& name, const QString* typed) {
        select({name});
        press(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_TRUE(editor && l.isEditing());
        if (!editor)
            return QString();
        const QString offered = editor->text();
        if (typed)
            editor->setText(*typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !l.isEditing(); }, kTimeoutMs));
        return offered;
    };
    EXPECT_EQ(edit(lineBreak, nullptr), QStringLiteral("new\\nline.txt"));
    EXPECT_EQ(edit(latin1, nullptr), QStringLiteral("caf\\xE9.txt"));
    EXPECT_TRUE(exists(tree(lineBreak))) << "taken back unchanged: not renamed";
    EXPECT_TRUE(exists(tree(latin1)));
    EXPECT_FALSE(QFile::exists(tree("new\\nline.txt")));

    const QString typed = QStringLiteral("new\\nline 2.txt");
    edit(lineBreak, &typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tree(typed)); }, kTimeoutMs))
        << "a changed text is taken as typed, the escape included";
    EXPECT_FALSE(exists(tree(lineBreak)));
}

TEST_F(ShellListCommandsTest, DeleteRemovesExactlyTheItemsWhoseObjectsWent)
{
    struct Case {
        const char* what;
        QStringList keep;  // names the delete leaves behind
    };
    const Case cases[] = {
        {"all go", {}},
        {"one skipped", {"b.txt"}},
        {"cancelled: nothing went", {"a.txt", "b.txt", "c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.txt", "b.txt", "c.txt", "other.txt"})
            tree.createFile(name);
        list->SetAutomaticRefresh(false);  // only the command may change the view
        show(tree.path());
        list->FullRefresh();
        recordOperations();
        operations.clear();
        runner->keep.clear();
        for (const QString& name : c.keep)
            runner->keep << tree(name);

        select({"a.txt", "b.txt", "c.txt"});
        press(Qt::Key_Delete);

        QStringList gone;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            if (!c.keep.contains(name))
                gone << tree(name);
        QSet<QString> expected{"other.txt"};
        for (const QString& name : c.keep)
            expected.insert(name);
        EXPECT_EQ(captionSet(), expected);
        if (gone.isEmpty()) {
            EXPECT_TRUE(operations.empty());
        } else {
            ASSERT_EQ(operations.size(), 1u);
            EXPECT_EQ(operations[0].operations, OperationBit(sopDelete) | OperationBit(sopRemove));
            EXPECT_EQ(QSet<QString>(operations[0].files.begin(), operations[0].files.end()),
                      QSet<QString>(gone.begin(), gone.end()));
        }
    }
}

TEST_F(ShellListCommandsTest, ReadOnlyListIgnoresDeleteCutAndPaste)
{
    tree.createFile("a.txt");
    TZavShellList& l = show(tree.path());
    l.SetReadOnly(true);
    recordOperations();
    select({"a.txt"});
    press(Qt::Key_Delete);
    press(Qt::Key_Delete, Qt::ShiftModifier);
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(exists(tree("a.txt")));
    EXPECT_FALSE(itemNamed("a.txt")->isCut());
    EXPECT_TRUE(operations.empty());
}

TEST_F(ShellListCommandsTest, EnterOpensFoldersAndLinksToFoldersAndHandsDocumentsToTheLauncher)
{
    tree.createDir("Sub");
    tree.createFile("Sub/inner.txt");
    tree.createDir("Elsewhere/Target");
    tree.createFile("Elsewhere/Target/t.txt");
    ASSERT_EQ(::symlink(platform::encodeFileName(tree("Elsewhere/Target")).constData(),
                        platform::encodeFileName(tree("to target")).constData()),
              0);
    const QString script = tree.createFile("run.sh", "#!/bin/sh\ntouch SHOULD-NOT-EXIST\n");
    ::chmod(platform::encodeFileName(script).constData(), 0755);
    tree.createFile("doc.txt");
    TZavShellList& l = show(tree.path());

    struct Case {
        QString name;
        QString enters;  // folder shown afterwards, or empty when the launcher opens it
    };
    const Case cases[] = {
        {"Sub", tree("Sub")},
        {"to target", tree("to target")},
        {"doc.txt", {}},
        {"run.sh", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        l.SetPath(tree.path());
        launcher->opened.clear();
        select({c.name});
        press(Qt::Key_Return);
        if (c.enters.isEmpty()) {
            EXPECT_EQ(launcher->opened, QList<QByteArray>{platform::encodeFileName(tree(c.name))});
            EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(tree.path()));
        } else {
            EXPECT_TRUE(launcher->opened.isEmpty());
            EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(c.enters));
        }
    }
    EXPECT_FALSE(exists(tree("SHOULD-NOT-EXIST")));
}

TEST_F(ShellListCommandsTest, OnASlowVolumeALinkOpensAsItsListingFoundIt)
{
    tree.createFile("share/doc");
    ASSERT_EQ(::symlink("doc", platform::encodeFileName(tree("share/link")).constData()), 0);
    qputenv("VANTREL_SLOW_VOLUMES", tree("share").toUtf8());
    struct Unset {
        ~Unset() { qunsetenv("VANTREL_SLOW_VOLUMES"); }
    } unset;
    TZavShellList& l = show(tree("share"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !l.IsLoading() && itemNamed("link"); }, kTimeoutMs));
    // The link now leads to a folder, which only the server knows: the
    // window's thread does not ask it, so the link opens as listed.
    ASSERT_TRUE(QFile::remove(tree("share/doc")));
    tree.createDir("share/doc");
    select({"link"});
    press(Qt::Key_Return);
    EXPECT_EQ(launcher->opened, QList<QByteArray>{platform::encodeFileName(tree("share/link"))});
    EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(tree("share")));
}

TEST_F(ShellListCommandsTest, BackspaceAndTheParentItemGoUpAndSelectTheFolderLeft)
{
    tree.createDir("Alpha/Inner");
    tree.createDir("Beta");
    list->SetShowParentFolder(true);
    TZavShellList& l = show(tree("Alpha"));

    press(Qt::Key_Backspace);
    EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(tree.path()));
    EXPECT_EQ(selectedCaptions(), QStringList{"Alpha"});

    l.SetPath(tree("Alpha"));
    select({" .. "});
    press(Qt::Key_Return);
    EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(tree.path()));
    EXPECT_EQ(selectedCaptions(), QStringList{"Alpha"});
}

TEST_F(ShellListCommandsTest, NewFolderTakesTheFirstFreeNameAndOpensItForEditing)
{
    tree.createDir(NewFolderText);
    tree.createDir(NewFolderText + " (1)");
    TZavShellList& l = show(tree.path());
    ASSERT_TRUE(l.CreateNewFolder(QString(), true));
    const QString made = NewFolderText + " (2)";
    EXPECT_TRUE(QFileInfo(tree(made)).isDir());
    EXPECT_TRUE(l.isEditing());
    EXPECT_EQ(selectedCaptions(), QStringList{made});

    // A given name is used as it is, without the search.
    EXPECT_TRUE(l.CreateNewFolder("Given", false));
    EXPECT_TRUE(QFileInfo(tree("Given")).isDir());
    // Outside the file system there is nowhere to make it.
    l.SetSpecialFolder(SF_DRIVES);
    EXPECT_FALSE(l.CreateNewFolder("x", false));
}

TEST_F(ShellListCommandsTest, RenameInPlaceGoesThroughTheBrowserAndRefusalsKeepTheOldCaption)
{
    tree.createFile("old.txt", "data");
    tree.createFile("taken.txt");
    TZavShellList& l = show(tree.path());
    recordOperations();
    QStringList told;
    const ShownMessages messages(told);

    auto editTo = [&](const QString& caption, const QString& text) {
        select({caption});
        press(Qt::Key_F2);
        // The editor of an earlier edit may still wait to be deleted.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_TRUE(editor && l.isEditing());
        if (!editor)
            return;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // A refused name stays in the editor until Escape.
        if (QTest::qWaitFor([&] { return !told.isEmpty() || !l.isEditing(); }, kTimeoutMs) && l.isEditing())
            QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !l.isEditing(); }, kTimeoutMs));
    };

    // A name in use is refused: the caption and the file stay.
    editTo("old.txt", "taken.txt");
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(itemNamed("old.txt"));
    EXPECT_TRUE(exists(tree("old.txt")));
    EXPECT_TRUE(operations.empty());
    told.clear();

    const QString odd = platform::decodeFileName(QByteArray("n\xFF\xFE w?.txt"));
    editTo("old.txt", odd);
    EXPECT_TRUE(itemNamed(odd));
    EXPECT_FALSE(itemNamed("old.txt"));
    EXPECT_TRUE(exists(tree(odd)));
    EXPECT_FALSE(exists(tree("old.txt")));
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].operations, OperationBit(sopRename));
    EXPECT_EQ(operations[0].files, QStringList{tree("old.txt")});
    EXPECT_EQ(operations[0].destination, tree(odd));
}

// A name the folder cannot take is explained, naming it and the reason,
// while the editor stays open on what was typed and the file stays as it
// was; Escape then keeps the old name.
TEST_F(ShellListCommandsTest, ARefusedNameIsExplainedAndStaysInTheEditor)
{
    tree.createFile("old.txt", "data");
    tree.createFile("taken.txt");
    TZavShellList& l = show(tree.path());
    recordOperations();
    QStringList told;
    const ShownMessages messages(told);
    const QString longName(150, QChar(0xE9));  // 300 bytes in UTF-8

    struct Case {
        QString name;
        QString message;
        bool asNormalUser = false;  // in a folder that user may not write
    };
    const Case cases[] = {
        {"taken.txt", "A file named \"taken.txt\" already exists in this folder."},
        {"", "A name cannot be empty."},
        {"a/b", "A name cannot contain \"/\"."},
        {"..", "\"..\" cannot be used as a name."},
        {longName, "The name is too long (300 bytes; at most 255)."},
        {"new.txt", "\"old.txt\" cannot be renamed to \"new.txt\": Permission denied.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.asNormalUser && ::geteuid() != 0)
            continue;  // the folder is the user's own: the rename would work
        told.clear();
        select({"old.txt"});
        press(Qt::Key_F2);
        // The editor of an earlier edit may still wait to be deleted.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && l.isEditing());
        editor->setText(c.name);
        {
            const FileSystemUser user(c.asNormalUser ? kNormalUser : 0);
            QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty() || !l.isEditing(); }, kTimeoutMs));
        }
        EXPECT_EQ(told, QStringList{c.message});
        ASSERT_TRUE(l.isEditing());
        ASSERT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), c.name);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !l.isEditing(); }, kTimeoutMs));
        EXPECT_TRUE(itemNamed("old.txt"));
    }
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"old.txt", "taken.txt"}));
    QFile old(tree("old.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("data"));
    EXPECT_TRUE(operations.empty());
}

// Typing to find an item never renames it: a slow click on one of several
// selected items opens no editor, and an editor that took the typing is
// dropped by a click elsewhere, leaving the name on disk. Nor does a double
// click that opens an item.
TEST_F(ShellListCommandsTest, TypingThenClickingAwayLeavesTheNameAlone)
{
    tree.createDir("Drawings");
    tree.createFile("Notes.txt");
    tree.createFile("Parts list.csv");
    TZavShellList& l = show(tree.path());
    recordOperations();
    QAbstractItemView* view = l.currentView();
    view->setFocus();
    const auto click = [&](const QString& name) {
        TZavShellListItem* it = itemNamed(name);
        ASSERT_TRUE(it);
        const QRect rect = view->visualRect(l.model()->index(it->index(), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };

    l.makeCurrent(itemNamed("Drawings"));
    l.selectRanges({{itemNamed("Notes.txt")->index(), itemNamed("Notes.txt")->index()}}, false);
    click("Drawings");
    // An editor would open from a timer of the double-click interval.
    ASSERT_TRUE(testenv::deliverTimers(QApplication::doubleClickInterval()));
    EXPECT_FALSE(l.isEditing());
    EXPECT_EQ(selectedCaptions(), QStringList{"Drawings"});

    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && l.isEditing());
    QTest::keyClicks(editor, "parnorder");
    click("Notes.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !l.isEditing(); }, kTimeoutMs));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo(tree("Drawings")).isDir());
    EXPECT_FALSE(exists(tree("parnorder")));
    EXPECT_TRUE(itemNamed("Drawings"));
    EXPECT_EQ(selectedCaptions(), QStringList{"Notes.txt"});
    EXPECT_TRUE(operations.empty());

    // A double click on the item selected alone opens it, and no editor
    // follows (the list takes the double click before its view does).
    // Through the window, whose double click comes after a press and a
    // release, as from a real mouse.
    const QRect rect = view->visualRect(l.model()->index(itemNamed("Notes.txt")->index(), 0));
    QWindow* window = l.window()->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                       window->mapFromGlobal(view->viewport()->mapToGlobal(rect.center())));
    EXPECT_EQ(launcher->opened, QList<QByteArray>{platform::encodeFileName(tree("Notes.txt"))});
    ASSERT_TRUE(testenv::deliverTimers(QApplication::doubleClickInterval()));
    EXPECT_FALSE(l.isEditing());
}

TEST_F(ShellListCommandsTest, TypingALetterAgainStepsThroughItsItems)
{
    for (const char* name : {"gamma 2", "Gamma 1", "beta", "gamma 10"})
        tree.createFile(name);
    tree.createDir("Gnome folder");
    show(tree.path());
    list->currentView()->setFocus();
    // Folders come first on screen; then the files in natural order.
    const QStringList expected{"Gnome folder", "Gamma 1", "gamma 2", "gamma 10", "Gnome folder"};
    for (const QString& caption : expected) {
        QTest::keyClicks(list->currentView(), "g");
        EXPECT_EQ(selectedCaptions(), QStringList{caption});
    }
}

TEST_F(ShellListCommandsTest, TypeAheadAnswersEachKeyQuicklyAtOneHundredThousandItems)
{
    constexpr int kItems = 100000;
    const QByteArray folder = platform::encodeFileName(tree.path()) + '/';
    const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
    for (int i = 0; i < kItems; ++i) {
        const QByteArray name = folder + words[i % 5] + ' ' + QByteArray::number(i / 5) + ".txt";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    TZavShellList& l = show(tree.path());
    ASSERT_EQ(l.count(), kItems);
    l.currentView()->setFocus();
    // The caption index is built while the loop is idle, before anyone types.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr qint64 kBoundNs = 100'000'000;
#else
    constexpr qint64 kBoundNs = 5'000'000;
#endif
    std::vector<qint64> perKey;
    for (const char key : QByteArray("delta 1234")) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(l.currentView(), key);
        perKey.push_back(clock.nsecsElapsed());
    }
    EXPECT_EQ(selectedCaptions(), QStringList{"delta 1234.txt"});
    std::sort(perKey.begin(), perKey.end());
    const qint64 median = perKey[perKey.size() / 2];
    // The typical key holds the bound; a single key may lose its core to
    // another process on a shared machine, so the slowest gets some room.
    EXPECT_LT(median, kBoundNs);
    EXPECT_LT(perKey.back(), 4 * kBoundNs);
    std::printf("type-ahead at %d items: median key %.3f ms, slowest %.3f ms\n", kItems, double(median) / 1e6,
                double(perKey.back()) / 1e6);
}

TEST_F(ShellListCommandsTest, ItemMenuDeleteRemovesOnlyWhatWent)
{
    for (const char* name : {"a.txt", "b.txt"})
        tree.createFile(name);
    list->SetAutomaticRefresh(false);
    TZavShellList& l = show(tree.path());
    recordOperations();
    runner->keep << tree("b.txt");
    select({"a.txt", "b.txt"});

    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            offered << action->objectName();
            if (action->objectName() == "delete")
                action->trigger();
        }
        menu->close();
    });
    QString verb;
    l.ShowItemContextMenu(l.mapToGlobal(QPoint(10, 10)), verb);

    EXPECT_TRUE(offered.contains("delete"));
    EXPECT_EQ(verb, "delete");
    EXPECT_EQ(captionSet(), QSet<QString>{"b.txt"});
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].files, QStringList{tree("a.txt")});
}

TEST_F(ShellListCommandsTest, ItemMenuOpenEntersAFolder)
{
    tree.createFile("Sub/inner.txt");
    TZavShellList& l = show(tree.path());
    select({"Sub"});
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->objectName() == "open") {
                action->trigger();
                break;
            }
        menu->close();
    });
    QString verb;
    l.ShowItemContextMenu(l.mapToGlobal(QPoint(10, 10)), verb);
    EXPECT_EQ(verb, "open");
    EXPECT_EQ(l.Path(), tree("Sub") + "/");
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemNamed("inner.txt") != nullptr; }, kTimeoutMs));
}

TEST_F(ShellListCommandsTest, DoubleClickOpensTheSelectedItemUnlessTheApplicationHandlesIt)
{
    tree.createDir("Sub");
    tree.createFile("doc.txt");
    TZavShellList& l = show(tree.path());
    auto doubleClick = [&](const QString& caption) {
        select({caption});
        const QRect rect = l.itemRect(itemNamed(caption));
        ASSERT_FALSE(rect.isEmpty());
        QWidget* viewport = l.currentView()->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&l, rect.center()));
    };

    doubleClick("doc.txt");
    EXPECT_EQ(launcher->opened, QList<QByteArray>{platform::encodeFileName(tree("doc.txt"))});

    int handled = 0;
    l.OnDblClick = [&](TZavShellList*) { ++handled; };
    doubleClick("Sub");
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(tree.path()));

    l.OnDblClick = nullptr;
    doubleClick("Sub");
    EXPECT_EQ(QDir::cleanPath(l.Path()), QDir::cleanPath(tree("Sub")));
}

TEST_F(ShellListCommandsTest, ChangesHeardDuringARenameWaitForTheEdit)
{
    tree.createFile("old.txt");
    TZavShellList& l = show(tree.path());
    l.SetViewStyle(framework::ViewStyle::Icon);
    select({"old.txt"});
    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && l.isEditing());
    editor->setText("new.txt");

    // Another program adds a file meanwhile: merging it now would close the
    // editor and lose the new name.
    testenv::ChangeMarker marker;
    tree.createFile("other.txt");
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.UpdatePending(); }, kTimeoutMs));
    // Every report of the new file has come, and the update timer they
    // started has fired.
    ASSERT_TRUE(marker.flush());
    ASSERT_TRUE(testenv::deliverTimers(TZavShellList::kUpdateDelayMs));
    EXPECT_FALSE(itemNamed("other.txt"));
    ASSERT_TRUE(l.isEditing());

    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemNamed("new.txt") && itemNamed("other.txt"); }, kTimeoutMs));
    EXPECT_TRUE(exists(tree("new.txt")));
}

TEST_F(ShellListCommandsTest, TheApplicationMaySeeAndTakeOverTheItemMenuAndPlacesTheShellsEntries)
{
    tree.createFile("a.txt");
    TZavShellList& l = show(tree.path());
    select({"a.txt"});
    QMenu appMenu;
    appMenu.addAction("Mine");
    l.PopupMenu = &appMenu;
    // The entries of the next menu, in order; the menu is closed unchosen.
    QStringList offered;
    bool shown = false;
    auto answerNextMenu = [&] {
        offered.clear();
        shown = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    offered << (action->objectName().isEmpty() ? action->text() : action->objectName());
            menu->close();
        });
    };
    const QPoint screen = l.mapToGlobal(QPoint(30, 40));
    QPoint asked;
    bool takeOver = true;
    l.OnContextPopup = [&](QObject* sender, const QPoint& client, bool& handled) {
        EXPECT_EQ(sender, &l);
        asked = client;
        handled = takeOver;
    };

    answerNextMenu();
    QString verb = "stale";
    l.ShowItemContextMenu(screen, verb);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, QPoint(30, 40));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(verb.isEmpty());

    // Not handled: the shell's menu shows, after the application's items
    // by default and before them with the option.
    takeOver = false;
    answerNextMenu();
    l.ShowItemContextMenu(screen, verb);
    ASSERT_TRUE(shown);
    ASSERT_GT(offered.size(), 1);
    EXPECT_EQ(offered.first(), "Mine");
    l.SetOption(kShowContextMenuOnTop, true);
    answerNextMenu();
    l.ShowItemContextMenu(screen, verb);
    ASSERT_TRUE(shown);
    EXPECT_NE(offered.first(), "Mine");
    EXPECT_EQ(offered.last(), "Mine");
}

TEST_F(ShellListCommandsTest, MovingTheMouseOntoAndOffTheListIsReported)
{
    tree.createFile("a.txt");
    QWidget window;
    window.resize(500, 400);
    list->setParent(&window);
    // The fixture owns the list: it must not go with the window.
    struct GiveBack {
        TZavShellList* l;
        ~GiveBack() { l->setParent(nullptr); }
    } giveBack{list.get()};
    list->setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TZavShellList& l = show(tree.path());
    QStringList heard;
    l.OnMouseEnter = [&](QObject* sender) { heard << (sender == &l ? "enter" : "enter from elsewhere"); };
    l.OnMouseLeave = [&](QObject* sender) { heard << (sender == &l ? "leave" : "leave from elsewhere"); };

    QTest::mouseMove(&window, QPoint(20, 20));
    QTest::mouseMove(&window, QPoint(200, 150));  // onto an item view inside the list
    QTest::mouseMove(&window, QPoint(210, 160));  // within it: nothing new
    QTest::mouseMove(&window, QPoint(450, 350));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 2000));
    EXPECT_EQ(heard, (QStringList{"enter", "leave"}));
}

// The item menu keeps the application's entries and adds the window's undo
// and redo, which work from there.
TEST_F(ShellListCommandsTest, ItemMenuOffersTheWindowsUndo)
{
    platform::setFileOperationRunner(nullptr);  // the silent door, which records
    tree.createFile("a.txt", "a");
    tree.createFile("b.txt", "b");
    tree.createDir("Sub");
    TZavShellList& l = show(tree.path());
    auto* history = new FileWorkHistory(&l);
    QMenu appMenu;
    appMenu.addAction(QStringLiteral("Application entry"));
    l.PopupMenu = &appMenu;
    platform::FileOperationRequest move;
    move.kind = platform::FileOperationKind::Move;
    move.sources = {tree("a.txt")};
    move.destination = tree("Sub");
    platform::runFileOperation(&l, move);
    ASSERT_TRUE(QFile::exists(tree("Sub/a.txt")));
    l.IncrementalRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed("b.txt"); }));
    select({"b.txt"});

    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            offered << action->text();
        if (menu->actions().contains(history->undoAction()))
            history->undoAction()->trigger();
        menu->close();
    });
    QString verb;
    l.ShowItemContextMenu(l.mapToGlobal(QPoint(10, 10)), verb);

    EXPECT_TRUE(offered.contains("Application entry"));
    EXPECT_TRUE(offered.contains("Undo Move of 1 item")) << qPrintable(offered.join(", "));
    EXPECT_TRUE(offered.contains("Redo"));
    EXPECT_TRUE(QFile::exists(tree("a.txt")));
    EXPECT_FALSE(QFile::exists(tree("Sub/a.txt")));
    EXPECT_EQ(history->redoAction()->text(), "Redo Move of 1 item");
}

// An in-place rename of a folder goes into the window's history (its
// contents read off the user-interface thread), and undo gives the folder
// its old name back with what it holds.
TEST_F(ShellListCommandsTest, InPlaceRenameCanBeUndone)
{
    platform::setFileOperationRunner(nullptr);
    tree.createDir("Drawings");
    tree.createFile("Drawings/plan.txt", "plan");
    TZavShellList& l = show(tree.path());
    auto* history = new FileWorkHistory(&l);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemNamed("Drawings"); }));
    select({"Drawings"});
    l.currentView()->setFocus();
    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && l.isEditing());
    editor->setText("Plans");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(tree("Plans")).isDir(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->undoAction()->text() == QStringLiteral("Undo Rename of 1 item"); }))
        << qPrintable(history->undoAction()->text());

    QSignalSpy tookBack(history, &FileWorkHistory::finished);
    ASSERT_TRUE(history->undo());
    ASSERT_TRUE(tookBack.count() == 1 || tookBack.wait(10000));
    EXPECT_TRUE(tookBack.first().first().toBool());
    QFile plan(tree("Drawings/plan.txt"));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    EXPECT_EQ(plan.readAll(), "plan");
    EXPECT_FALSE(exists(tree("Plans")));
}
