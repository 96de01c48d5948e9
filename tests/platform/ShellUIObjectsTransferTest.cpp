/*
 * Tests the formats that carry file lists between programs. A DataObject for selected children
 * becomes QMimeData, and readTransferredFiles decodes any one offered format back into raw byte
 * paths, a cut flag and a list of refused names. Other tests feed hand-written data to the reader
 * to see which URIs and child names it refuses, and check that damaged Shell IDList Array bytes
 * fail to decode. onlyFormats narrows a QMimeData to chosen formats, so each format's reader is
 * exercised alone.
 */
#include "ShellUIObjectsFixture.h"

#include "platform/uiobjects/ShellTransferFormats.h"

#include <QMimeData>

using namespace platform;
using uitest::UIObjectsTest;

namespace {

// The data a paste would see when only some of the formats were offered.
std::unique_ptr<QMimeData> onlyFormats(const QMimeData& data, const QStringList& formats)
{
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : formats)
        copy->setData(format, data.data(format));
    return copy;
}

}  // namespace

TEST_F(UIObjectsTest, DataObjectRoundTripKeepsRawNamesInEveryFormat)
{
    const QByteArray odd = "caf\xe9 #1%.txt";  // Latin-1 byte, a '#' and a '%'
    uitest::writeRaw(root + "/" + odd, "x");
    tree.createFile("plain.txt");
    auto folder = folderAt(root);
    const auto data = objectOf<DataObject>(*folder, {odd, "plain.txt"}, IID_IDataObject);
    ASSERT_TRUE(data);
    const QList<QByteArray> expected{root + "/" + odd, root + "/plain.txt"};
    // filePaths returns raw bytes, with the Latin-1 byte kept undecoded.
    EXPECT_EQ(data->filePaths(), expected);
    // The Shell IDList Array names the real parent, one item per child.
    EXPECT_TRUE(idListBytesEqual(data->parentIdList(), folder->absoluteIdList()));
    ASSERT_EQ(data->childIdLists().size(), 2u);
    EXPECT_EQ(idListCount(data->childIdLists()[0]), 1);

    const auto copied = data->mimeData(false);
    // The URI list percent-encodes each unsafe byte: the Latin-1 byte as %E9, the space as %20,
    // '#' as %23 and '%' as %25.
    EXPECT_TRUE(copied->data(QString::fromLatin1(kUriListMime)).contains("caf%E9%20%231%25.txt"));
    EXPECT_TRUE(copied->data(QString::fromLatin1(kGnomeCopiedFilesMime)).startsWith("copy\nfile://"));
    EXPECT_FALSE(copied->hasFormat(QString::fromLatin1(kKdeCutSelectionMime)));

    const QString idl = QString::fromLatin1(kShellIdListMime), uris = QString::fromLatin1(kUriListMime),
                  gnome = QString::fromLatin1(kGnomeCopiedFilesMime);
    // Each row offers a different subset, and any single format must be enough to recover both
    // paths with no refusals and no cut.
    for (const QStringList& formats : {QStringList{idl, uris, gnome}, QStringList{idl}, QStringList{uris},
                                       QStringList{gnome}}) {
        const TransferredFiles files = readTransferredFiles(*onlyFormats(*copied, formats));
        EXPECT_EQ(files.paths, expected) << formats.join(u' ').toStdString();
        EXPECT_TRUE(files.refused.isEmpty());
        EXPECT_FALSE(files.cut);
    }

    const auto cut = data->mimeData(true);
    // A cut is marked twice, by a first line "cut" in the GNOME format and by "1" in the KDE cut
    // selection format; the last line shows that the KDE marker alone turns a plain URI list into
    // a cut.
    EXPECT_TRUE(cut->data(gnome).startsWith("cut\n"));
    EXPECT_EQ(cut->data(QString::fromLatin1(kKdeCutSelectionMime)), "1");
    EXPECT_TRUE(readTransferredFiles(*cut).cut);
    EXPECT_TRUE(readTransferredFiles(*onlyFormats(*cut, {uris, QString::fromLatin1(kKdeCutSelectionMime)})).cut);
}

TEST(ShellTransferFormats, UntrustedNamesFromOtherProgramsAreRefused)
{
    // Each URI on its own must yield no path and exactly one refusal.
    const QByteArray refusedUris[] = {
        "file:///tmp/dest/..",          // would name the destination's parent
        "file:///tmp/dest/../../etc/passwd",
        "file:///tmp/dest/./x",
        "file:///tmp/a%00b",            // NUL
        "file://elsewhere.example/tmp/x",  // not this machine
        "http://localhost/tmp/x",
        "file:relative/x",
        "file:///tmp/x?query",
        "/tmp/not-a-uri",
    };
    for (const QByteArray& uri : refusedUris) {
        QMimeData data;
        data.setData(QString::fromLatin1(kUriListMime), uri + "\r\n");
        const TransferredFiles files = readTransferredFiles(data);
        EXPECT_TRUE(files.paths.isEmpty()) << uri.constData();
        EXPECT_EQ(files.refused.size(), 1) << uri.constData();
    }
    // Comments and blank lines are skipped; good entries pass beside bad ones.
    QMimeData mixed;
    mixed.setData(QString::fromLatin1(kUriListMime),
                  "# comment\r\nfile:///tmp/ok\r\n\r\nfile://localhost/tmp/also%20ok\r\nfile:///tmp/..\r\n");
    const TransferredFiles files = readTransferredFiles(mixed);
    // localhost counts as this machine, and %20 is decoded to a space in the returned path.
    EXPECT_EQ(files.paths, (QList<QByteArray>{"/tmp/ok", "/tmp/also ok"}));
    // A refused entry is kept as its decoded path, so a caller can name it.
    EXPECT_EQ(files.refused, QList<QByteArray>{"/tmp/.."});

    // isSafeChildName accepts one path component: it refuses an empty name, "." and "..", a slash
    // and a NUL. Names that merely start with dots are allowed, as are other bytes, control
    // characters included.
    for (const QByteArray& name : {QByteArray(), QByteArray("."), QByteArray(".."), QByteArray("a/b"),
                                   QByteArray("a\0b", 3)})
        EXPECT_FALSE(isSafeChildName(name)) << name.toHex().constData();
    for (const QByteArray& name : {QByteArray("..hidden"), QByteArray("caf\xe9"), QByteArray("new\nline.txt"),
                                   QByteArray("a\x7f"), QByteArray("a\x1b[31m")})
        EXPECT_TRUE(isSafeChildName(name)) << name.toHex().constData();
}

// Control characters are legal in Linux names and lead nowhere: a local
// file so named travels through every format and comes back whole, while
// the same characters next to "." or ".." components are still refused.
TEST(ShellTransferFormats, ControlCharactersInLocalNamesRoundTrip)
{
    const QList<QByteArray> paths = {"/tmp/new\nline.txt", "/tmp/tab\t", "/tmp/cr\r", "/tmp/\x1b[31mred",
                                     "/tmp/del\x7f"};
    QMimeData written;
    // After writing, each text format is read back on its own and must return every path
    // unchanged, with nothing refused.
    writeTransferFormats(written, paths, nullptr, {}, false);
    const QString uris = QString::fromLatin1(kUriListMime), gnome = QString::fromLatin1(kGnomeCopiedFilesMime);
    for (const QString& format : {uris, gnome}) {
        const TransferredFiles files = readTransferredFiles(*onlyFormats(written, {format}));
        EXPECT_EQ(files.paths, paths) << format.toStdString();
        EXPECT_TRUE(files.refused.isEmpty()) << format.toStdString();
    }
    QMimeData escaping;
    // An encoded newline does not hide a following "..": both entries are refused, and counted as
    // refused rather than as not local.
    escaping.setData(uris, "file:///tmp/a%0A/..\r\nfile:///tmp/%0A/../etc/passwd\r\n");
    const TransferredFiles files = readTransferredFiles(escaping);
    EXPECT_TRUE(files.paths.isEmpty());
    EXPECT_EQ(files.refused.size(), 2);
    EXPECT_TRUE(files.notLocal.isEmpty()) << "local, but leading out";
}

TEST(ShellTransferFormats, MalformedIdListArraysAreRejected)
{
    // A good array of an empty parent and two copies of a three-byte item decodes to two children
    // equal to the item; each patched copy below changes one byte of it.
    IdListPtr item(idListMakeItem("abc", 3));
    IdListPtr parent(idListEmpty());
    const QByteArray good = encodeShellIdListArray(parent.get(), {item.get(), item.get()});
    IdListPtr decodedParent;
    std::vector<IdListPtr> decoded;
    ASSERT_TRUE(decodeShellIdListArray(good, decodedParent, decoded));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_TRUE(idListBytesEqual(decoded[1].get(), item.get()));

    auto patched = [&good](qsizetype at, char value) {
        QByteArray bad = good;
        bad[at] = value;
        return bad;
    };
    const QByteArray bad[] = {
        QByteArray(),
        good.left(3),
        good.left(good.size() - 1),   // last list not terminated
        patched(0, 0),                // no children
        patched(0, char(0x7f)),       // more children than the data can hold
        patched(4, 2),                // parent offset inside the table
        patched(8, char(0xff)),       // child offset past the end
        patched(good.size() - 7, 0x7f),  // an item size that runs past the end
    };
    // Decoding must return false for every damaged input.
    for (const QByteArray& data : bad)
        EXPECT_FALSE(decodeShellIdListArray(data, decodedParent, decoded)) << data.toHex().constData();
}
