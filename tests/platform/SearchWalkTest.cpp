// Finding documents by name and words: the matching of what is typed, and
// the walk of a folder tree with its unreadable corners, link loops and a
// cancel from outside.
#include "NormalUser.h"
#include "TestEnvironment.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/search/ContentFind.h"
#include "platform/search/NameMatch.h"
#include "platform/search/SearchWalk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Path (relative to the tree) -> context of every file found.
QMap<QString, QString> search(const QString& root, const QString& words, bool namesOnly,
                              QStringList* unreadable = nullptr)
{
    // Runs one search with a cancel flag that never turns true. Results are keyed by path relative
    // to root: mid(root.size() + 1) drops the root and its slash, so "<root>/site/notes.txt"
    // becomes "site/notes.txt".
    SearchSpec spec;
    spec.scope = encodeFileName(root);
    spec.words = words;
    spec.namesOnly = namesOnly;
    QMap<QString, QString> found;
    SearchEvents events;
    events.found = [&](FoundFile& file) {
        const QString path = decodeFileName(file.path).mid(root.size() + 1);
        // A file reported twice fails the test; the link-loop test depends on this.
        EXPECT_FALSE(found.contains(path)) << "found twice: " << path.toStdString();
        found.insert(path, file.context);
    };
    // Unreadable paths are gathered only when the caller passed a list; the int argument is
    // ignored.
    events.unreadable = [&](const QByteArray& path, int) {
        if (unreadable)
            unreadable->append(decodeFileName(path).mid(root.size() + 1));
    };
    const std::atomic<bool> never{false};
    // The events capture locals by reference and found is returned right after, so the test relies
    // on the walk having finished when walkSearch returns.
    walkSearch(spec, never, events);
    return found;
}

}  // namespace

TEST(SearchWordsTest, NamesMatchWordsPartsMasksWithoutCaseOrAccents)
{
    struct Case {
        const char* typed;
        const char* name;
        bool matches;
    };
    // Each row holds the typed text, a name and whether it matches. Blank input matches nothing,
    // and a word longer than the name never matches, as the last rows show.
    const Case cases[] = {
        {"crane", "Crane report.pdf", true},
        {"cran", "Crane report.pdf", true},          // a part of a word
        {"REPORT crane", "Crane report.pdf", true},  // every word, in any order
        {"crane invoice", "Crane report.pdf", false},
        {"marlo", "M\u00e1rlo offer.txt", true},  // accents do not count
        {"m\u00c1rlo", "Marlo offer.txt", true},
        {"*.pdf", "Crane report.pdf", true},  // a mask anchored where it has '*'
        {"*.pdf", "Crane report.pdf.bak", false},
        {"crane*", "Crane report.pdf", true},
        {"crane*", "Big crane.pdf", false},
        {"cr?ne", "Big crane.pdf", true},  // a mask without '*' at an end: anywhere
        {"cr?ne", "Big crone.pdf", true},
        {"cr?ne", "Big crne.pdf", false},
        {"*.pdf crane", "Crane report.pdf", true},
        {"*.pdf crane", "Crane report.txt", false},
        {"a;b", "a;b.txt", true},  // ';' is a character, never a list of masks
        {"  ", "anything", false},
        {"CRANE", "old_CRANE_2.txt", true},
        {"crane", "cran.txt", false},
        {"crane2", "crane", false},
    };
    // One SearchWords per row is checked against the decoded name and against the raw bytes
    // measured with strlen.
    for (const Case& c : cases) {
        const SearchWords words(QString::fromUtf8(c.typed));
        EXPECT_EQ(words.matchesName(QString::fromUtf8(c.name)), c.matches) << c.typed << " / " << c.name;
        // The kernel's bytes give the same answer, however they are compared.
        EXPECT_EQ(words.matchesRawName(c.name, qsizetype(std::strlen(c.name))), c.matches) << c.typed << " / " << c.name;
    }
}

TEST(SearchWalkTest, FindsNamesAndContentsBelowTheScopeWithContext)
{
    testenv::TempTree tree;
    // Found by its name; the bytes hold no "crane".
    tree.createFile(QStringLiteral("Crane report.pdf"), "%PDF no text here");
    tree.createFile(QStringLiteral("site/notes.txt"),
                    "Monday: steel delivered.\nTuesday: the CR\u00c1NE arrived late, see photos.\n");
    tree.createFile(QStringLiteral("site/deep/more/mail.eml"), "Subject: hire\n\nWe need a crane and a driver.\n");
    tree.createFile(QStringLiteral("site/other.txt"), "nothing of note");
    tree.createFile(QStringLiteral("site/crane.bin"), "binary");  // by name only
    tree.createFile(QStringLiteral("site/picture.jpg"), "crane");  // no reader for pictures
    tree.createFile(QStringLiteral(".hidden/crane.txt"), "crane");  // hidden folders stay out
    tree.createDir(QStringLiteral("Cranes"));                        // folders are found by name

    // Names only: two files and one folder. QMap sorts keys, so "Crane report.pdf" precedes
    // "Cranes", because a space sorts before 's'. The hidden folder's file and all content matches
    // stay out.
    const QMap<QString, QString> names = search(tree.path(), QStringLiteral("crane"), true);
    EXPECT_EQ(names.keys(), (QStringList{QStringLiteral("Crane report.pdf"), QStringLiteral("Cranes"),
                                         QStringLiteral("site/crane.bin")}));

    // With contents, notes.txt and mail.eml are added. picture.jpg and other.txt are still not
    // found.
    const QMap<QString, QString> all = search(tree.path(), QStringLiteral("crane"), false);
    EXPECT_EQ(all.keys(), (QStringList{QStringLiteral("Crane report.pdf"), QStringLiteral("Cranes"),
                                       QStringLiteral("site/crane.bin"), QStringLiteral("site/deep/more/mail.eml"),
                                       QStringLiteral("site/notes.txt")}));
    // The readers' context: the words around the match, as written.
    EXPECT_TRUE(all.value(QStringLiteral("site/notes.txt")).contains(QStringLiteral("the CR\u00c1NE arrived late")));
    EXPECT_TRUE(all.value(QStringLiteral("site/deep/more/mail.eml")).contains(QStringLiteral("We need a crane")));
    EXPECT_EQ(all.value(QStringLiteral("site/crane.bin")), QString()) << "a name match has no context";
}

TEST(SearchWalkTest, WhatCannotBeReadIsCountedAndTheRestIsFound)
{
    // Root ignores mode 0, so the tree is handed to an ordinary user and the search runs as that
    // user.
    testenv::UserTree tree;
    ASSERT_TRUE(tree.isValid());
    auto make = [&](const QString& relative, const QByteArray& data) {
        QDir().mkpath(QFileInfo(tree(relative)).path());
        QFile file(tree(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    make(QStringLiteral("open/crane one.txt"), "x");
    make(QStringLiteral("shut/crane two.txt"), "x");
    make(QStringLiteral("open/locked.txt"), "the crane");
    testenv::giveToNormalUser(tree.path());
    // With mode 0, "shut" cannot be listed, so "crane two.txt" inside it is never seen. locked.txt
    // is listed, but its contents cannot be read.
    ASSERT_EQ(::chmod(QFile::encodeName(tree(QStringLiteral("shut"))).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree(QStringLiteral("open/locked.txt"))).constData(), 0), 0);

    QStringList unreadable;
    QMap<QString, QString> found;
    {
        testenv::AsNormalUser normal;
        ASSERT_TRUE(testenv::AsNormalUser::inEffect());
        found = search(tree.path(), QStringLiteral("crane"), false, &unreadable);
    }
    EXPECT_EQ(found.keys(), QStringList{QStringLiteral("open/crane one.txt")});
    unreadable.sort();
    // The closed folder and the unreadable file are both reported, and the search still finds the
    // readable match.
    EXPECT_EQ(unreadable, (QStringList{QStringLiteral("open/locked.txt"), QStringLiteral("shut")}));
}

TEST(SearchWalkTest, LinkLoopsEndAndLinkedFilesAreFoundOnce)
{
    testenv::TempTree tree;
    tree.createFile(QStringLiteral("a/b/crane.txt"), "x");
    const QByteArray b = QFile::encodeName(tree(QStringLiteral("a/b")));
    // "up" points to a and "root" to the tree's root, so both lead back into folders already
    // walked; "crane link.txt" points to a file beside it.
    ASSERT_EQ(::symlink("..", (b + "/up").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(tree.path()).constData(), (b + "/root").constData()), 0);
    ASSERT_EQ(::symlink("crane.txt", (b + "/crane link.txt").constData()), 0);

    const QMap<QString, QString> found = search(tree.path(), QStringLiteral("crane"), false);
    // The folder links cause no second visit, since search() fails on any repeat. The file link is
    // reported under its own name, and a space sorts before '.', so it comes first.
    EXPECT_EQ(found.keys(), (QStringList{QStringLiteral("a/b/crane link.txt"), QStringLiteral("a/b/crane.txt")}));
}

TEST(SearchWalkTest, ACancelStopsTheWalkAtOnce)
{
    testenv::TempTree tree;
    // Fifty folders, each with one match, so a walk that ignored the flag would report many.
    for (int i = 0; i < 50; ++i)
        tree.createFile(QStringLiteral("f%1/crane %1.txt").arg(i), "x");
    SearchSpec spec;
    spec.scope = encodeFileName(tree.path());
    spec.words = QStringLiteral("crane");
    std::atomic<bool> cancelled{false};
    int found = 0;
    SearchEvents events;
    // The cancel is set inside the first found event, and the walk must report nothing more.
    events.found = [&](FoundFile&) {
        ++found;
        cancelled.store(true);
    };
    walkSearch(spec, cancelled, events);
    EXPECT_EQ(found, 1);
}

TEST(SearchWalkTest, InstalledReadersAnswerForTheirTypesAndTextStaysWithTheTextReader)
{
    testenv::TempTree tree;
    tree.createFile(QStringLiteral("plan.pdf"), "%PDF");
    tree.createFile(QStringLiteral("notes.txt"), "crane");
    tree.createFile(QStringLiteral("photo.jpg"), "crane");
    QStringList asked;
    // Installs a predicate choosing which names go to the reader, and the reader itself.
    setDocumentReaders([](const QString& name) { return name.endsWith(QLatin1String(".pdf")); },
                       [&](const QByteArray& path, const QStringList& words, const std::atomic<bool>&) {
                           asked.append(decodeFileName(path).mid(tree.path().size() + 1));
                           EXPECT_EQ(words, QStringList{QStringLiteral("crane")});
                           // The reader answers Found with its own context line, which the search
                           // passes on unchanged.
                           return ContentFind{ContentFind::Outcome::Found, QStringLiteral("p. 3: the crane"), 0};
                       });
    const QMap<QString, QString> found = search(tree.path(), QStringLiteral("CRANE"), false);
    // Reset to empty values so later tests run without this reader.
    setDocumentReaders({}, {});
    // Only plan.pdf went to the reader. notes.txt was found by the text reader and photo.jpg by no
    // reader. The typed "CRANE" reached the reader as "crane".
    EXPECT_EQ(asked, QStringList{QStringLiteral("plan.pdf")});
    EXPECT_EQ(found.keys(), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("plan.pdf")}));
    EXPECT_EQ(found.value(QStringLiteral("plan.pdf")), QStringLiteral("p. 3: the crane"));
}
