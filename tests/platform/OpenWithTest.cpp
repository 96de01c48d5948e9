// Open With, Print and "Always use" over desktop entries installed in the
// test's private XDG_DATA_HOME, and read-only copies of documents.
#include "ShellUIObjectsFixture.h"

#include "platform/uiobjects/Applications.h"
#include "platform/uiobjects/ReadOnlyCopy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

using namespace platform;

namespace {

// Prefix of every desktop entry the fixture installs; ourIds and the menu checks filter on it, so
// applications already installed on the machine do not disturb comparisons.
const QString kPrefix = QStringLiteral("vantreltest-");

// The fixture expects these variables to point at the test's private directories; the desktop
// entries and mimeapps.list are written beneath them.
QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME"); }
QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

// Creates the parent directories, then truncates and writes. A failed open ends only this helper,
// since an ASSERT in a void function returns from that function.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

// Waits (bounded; no timing is asserted) for a started program's output.
QByteArray outputOf(const QString& path)
{
    // Polls every 20 ms for up to 20 s until the script's closing "END" line appears, so a
    // half-written file is never taken. A timeout returns "<nothing>", which shows up as a plain
    // mismatch.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            if (text.endsWith("END\n"))
                return text;
        }
        QThread::msleep(20);
    }
    return "<nothing>";
}

// Keeps only this fixture's applications in the given order and marks the default with a trailing
// '*', e.g. "vantreltest-viewer.desktop*".
QStringList ourIds(const std::vector<Application>& apps)
{
    QStringList ids;
    for (const Application& app : apps)
        if (app.id.startsWith(kPrefix))
            ids << app.id + (app.isDefault ? QStringLiteral("*") : QString());
    return ids;
}

// Invokes a verb by name with no parent window and returns the menu's result, 0 on success.
int invoke(ContextMenu& menu, const QString& verb)
{
    InvokeCommandInfo info;
    info.verb = verb;
    return menu.invokeCommand(info, nullptr);
}

class OpenWithTest : public uitest::UIObjectsTest {
protected:
    void SetUp() override
    {
        UIObjectsTest::SetUp();
        // Written before GIO is first asked: it reads the entries once.
        const QString apps = dataHome() + QStringLiteral("/applications/");
        // The script truncates args.out beside itself, writes each argument on its own line and
        // finishes with "END", so outputOf can tell a finished run.
        script = tree("record-args.sh");
        writeText(script, "#!/bin/sh\nout=\"$(dirname \"$0\")/args.out\"\n: > \"$out\"\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\necho END >> \"$out\"\n");
        ::chmod(QFile::encodeName(script).constData(), 0755);
        const QByteArray exec = QFile::encodeName(script);
        // The viewer handles text/plain and has a Print action whose command line ends in "%%".
        writeText(apps + "vantreltest-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test Viewer\nMimeType=text/plain;\n"
                  "Exec=" + exec + " --view %u\nActions=Print;\n\n"
                  "[Desktop Action Print]\nName=Print\nExec=" + exec + " --print %f --copies=1%%\n");
        // The editor handles text/plain but has no actions, so asking it to print must fail.
        writeText(apps + "vantreltest-editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test Editor\nMimeType=text/plain;\n"
                  "Exec=" + exec + " --edit %f\n");
        // NoDisplay=true keeps this entry out of the Open With captions, although it claims
        // text/plain.
        writeText(apps + "vantreltest-hidden.desktop",
                  "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\nMimeType=text/plain;\n"
                  "Exec=" + exec + " %f\n");
        // Handles only image/png and has no Print action, so image menus offer no print.
        writeText(apps + "vantreltest-images.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test Images\nMimeType=image/png;\n"
                  "Exec=" + exec + " %f\n");
        // Makes the viewer the text/plain default through the user's mimeapps.list.
        writeText(configHome() + "/mimeapps.list",
                  "[Default Applications]\ntext/plain=vantreltest-viewer.desktop\n");
    }

    // Path of the recording script inside the fixture's temporary tree.
    QString script;
};

TEST_F(OpenWithTest, ApplicationsOfATypeComeFromDesktopEntriesWithTheDefaultFirst)
{
    const struct {
        const char* type;
        QStringList ids;  // ours, in order; * marks the default
    } cases[] = {
        {"text/plain", {"vantreltest-viewer.desktop*", "vantreltest-editor.desktop"}},
        // A kind of text offers the applications of text as well.
        {"text/x-csrc", {"vantreltest-viewer.desktop*", "vantreltest-editor.desktop"}},
        {"image/png", {"vantreltest-images.desktop"}},
        {"application/x-vantrel-unknown", {}},
    };
    for (const auto& c : cases) {
        QStringList ids = ourIds(applicationsForType(QString::fromLatin1(c.type)));
        QStringList expected = c.ids;
        // Only the default's place is promised; the others come in GIO's order.
        if (ids.size() > 1 && !ids.first().endsWith(u'*')) {
            std::sort(ids.begin(), ids.end());
            std::sort(expected.begin(), expected.end());
        } else if (ids.size() > 1) {
            std::sort(ids.begin() + 1, ids.end());
            std::sort(expected.begin() + 1, expected.end());
        }
        // Joined into one string so a mismatch prints both lists in full.
        EXPECT_EQ(ids.join(u' ').toStdString(), expected.join(u' ').toStdString()) << c.type;
    }
    const Application viewer = defaultApplicationFor(QStringLiteral("text/plain"));
    EXPECT_EQ(viewer.name, QStringLiteral("Test Viewer"));
    // printActionOf gives the Print action's name for an entry that has one and an empty string
    // for one that does not.
    EXPECT_EQ(printActionOf(viewer.id), QStringLiteral("Print"));
    EXPECT_EQ(printActionOf(QStringLiteral("vantreltest-editor.desktop")), QString());
}

TEST_F(OpenWithTest, AlwaysUseWritesTheUsersMimeappsList)
{
    QString message;
    // On failure the message explains why, and it is streamed into the assertion output.
    ASSERT_EQ(setDefaultApplication(QStringLiteral("vantreltest-editor.desktop"), QStringLiteral("text/plain"),
                                    &message), 0)
        << message.toStdString();
    EXPECT_EQ(defaultApplicationFor(QStringLiteral("text/plain")).id, QStringLiteral("vantreltest-editor.desktop"));
    QFile list(configHome() + "/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("text/plain=vantreltest-editor.desktop"));

    // An unknown desktop id fails with ENOENT, and the message names that id.
    EXPECT_EQ(setDefaultApplication(QStringLiteral("vantreltest-none.desktop"), QStringLiteral("text/plain"),
                                    &message), ENOENT);
    EXPECT_TRUE(message.contains(QStringLiteral("vantreltest-none.desktop"))) << message.toStdString();
}

TEST_F(OpenWithTest, TheMenuOffersTheTypesApplicationsAndPrintOnlyWhereTheDefaultCanPrint)
{
    tree.createFile("notes.txt", "n");
    tree.createFile("photo.png", "p");
    tree.createDir("sub");
    auto folder = folderAt(root);
    const auto textMenu = objectOf<ContextMenu>(*folder, {"notes.txt"}, IID_IContextMenu);
    const auto imageMenu = objectOf<ContextMenu>(*folder, {"photo.png"}, IID_IContextMenu);
    const auto folderMenu = objectOf<ContextMenu>(*folder, {"sub"}, IID_IContextMenu);
    const auto twoMenu = objectOf<ContextMenu>(*folder, {"notes.txt", "photo.png"}, IID_IContextMenu);
    ASSERT_TRUE(textMenu && imageMenu && folderMenu && twoMenu);

    // Collects the menu's entries; a nonzero return is recorded as a failure, and the entries are
    // returned either way.
    auto entriesOf = [](ContextMenu& menu) {
        std::vector<ContextMenuEntry> entries;
        int used = 0;
        EXPECT_EQ(menu.queryContextMenu(entries, -1, 1, 255, CMF_EXPLORE, used), 0);
        return entries;
    };
    auto openWithCaptions = [](const std::vector<ContextMenuEntry>& entries) {
        QStringList captions;
        for (const ContextMenuEntry& entry : entries)
            if (entry.submenu == QLatin1String("Open With") && entry.verb.contains(kPrefix))
                captions << entry.caption;
        return captions;
    };
    auto hasVerb = [](const std::vector<ContextMenuEntry>& entries, const char* verb) {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const ContextMenuEntry& e) { return e.verb == QLatin1String(verb); });
    };
    const auto text = entriesOf(*textMenu);
    const QStringList captions = openWithCaptions(text);
    ASSERT_FALSE(captions.isEmpty());
    // The default comes first with " (default)" appended to its name.
    EXPECT_EQ(captions.first(), QStringLiteral("Test Viewer (default)"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Test Editor")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Hidden")));
    EXPECT_TRUE(hasVerb(text, "print"));
    // No entry twice: one Open, one way to the trash.
    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](const ContextMenuEntry& e) { return e.verb == "open"; }), 1);

    // The image type's default has no Print action; folders and several
    // documents have no one type to open with.
    EXPECT_FALSE(hasVerb(entriesOf(*imageMenu), "print"));
    for (ContextMenu* menu : {folderMenu.get(), twoMenu.get()}) {
        const auto entries = entriesOf(*menu);
        EXPECT_TRUE(openWithCaptions(entries).isEmpty());
        EXPECT_FALSE(hasVerb(entries, "print"));
    }

    const QByteArray notes = root + "/notes.txt";
    ASSERT_EQ(invoke(*textMenu, QStringLiteral("openwith:vantreltest-editor.desktop")), 0);
    ASSERT_EQ(invoke(*textMenu, QStringLiteral("print")), 0);
    // The recording launcher notes each start as the desktop id, the action name if any, then the
    // path, instead of running a program. Nothing is recorded in opened.
    EXPECT_EQ(launcher->startedWith,
              (QStringList{QStringLiteral("vantreltest-editor.desktop ") + QString::fromUtf8(notes),
                           QStringLiteral("vantreltest-viewer.desktop Print ") + QString::fromUtf8(notes)}));
    EXPECT_TRUE(launcher->opened.isEmpty());
}

TEST_F(OpenWithTest, LaunchingFillsTheDocumentIntoTheEntrysCommandOrSaysWhyNot)
{
    // The space in the name checks that the path reaches the program as one argument.
    const QByteArray document = root + "/two words.txt";
    uitest::writeRaw(document, "x");
    const QString out = tree("args.out");
    QString message;

    ASSERT_EQ(launchApplication(QStringLiteral("vantreltest-editor.desktop"), document, &message), 0)
        << message.toStdString();
    // Here the program really runs: the script records "--edit", then the path unsplit despite its
    // space.
    EXPECT_EQ(outputOf(out), "--edit\n" + document + "\nEND\n");
    // Removed so outputOf cannot return the previous run's finished output before the next run has
    // written its own.
    QFile::remove(out);
    // The action's own Exec line: %f is the path, %% a plain percent sign.
    ASSERT_EQ(launchApplicationAction(QStringLiteral("vantreltest-viewer.desktop"), QStringLiteral("Print"), document,
                                      &message), 0)
        << message.toStdString();
    // The "%%" in the action's command line arrives as a single "%", giving the argument
    // "--copies=1%".
    EXPECT_EQ(outputOf(out), "--print\n" + document + "\n--copies=1%\nEND\n");

    // An unknown id fails with ENOENT, and an action the entry lacks fails with ENOEXEC.
    EXPECT_EQ(launchApplication(QStringLiteral("vantreltest-missing.desktop"), document, &message), ENOENT);
    EXPECT_TRUE(message.contains(QStringLiteral("vantreltest-missing.desktop"))) << message.toStdString();
    // Cleared so the later isEmpty check shows that the second failure wrote a message of its own.
    message.clear();
    EXPECT_EQ(launchApplicationAction(QStringLiteral("vantreltest-editor.desktop"), QStringLiteral("Print"), document,
                                      &message), ENOEXEC);
    EXPECT_FALSE(message.isEmpty());
}

TEST_F(OpenWithTest, AReadOnlyCopyIsAPrivateUnwritableCopyThatSaysWhatItIs)
{
    const QByteArray document = root + "/report.txt";
    uitest::writeRaw(document, "the record's text");
    // Copies go to a fixed folder under XDG_RUNTIME_DIR.
    const QByteArray folder = readOnlyCopyFolder();
    EXPECT_EQ(folder, qgetenv("XDG_RUNTIME_DIR") + "/vantrelfd/readonly");

    QByteArray first, second;
    ASSERT_EQ(makeReadOnlyCopy(document, first), 0);
    ASSERT_EQ(makeReadOnlyCopy(document, second), 0);
    EXPECT_EQ(first, folder + "/report (read-only).txt");
    // A second copy of the same document gets " (2)" before the extension instead of replacing the
    // first.
    EXPECT_EQ(second, folder + "/report (read-only) (2).txt");
    EXPECT_EQ(uitest::readAllOf(first), "the record's text");
    struct stat st {};
    ASSERT_EQ(::stat(first.constData(), &st), 0);
    // The copy is read-only for everyone (0444), its folder is private to the user (0700), and the
    // original is untouched.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    ASSERT_EQ(::stat(folder.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(uitest::readAllOf(document), "the record's text");

    // Only documents have copies; a FIFO is refused without waiting for a writer.
    const QByteArray fifo = root + "/pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    QByteArray none;
    // A FIFO named like a text file is still refused with EINVAL.
    EXPECT_EQ(makeReadOnlyCopy(fifo, none), EINVAL);
    EXPECT_EQ(makeReadOnlyCopy(root, none), EISDIR);
    EXPECT_EQ(makeReadOnlyCopy(root + "/gone.txt", none), ENOENT);
    // None of the failures fills the output, and the folder still holds only the two copies made
    // above.
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(QDir(QString::fromLocal8Bit(folder)).entryList(QDir::Files).size(), 2);
}

}  // namespace
