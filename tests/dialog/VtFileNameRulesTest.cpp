/*
 * Checks the free functions the file dialog applies to typed names and paths, each against a table
 * of inputs and expected results. They split a typed line into names, resolve a name against the
 * shown folder, reject text with control characters, and take a path apart into folder, name and
 * extension.
 */
#include "dialog/common/VtFileNameRules.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace dialog;

// Unquoted text stays one name, spaces included. Quoted parts become separate names, trimmed, with
// empty quotes dropped. A missing closing quote still yields its name, and adjacent quoted names
// need no space between them.
TEST(FileNameRules, QuotedNamesSplitAsTyped)
{
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"a b", {"a b"}},
        {"\"a.txt\" \"b.txt\"", {"a.txt", "b.txt"}},
        {"a \"b\"", {"a", "b"}},
        {"  \"spaced name \"  ", {"spaced name"}},
        {"\"\" \"x\"", {"x"}},
        {"\"unterminated", {"unterminated"}},
        {"\t\"one\"\"two\"", {"one", "two"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseQuotedNames(QString::fromUtf8(c.text)), c.names) << c.text;
}

// Results are normalised absolute paths: "." and doubled slashes fold away, and ".." never climbs
// past the root ("/srv" with "../../../x" gives "/x"). An absolute name ignores the current
// folder, only "~" alone or followed by "/" means the home folder, and an empty name gives an
// empty path.
TEST(FileNameRules, PathsResolveAgainstTheShownFolder)
{
    const QString home = QDir::homePath();
    const struct {
        const char* current;
        const char* name;
        QString path;
    } cases[] = {
        {"/srv/docs", "a.txt", "/srv/docs/a.txt"},
        {"/srv/docs/", "sub/a.txt", "/srv/docs/sub/a.txt"},
        {"/srv/docs", "../x.txt", "/srv/x.txt"},
        {"/srv/docs", "./x.txt", "/srv/docs/x.txt"},
        {"/srv", "../../../x", "/x"},
        {"/srv/docs", "/etc/hosts", "/etc/hosts"},
        {"/srv/docs", "/etc/../tmp", "/tmp"},
        {"/srv/docs", "a//b", "/srv/docs/a/b"},
        {"/srv/docs", "~", home},
        {"/srv/docs", "~/notes", home + "/notes"},
        // Three dots are a name here, not two levels up.
        {"/srv/docs", "...", "/srv/docs/..."},
        {"/srv/docs", "~other", "/srv/docs/~other"},
        {"/srv/docs", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(QString::fromUtf8(c.current), QString::fromUtf8(c.name)), c.path) << c.name;
    // No limit of 260 characters.
    const QString longName(400, QLatin1Char('n'));
    // 400 characters after "/srv/" make a 405-character path, kept whole.
    EXPECT_EQ(ResolvePath(QStringLiteral("/srv"), longName), QStringLiteral("/srv/") + longName);
}

TEST(FileNameRules, ControlCharactersMakeTextInvalid)
{
    // Characters such as <, >, |, quotes and slashes pass; only control characters like NUL,
    // newline and DEL fail.
    EXPECT_TRUE(IsValidFileNameText(QStringLiteral("a<b>|c \"d\" /e/f")));
    EXPECT_FALSE(IsValidFileNameText(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    EXPECT_FALSE(IsValidFileNameText(QStringLiteral("line\nbreak")));
    EXPECT_FALSE(IsValidFileNameText(QStringLiteral("del") + QChar(127)));
}

// FolderPart keeps the trailing slash and is empty for a bare name. ExtensionOf takes only the
// last dot of the name part, ignoring dots in folder names and a leading dot.
TEST(FileNameRules, PartsOfAPath)
{
    EXPECT_EQ(FolderPart(QStringLiteral("/a/b.txt")), QStringLiteral("/a/"));
    EXPECT_EQ(FolderPart(QStringLiteral("b.txt")), QString());
    EXPECT_EQ(NamePart(QStringLiteral("/a/b.txt")), QStringLiteral("b.txt"));
    EXPECT_EQ(ExtensionOf(QStringLiteral("/a.d/b.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(ExtensionOf(QStringLiteral("/a.d/.hidden")), QString());
    EXPECT_EQ(ExtensionOf(QStringLiteral("/a.d/plain")), QString());
    EXPECT_TRUE(HasWildcard(QStringLiteral("*.txt")));
    EXPECT_FALSE(HasWildcard(QStringLiteral("a.txt")));
}
