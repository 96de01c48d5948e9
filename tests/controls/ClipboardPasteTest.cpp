// Pastes of what another file manager put on the clipboard: the cut or copy
// intent honoured, files of other machines left out with a message; and
// Ctrl+C on objects that are no plain file.
#include "ShellListFixture.h"
#include "../platform/FileOperationTestSupport.h"

#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// Errors go to `shown` instead of a dialog. Each test restores the presenter, the runner and an
// empty clipboard.
class ClipboardPasteTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        // The program's own runner: the engine on its thread, asking nothing.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
        // Every message is appended to `shown` in the order it was presented.
        m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { shown << text; });
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        framework::setErrorPresenter(m_previousPresenter);
        platform::setFileOperationRunner(m_previousRunner);
        ShellListTest::TearDown();
    }
    // The percent-encoded file URI as bytes, as it appears in the clipboard lists.
    static QByteArray uriOf(const QString& path) { return QUrl::fromLocalFile(path).toEncoded(); }

    QStringList shown;

private:
    std::shared_ptr<platform::FileOperationRunner> m_previousRunner;
    framework::ErrorPresenter m_previousPresenter;
};

}  // namespace

TEST_F(ClipboardPasteTest, ACutFromGnomeMovesAndClearsTheClipboardAndRemoteFilesAreNamed)
{
    const QString a = tree.createFile("from/a.txt", "a");
    const QString b = tree.createFile("from/b.txt", "b");
    const QString into = tree.createDir("into");
    // What GNOME Files puts there: its own list only.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(platform::kGnomeCopiedFilesMime),
                  "cut\n" + uriOf(a) + "\nsftp://server/home/x/remote.txt\n" + uriOf(b));
    QGuiApplication::clipboard()->setMimeData(data);

    show(into);
    // The paste returns true even though one entry is left out.
    EXPECT_TRUE(list->InvokeCommandOnFolder(QStringLiteral("paste")));
    EXPECT_TRUE(QFile::exists(tree("into/a.txt")));
    EXPECT_TRUE(QFile::exists(tree("into/b.txt")));
    EXPECT_FALSE(QFile::exists(a)) << "a cut moves";
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    // The clipboard either holds nothing or no longer offers this format.
    EXPECT_TRUE(!after || !after->hasFormat(QString::fromLatin1(platform::kGnomeCopiedFilesMime)))
        << "and clears the clipboard, as the peers do";
    // Exactly one message, naming the remote URI that was left out.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("sftp://server/home/x/remote.txt")) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().startsWith("Only files on this computer can be pasted"));
}

TEST_F(ClipboardPasteTest, ACopyFromKdeCopiesAndKeepsTheClipboard)
{
    const QString a = tree.createFile("from/a.txt", "a");
    const QString into = tree.createDir("into");
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(platform::kUriListMime), uriOf(a) + "\r\n");
    // "0" in the cut-selection format marks a copy, not a cut.
    data->setData(QString::fromLatin1(platform::kKdeCutSelectionMime), "0");
    QGuiApplication::clipboard()->setMimeData(data);

    show(into);
    EXPECT_TRUE(list->InvokeCommandOnFolder(QStringLiteral("paste")));
    EXPECT_TRUE(QFile::exists(tree("into/a.txt")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(platform::kUriListMime)));
    EXPECT_TRUE(shown.isEmpty());

    // Nothing local at all: nothing pasted, and the user is told why.
    auto* remote = new QMimeData;
    // The list holds only a non-file URL, so there is nothing to paste.
    remote->setData(QString::fromLatin1(platform::kUriListMime), "https://example.org/file.pdf\r\n");
    QGuiApplication::clipboard()->setMimeData(remote);
    // The return value is not checked here; only the message and the absence of the file are.
    list->InvokeCommandOnFolder(QStringLiteral("paste"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(QFile::exists(tree("into/file.pdf")));
}

// Ctrl+C on what is no plain file: a link is copied as the link (a paste
// makes the same link), a name with a line break is a local file like any
// other; what cannot be copied is named with the reason, and the clipboard
// no longer offers the file copied before, so a paste brings nothing.
TEST_F(ClipboardPasteTest, CtrlCCopiesWhatCanBeCopiedAndNeverLeavesTheFileCopiedBefore)
{
    // The normal user must reach the folder to be refused for the right reason.
    fotest::UserTree from;
    ASSERT_TRUE(from.isValid());
    // File names go to the POSIX calls as raw bytes, so a name holding a line break reaches the
    // system unchanged.
    const auto raw = [](const QString& path) { return platform::encodeFileName(path); };
    const QByteArray base = raw(from.path());
    ASSERT_TRUE(QFile(from("previous.txt")).open(QIODevice::WriteOnly));
    const auto at = [&](const char* name) { return QByteArray(base + "/" + name); };
    // Points at a name that does not exist, so the link dangles.
    ASSERT_EQ(::symlink("missing", at("dangling").constData()), 0);
    // A link named "loop" that points to itself.
    ASSERT_EQ(::symlink("loop", at("loop").constData()), 0);
    ASSERT_EQ(::mkfifo(at("pipe").constData(), 0644), 0);
    // Mode 0700 shuts out everyone but the owner.
    ASSERT_EQ(::mkdir(at("locked").constData(), 0700), 0);  // root's: closed to the normal user
    {
        QFile named(platform::decodeFileName(base + "/new\nline.txt"));
        ASSERT_TRUE(named.open(QIODevice::WriteOnly));
        named.write("two lines");
    }
    const struct {
        const char* label;
        QByteArray name;
        const char* why;  // empty: copied
        bool asNormalUser;
    } cases[] = {
        {"dangling link", "dangling", "", false},
        {"link loop", "loop", "", false},
        {"FIFO", "pipe", "special file", false},
        {"unreadable folder", "locked", "Permission denied", true},
        {"line break in the name", "new\nline.txt", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A separate destination per case, so one case's paste cannot be mistaken for another's.
        const QString into = tree.createDir(QString::fromLatin1(c.label));
        const QString name = platform::decodeFileName(c.name);
        show(from.path());
        list->makeCurrent(itemNamed("previous.txt"));
        // previous.txt is copied first. A refused Ctrl+C must then leave the clipboard without it.
        ASSERT_TRUE(list->InvokeCommandOnSelected(QStringLiteral("copy")));
        ASSERT_EQ(platform::readTransferredFiles(*QGuiApplication::clipboard()->mimeData()).paths,
                  QList<QByteArray>{base + "/previous.txt"});

        ASSERT_TRUE(itemNamed(name));
        list->makeCurrent(itemNamed(name));
        shown.clear();
        if (c.asNormalUser) {
            // When the test is not root, the folder belongs to the test user, so mode 0 is needed
            // to refuse access.
            if (!fotest::runningAsRoot()) {
                ASSERT_EQ(::chmod(at("locked").constData(), 0), 0);
            }
            // Scoped: the switch to the normal user covers only the key press and ends at the
            // block's close.
            const fotest::AsNormalUser normal;
            ASSERT_TRUE(fotest::AsNormalUser::inEffect());
            QTest::keyClick(list->currentView(), Qt::Key_C, Qt::ControlModifier);
        } else {
            QTest::keyClick(list->currentView(), Qt::Key_C, Qt::ControlModifier);
        }
        const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
        const QList<QByteArray> onClipboard =
            offered ? platform::readTransferredFiles(*offered).paths : QList<QByteArray>();

        show(into);
        // The paste runs in every case; where the copy was refused, nothing may land.
        list->InvokeCommandOnFolder(QStringLiteral("paste"));
        const QByteArray pasted = raw(into) + "/" + c.name;
        struct stat st {};
        // An empty reason marks a case that should be copied.
        if (*c.why == 0) {
            EXPECT_EQ(onClipboard, QList<QByteArray>{base + "/" + c.name});
            EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
            // lstat checks the pasted entry itself, not what a link points to.
            if (::lstat(pasted.constData(), &st) != 0) {
                ADD_FAILURE() << "nothing pasted";
                continue;
            }
            // readlink does not add a terminator. The zeroed buffer, with one byte held back,
            // keeps `target` a C string.
            char target[64] = {};
            if (S_ISLNK(st.st_mode)) {
                EXPECT_GT(::readlink(pasted.constData(), target, sizeof target - 1), 0);
            }
            // A pasted link keeps its target text: "missing" for the dangling one, "loop" for the
            // loop.
            if (c.name == "dangling" || c.name == "loop")
                EXPECT_EQ(QByteArray(target), c.name == "loop" ? QByteArray("loop") : QByteArray("missing"));
            else
                EXPECT_TRUE(S_ISREG(st.st_mode));
        } else {
            // A refused copy leaves no files on the clipboard, so the paste brings neither this
            // file nor previous.txt.
            EXPECT_TRUE(onClipboard.isEmpty()) << "the file copied before is gone from the clipboard";
            EXPECT_NE(::lstat(pasted.constData(), &st), 0);
            EXPECT_FALSE(QFile::exists(into + "/previous.txt"));
            EXPECT_EQ(shown.size(), 1);
            const QString said = shown.join(QLatin1Char('\n'));
            // The one message must name the file and give the expected reason.
            EXPECT_TRUE(said.contains(name) && said.contains(QString::fromLatin1(c.why))) << said.toStdString();
        }
    }
}
