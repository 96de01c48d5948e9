// Names on the screen: what cannot be seen is escaped, the rest is left as
// it is, and the escaped form never changes the name itself.
#include "platform/posix/FileNameCodec.h"
#include "platform/text/VisibleName.h"

#include <gtest/gtest.h>

using platform::visibleName;

TEST(VisibleName, InvisibleCharactersAndUndecodableBytesAreEscaped)
{
    const struct {
        QByteArray raw;  // the name's bytes on disk
        QString shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"Grüße €.txt", QString::fromUtf8("Grüße €.txt")},
        {"new\nline.txt", "new\\nline.txt"},
        {"tab\there", "tab\\there"},
        {"bell\x07.txt", "bell\\x07.txt"},
        {"del\x7F", "del\\x7F"},
        {"caf\xE9.txt", "caf\\xE9.txt"},  // Latin-1, no valid UTF-8
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"c1\xC2\x85.txt", "c1\\u0085.txt"},  // U+0085, a valid but invisible character
        {"back\\slash", "back\\slash"},  // shown as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        const QString name = platform::decodeFileName(c.raw);
        EXPECT_EQ(visibleName(name), c.shown);
        EXPECT_EQ(platform::encodeFileName(name), c.raw) << "the name itself keeps its bytes";
    }
    // Two names that differ only in what is invisible look different.
    EXPECT_NE(visibleName(platform::decodeFileName("new\nline.txt")), visibleName("newline.txt"));
    EXPECT_NE(visibleName(platform::decodeFileName("a\xFF")), visibleName(platform::decodeFileName("a\xFE")));
}
