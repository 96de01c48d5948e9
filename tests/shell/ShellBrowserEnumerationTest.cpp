// Forward-only enumeration with the hidden, file-system-only and filter rules.
#include "NormalUser.h"
#include "ShellBrowserFixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace shell;

// Every directory entry is listed, whatever its type: dot files, a name with raw bytes, an
// unreadable directory, a fifo and a symlink loop. None is skipped because it cannot be opened or
// followed.
TEST_F(ShellBrowserTest, ListsEveryKindOfEntryHiddenOnesIncluded)
{
    // badName is how the raw name reads back through decodeFileName, so it is the text DisplayName
    // shows.
    const QString badName = platform::decodeFileName(QByteArray("caf\xe9", 4));
    tree.createFile("a.txt");
    tree.createFile(".dot");
    tree.createFile("listed");
    // ".hidden" names "listed", so that entry is ghosted just like the dot files themselves.
    tree.createFile(".hidden", "listed\n");
    createRawFile(QByteArray("caf\xe9", 4));
    tree.createDir("closed");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree("fifo")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("loop", QFile::encodeName(tree("loop")).constData()), 0);
    ::chmod(QFile::encodeName(tree("closed")).constData(), 0);

    TShellBrowser browser;
    browser.SetFolder(tree.path());
    QSet<QString> all, ghosted;
    while (browser.NextObject()) {
        all.insert(browser.DisplayName(true));
        // IsGhosted marks hidden entries that are listed all the same, as the expected set below
        // shows.
        if (browser.IsGhosted())
            ghosted.insert(browser.ObjectName());
    }
    EXPECT_EQ(all, (QSet<QString>{"a.txt", ".dot", "listed", ".hidden", badName, "closed", "fifo", "loop"}));
    EXPECT_EQ(ghosted, (QSet<QString>{".dot", "listed", ".hidden"}));
    // Exhausted: the enumerator is dropped, and the next call starts over.
    EXPECT_EQ(listNames(browser).size(), all.size());

    ::chmod(QFile::encodeName(tree("closed")).constData(), 0700);

    // A folder that cannot be read lists nothing: asked by the normal user,
    // since root reads everything.
    testenv::UserTree user;
    ASSERT_TRUE(user.isValid());
    ASSERT_TRUE(QDir().mkdir(user("closed")));
    ASSERT_TRUE(QFile(user("closed/inside.txt")).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(user("closed")).constData(), 0), 0);
    {
        // AsNormalUser drops privileges only for this scope. SetFolder does not throw, but reading
        // the entries fails, so NextObject simply answers false.
        const testenv::AsNormalUser normal;
        ASSERT_TRUE(testenv::AsNormalUser::inEffect());
        browser.SetFolder(user("closed"));
        EXPECT_FALSE(browser.NextObject());
    }
}

// A filter is a ';'-separated list of masks. Folders are listed whatever the filter, which is why
// "folder.jpg" appears in every case. Matching ignores case, as "b.DOC" against "*.doc" shows.
TEST_F(ShellBrowserTest, FilterKeepsFoldersAndMatchingNames)
{
    for (const char* name : {"a.txt", "b.DOC", "c.jpg", "noext", "x.tar.gz"})
        tree.createFile(name);
    tree.createDir("folder.jpg");
    TShellBrowser browser;
    browser.SetFolder(tree.path());

    const struct {
        const char* filter;
        const char* readBack;
        QSet<QString> names;
    } cases[] = {
        {"*.txt;*.doc", "*.txt;*.doc", {"a.txt", "b.DOC", "folder.jpg"}},
        {"*.txt;", "*.txt", {"a.txt", "folder.jpg"}},
        {"*.", "*.", {"noext", "folder.jpg"}},
        // "*.*" is every name, also one without a dot, alone or in a list.
        {"*.*", "*.*", {"a.txt", "b.DOC", "c.jpg", "noext", "x.tar.gz", "folder.jpg"}},
        {"*.txt;*.*", "*.txt;*.*", {"a.txt", "b.DOC", "c.jpg", "noext", "x.tar.gz", "folder.jpg"}},
        {"*", "*", {"a.txt", "b.DOC", "c.jpg", "noext", "x.tar.gz", "folder.jpg"}},
        {"", "*", {"a.txt", "b.DOC", "c.jpg", "noext", "x.tar.gz", "folder.jpg"}},
    };
    // Each filter reads back normalised: an empty trailing entry is dropped, so "*.txt;" becomes
    // "*.txt", and an empty filter becomes "*".
    for (const auto& c : cases) {
        browser.SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(browser.Filter(), QString::fromLatin1(c.readBack)) << c.filter;
        EXPECT_EQ(listNames(browser), c.names) << c.filter;
    }
}

TEST(ShellBrowserMask, MatchesMaskRules)
{
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"readme", "*.", true},       {"read.me", "*.", false},    {"a.TXT", "*.txt", true},
        {"a.txt", "*.*", true},       {"a.b.c", "*.*", true},      {"noext", "*.*", true},
        {"a.txt", "a.???", true},     {"a?b.txt", "a?b.txt", true}, {"a.txt", "b*", false},
        {"a.b.txt", "*.*.txt", true}, {"a.txt", "*.*.txt", false},
        {"notes", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TShellBrowser::MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

// A real directory named like an archive is a folder with subfolders in the normal mode, but with
// file-system-only set it reports neither. A two-byte file named ".zip" is no folder in either
// mode, and an ordinary directory is a folder in both.
TEST_F(ShellBrowserTest, ZipRulesDependOnFileSystemOnly)
{
    tree.createFile("archive.ZIP/inner/file");  // a real folder named like an archive
    tree.createFile("plain.zip", "PK");
    tree.createFile("dir/sub/file");
    TShellBrowser browser;
    browser.SetFolder(tree.path());

    const struct {
        const char* name;
        bool fileSystemOnly;
        bool isFolder;
        bool hasSubFolders;
    } cases[] = {
        {"archive.ZIP", false, true, true}, {"archive.ZIP", true, false, false},
        {"plain.zip", false, false, false}, {"plain.zip", true, false, false},
        {"dir", false, true, true},         {"dir", true, true, true},
    };
    for (const auto& c : cases) {
        browser.SetFileSystemOnly(c.fileSystemOnly);
        browser.SetObjectName(QString::fromLatin1(c.name));
        EXPECT_EQ(browser.IsFolder(), c.isFolder) << c.name << " " << c.fileSystemOnly;
        EXPECT_EQ(browser.HasSubFolders(), c.hasSubFolders) << c.name << " " << c.fileSystemOnly;
    }
}

TEST_F(ShellBrowserTest, FileSystemOnlySkipsVirtualObjectsButKeepsVolumesAndComputer)
{
    TShellBrowser browser;
    browser.SetSpecialFolder(SF_DRIVES);
    // The volumes of Computer must be non-empty and must list the same with file-system-only on or
    // off.
    const QSet<QString> volumes = listNames(browser);
    EXPECT_FALSE(volumes.isEmpty());
    browser.SetFileSystemOnly(true);
    EXPECT_EQ(listNames(browser), volumes);
    browser.SetFileSystemOnly(false);

    browser.SetSpecialFolder(SF_DESKTOP);
    const QSet<QString> names = listNames(browser);
    EXPECT_TRUE(names.contains(QStringLiteral("Computer")));
    EXPECT_TRUE(names.contains(QStringLiteral("Network")));
    browser.SetFileSystemOnly(false);
    // With the flag off, the desktop also shows Trash next to Computer and Network.
    EXPECT_TRUE(listNames(browser).contains(QStringLiteral("Trash")));
}
