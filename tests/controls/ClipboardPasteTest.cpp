// Pastes of what another file manager put on the clipboard: the cut or copy
// intent honoured, files of other machines left out with a message.
#include "ShellListFixture.h"

#include "framework/ErrorBox.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace controls;

namespace {

class ClipboardPasteTest : public ShellListTest {
protected:
    void SetUp() override
    {
        ShellListTest::SetUp();
        // The program's own runner: the engine on its thread, asking nothing.
        m_previousRunner = platform::setFileOperationRunner(nullptr);
        m_previousPresenter = framework::setErrorPresenter([this](const QString& text) { shown << text; });
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        framework::setErrorPresenter(m_previousPresenter);
        platform::setFileOperationRunner(m_previousRunner);
        ShellListTest::TearDown();
    }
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
    EXPECT_TRUE(list->InvokeCommandOnFolder(QStringLiteral("paste")));
    EXPECT_TRUE(QFile::exists(tree("into/a.txt")));
    EXPECT_TRUE(QFile::exists(tree("into/b.txt")));
    EXPECT_FALSE(QFile::exists(a)) << "a cut moves";
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!after || !after->hasFormat(QString::fromLatin1(platform::kGnomeCopiedFilesMime)))
        << "and clears the clipboard, as the peers do";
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
    remote->setData(QString::fromLatin1(platform::kUriListMime), "https://example.org/file.pdf\r\n");
    QGuiApplication::clipboard()->setMimeData(remote);
    list->InvokeCommandOnFolder(QStringLiteral("paste"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(QFile::exists(tree("into/file.pdf")));
}
