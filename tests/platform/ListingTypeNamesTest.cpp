// Listing type names are shared per suffix; names that other glob patterns
// could match must still get the type the MIME database gives them.
#include "platform/filetypes/FileTypes.h"
#include "platform/filetypes/ListingTypeNames.h"
#include "platform/posix/FileNameCodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

TEST(ListingTypeNames, SameAsTheFullLookupWhateverTheOrder)
{
    // Each name after one that fills the cache for its suffix: literal
    // names, prefixes, "*~" and "*,v" endings, wildcard patterns, case,
    // hidden and non-ASCII names, unknown extensions (whose text names the
    // extension), double extensions, no extension.
    const QList<QByteArray> names = {
        "notes.txt",   "README.txt",   "readme",        "Makefile",     "makefile.am",  "Makefile.in",
        "x.c",         "x.c~",         "y.c~",          "z.c,v",        "a.1",          "b.1",
        "libx.so",     "libx.so.6",    "123.vdr",       "abc.vdr",      "m.anim1",      "m.anim",
        "A.TXT",       "a.txt",        "B.C",           "b.c",          ".hidden.txt",  ".txt",
        "noext",       "\xc3\xa9t\xc3\xa9.txt", "bad\xff.txt", "x.qqq",  "y.qqq",       "Y.QQQ",
        "a.tar.gz",    "b.gz",         "core",          "x.",           "x..txt",       "CMakeLists.txt",
    };
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray& name : names) {
            const QString expected = platform::FileTypes::ofName(platform::decodeFileName(name)).typeName;
            EXPECT_EQ(platform::listingTypeName(name.constData(), int(name.size())), expected)
                << name.toStdString() << " round " << round;
        }
    }
}
