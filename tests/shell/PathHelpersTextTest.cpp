/*
 * Checks text helpers: size formatting that hides negative sizes, natural comparison, errno
 * messages, and ExpandPathVariables. Set $NAME and ${NAME} variables are replaced, while unset,
 * malformed and unknown %-forms stay as written. %date%, %Time% and %MyDocuments% are replaced
 * with a timestamp or a folder.
 */
#include "shell/PathText.h"
#include "shell/ShellFolders.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cerrno>

using namespace shell;

TEST(PathText, FileSizeTextsHideUnknownSizes)
{
    // Every negative size gives an empty text in either unit mode.
    EXPECT_TRUE(FormatFileSize(false, -1).isEmpty());
    EXPECT_TRUE(FormatFileSize(true, -1).isEmpty());
    EXPECT_TRUE(FormatFileSize(false, -15).isEmpty());
    EXPECT_EQ(FormatFileSize(false, 0), u"0 bytes"_qs);
    EXPECT_EQ(FormatFileSize(true, 0), u"0 KB"_qs);
    // A single byte shows as "1 KB", not "0 KB".
    EXPECT_EQ(FormatFileSize(true, 1), u"1 KB"_qs);
    // Digit runs compare as numbers, so 9 sorts before 10.
    EXPECT_LT(CompareNatural(u"file9"_qs, u"File10"_qs), 0);
}

TEST(PathText, SystemErrorTexts)
{
    EXPECT_EQ(SysErrorText(ENOENT), u"No such file or directory"_qs);
    EXPECT_EQ(SysErrorText(EACCES), u"Permission denied"_qs);
    EXPECT_FALSE(SysErrorText(987654).isEmpty());  // unknown codes still get a text
}

TEST(PathText, ExpandsVariablesAndTheThreeReplacements)
{
    qputenv("VANTREL_TEST_DIR", "/srv/files");
    qunsetenv("VANTREL_TEST_UNSET");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"$VANTREL_TEST_DIR/a", "/srv/files/a"},
        {"${VANTREL_TEST_DIR}x", "/srv/filesx"},
        {"$VANTREL_TEST_UNSET/a", "$VANTREL_TEST_UNSET/a"},  // unset variables stay as written
        {"${VANTREL_TEST_UNSET}", "${VANTREL_TEST_UNSET}"},
        {"cost $5 and $", "cost $5 and $"},
        {"${VANTREL_TEST_DIR", "${VANTREL_TEST_DIR"},       // unclosed
        {"${}", "${}"},
        {"", ""},
        {"%NOTAVARIABLE%", "%NOTAVARIABLE%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpandPathVariables(QString::fromUtf8(c.text)).toStdString(), c.expanded);
    }

    // The replacement names match regardless of case, and the stamp has the form yyyy-MM-dd
    // HH-mm-ss.
    const QString stamped = ExpandPathVariables(u"scan %date% %Time%.jpg"_qs);
    EXPECT_TRUE(QRegularExpression(u"^scan \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.jpg$"_qs)
                    .match(stamped)
                    .hasMatch())
        << stamped.toStdString();

    const QString documents = SpecialFolderPath(SF_PERSONAL);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(ExpandPathVariables(u"%MyDocuments%/x"_qs), documents + u"/x"_qs);
}
