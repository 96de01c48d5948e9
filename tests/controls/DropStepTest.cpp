// The drop step the shell list and the shell tree share, through both
// controls with the real file-operation runner: drops with nothing to do,
// folders that would land in themselves, and a refusal mixed with a name
// that goes ahead. Nothing may be lost, and a refusal must be said.
#include "ShellListFixture.h"

#include "controls/tree/ShellTree.h"
#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationRunner.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>

using namespace controls;
using namespace shell;

namespace {

// One report passed to a control's OnOperation: its operation bits and the files it covers. The
// tests expect none for refused drops, and exactly the names that went ahead otherwise.
struct Operation {
    TZavShellOperations operations = 0;
    QStringList files;
};

// Every path below a folder, relative to it, with file contents.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    const QDir base(folder);
    // The lambda is held in a std::function so that it can call itself for each subfolder. Hidden
    // entries are included, so a stray hidden file also changes the snapshot.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        const QDir dir(path);
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QString entry = base.relativeFilePath(info.filePath());
            if (info.isDir()) {
                // Folders end in "/" and files carry "=contents", so a file that is lost, added,
                // moved or rewritten all change the result.
                entries << entry + "/";
                walk(info.filePath());
            } else {
                QFile file(info.filePath());
                file.open(QIODevice::ReadOnly);
                entries << entry + "=" + QString::fromUtf8(file.readAll());
            }
        }
    };
    walk(folder);
    // Sorting makes the snapshot independent of the order the directory listing returns entries
    // in.
    entries.sort();
    return entries;
}

}  // namespace

class DropStepTest : public ShellListTest {
protected:
    enum Control { ThroughList, ThroughTree };

    void SetUp() override
    {
        ShellListTest::SetUp();
        // The runner installed before the test is kept here and put back in TearDown. Both
        // controls then drop through whatever runner the platform uses when none is set.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
        // Error messages are collected in `errors` instead of being shown, so each test can count
        // them and check their wording.
        m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { errors << text; });
    }
    void TearDown() override
    {
        // TearDown undoes SetUp in reverse order. The tree is destroyed first, while the test's
        // presenter and runner are still installed.
        shellTree.reset();
        framework::setErrorPresenter(m_previousPresenter);
        platform::setFileOperationRunner(m_previousRunner);
        ShellListTest::TearDown();
    }

    // Drops `paths` onto the folder `onto` (relative to `root`) the way a
    // user does in each control: in the list onto the folder's item in its
    // parent's listing, in the tree onto the folder's node.
    Qt::DropAction drop(Control control, const QString& root, const QStringList& paths, const QString& onto,
                        TZavCopyMode mode)
    {
        QMimeData data;
        data.setData("text/uri-list", TShellBrowser::GetDropFiles(paths));
        const QString destination = root + "/" + onto;
        const QString name = QFileInfo(destination).fileName();
        if (control == ThroughList) {
            // The list shows the destination's parent folder, so the target is an item in that
            // listing. For example, onto "proj/sub" shows root/proj and drops on its item "sub".
            TZavShellList& shown = show(QFileInfo(destination).path());
            shown.SetCopyMode(mode);
            shown.OnOperation = [this](TZavBaseShellListView*, TZavShellOperations ops, const QStringList& files,
                                       const QString&) { operations.push_back({ops, files}); };
            TZavShellListItem* item = itemNamed(name);
            // EXPECT rather than ASSERT, because this helper returns a value. A missing item is
            // reported as a failure and yields IgnoreAction.
            EXPECT_TRUE(item) << name.toStdString();
            // The tests expect the returned action to follow the copy mode set above. For example,
            // a cmCopy drop that does something returns CopyAction, although MoveAction is
            // proposed here.
            return item ? shown.DropMimeData(data, item, Qt::MoveAction) : Qt::IgnoreAction;
        }
        shellTree = std::make_unique<TZavShellTree>();
        // Work items the tree hands to its sink are dropped.
        shellTree->WorkSink = [](work::WorkItemPtr) {};
        shellTree->CopyMode = mode;
        shellTree->OnOperation = [this](TZavShellTree*, TZavShellOperations ops, const QStringList& files,
                                        const QString&) { operations.push_back({ops, files}); };
        shellTree->SetRootedAtFileSystemFolder(root);
        TZavShellTreeNode* node = shellTree->RootNode();
        // Walks down one node per path part, expanding each level first so its children exist.
        // "proj/sub/deep" takes three steps. A part with no matching child leaves node null for
        // the rest of the walk.
        for (const QString& part : onto.split('/')) {
            shellTree->ExpandNode(node, false);
            TZavShellTreeNode* child = nullptr;
            for (int i = 0; node && i < node->count(); ++i)
                if (node->Child(i)->text() == part)
                    child = node->Child(i);
            node = child;
        }
        EXPECT_TRUE(node) << onto.toStdString();
        return node ? shellTree->DropMimeData(data, node, Qt::MoveAction) : Qt::IgnoreAction;
    }

    std::unique_ptr<TZavShellTree> shellTree;
    std::vector<Operation> operations;
    QStringList errors;

private:
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
    framework::ErrorPresenter m_previousPresenter;
};

TEST_F(DropStepTest, DropsIntoThemselvesAreRefusedAndLoseNothingInListAndTree)
{
    struct Case {
        const char* what;
        QStringList dragged;  // relative to the case's folder
        QString onto;
        TZavCopyMode mode;
        bool refusalShown;
    };
    const Case cases[] = {
        {"a folder onto itself (move)", {"proj"}, "proj", cmMove, false},
        {"a folder onto itself (copy)", {"proj"}, "proj", cmCopy, false},
        {"a folder onto its own subfolder (move)", {"proj"}, "proj/sub", cmMove, true},
        {"a folder onto its own subfolder (copy)", {"proj"}, "proj/sub", cmCopy, true},
        {"a folder onto a folder deep below it (copy)", {"proj"}, "proj/sub/deep", cmCopy, true},
        {"a file onto its own folder as a move", {"proj/file.txt"}, "proj", cmMove, false},
    };
    // Each case gets its own folder (case0, case1, ...) in both passes, so an earlier drop cannot
    // change a later case's files.
    int n = 0;
    for (const Control control : {ThroughList, ThroughTree}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(control == ThroughList ? "list: " : "tree: ") + c.what);
            const QString root = tree(QString("case%1").arg(n++));
            // createFile takes paths relative to the temp tree. The tree's prefix and the slash
            // are cut from the absolute root, turning for example <tree>/case3 into "case3".
            tree.createFile(root.mid(tree.path().size() + 1) + "/proj/file.txt", "body");
            tree.createFile(root.mid(tree.path().size() + 1) + "/proj/sub/deep/kept.txt", "kept");
            const QStringList before = snapshot(root);
            QStringList paths;
            for (const QString& relative : c.dragged)
                paths << root + "/" + relative;
            operations.clear();
            errors.clear();

            // Every case must do nothing: IgnoreAction, identical files and no operation reported.
            // Only drops into a folder below the dragged one also show the one refusal naming
            // "proj". A folder onto itself, or a file moved onto its own folder, stays silent.
            EXPECT_EQ(drop(control, root, paths, c.onto, c.mode), Qt::IgnoreAction);
            EXPECT_EQ(snapshot(root), before);
            EXPECT_TRUE(operations.empty());
            if (c.refusalShown) {
                ASSERT_EQ(errors.size(), 1);
                EXPECT_TRUE(errors[0].contains("\"proj\"")) << errors[0].toStdString();
                EXPECT_TRUE(errors[0].contains("own subfolder")) << errors[0].toStdString();
            } else {
                EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
            }
        }
    }
}

TEST_F(DropStepTest, ARefusedFolderLetsTheOtherNamesGoAheadInListAndTree)
{
    int n = 0;
    for (const Control control : {ThroughList, ThroughTree}) {
        SCOPED_TRACE(control == ThroughList ? "list" : "tree");
        const QString root = tree(QString("mixed%1").arg(n++));
        const QString relative = root.mid(tree.path().size() + 1);
        tree.createFile(relative + "/proj/sub/kept.txt", "kept");
        tree.createFile(relative + "/loose.txt", "loose");
        operations.clear();
        errors.clear();

        // proj cannot go into its own subfolder, but loose.txt can. The drop still returns
        // MoveAction, with one refusal shown and one operation that covers loose.txt alone.
        EXPECT_EQ(drop(control, root, {root + "/proj", root + "/loose.txt"}, "proj/sub", cmMove), Qt::MoveAction);
        EXPECT_EQ(snapshot(root), (QStringList{"proj/", "proj/sub/", "proj/sub/kept.txt=kept", "proj/sub/loose.txt=loose"}));
        EXPECT_EQ(errors.size(), 1);
        ASSERT_EQ(operations.size(), 1u);
        EXPECT_EQ(operations[0].operations, OperationBit(sopMove) | OperationBit(sopDrop));
        EXPECT_EQ(operations[0].files, QStringList{root + "/loose.txt"});
    }
}

TEST_F(DropStepTest, ACopyOntoItsOwnFolderMakesACopyBesideIt)
{
    // The contrast to the move above: a copy has something to do.
    tree.createFile("proj/file.txt", "body");
    for (const Control control : {ThroughList, ThroughTree}) {
        SCOPED_TRACE(control == ThroughList ? "list" : "tree");
        // The copy from the previous pass is removed, so each control starts from file.txt alone
        // and again produces "file (2).txt" rather than a third name.
        QFile::remove(tree("proj/file (2).txt"));
        operations.clear();
        EXPECT_EQ(drop(control, tree.path(), {tree("proj/file.txt")}, "proj", cmCopy), Qt::CopyAction);
        EXPECT_EQ(snapshot(tree("proj")), (QStringList{"file (2).txt=body", "file.txt=body"}));
        EXPECT_EQ(operations.size(), 1u);
    }
}
