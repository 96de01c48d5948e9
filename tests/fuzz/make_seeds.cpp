// Writes the seed corpus of every fuzz target: small real inputs, made by
// the program's own writers where it has one (transfer formats, trash info,
// locator streams, JPEG photos) and by hand after the formats' own rules
// where it only reads (drop descriptors, mount tables, globs files, mail,
// the XML parts of office packages).
//
//   fuzz_make_seeds DIR   writes DIR/<target>/<seed>; existing seeds stay.
#include "FuzzSupport.h"

#include "data/JpegWriter.h"
#include "data/ZipWriter.h"
#include "dialog/locator/VtShellLocator.h"
#include "platform/fileops/Trash_p.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QBuffer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The output folder from argv[1], set in main before any writer runs; every seed path is built
// under it.
QString g_root;

// Writes one seed to g_root/target/name, making the target folder first. Seeds with other names
// are left alone, and a seed with the same name is written over.
void seed(const char* target, const char* name, const QByteArray& bytes)
{
    const QString dir = g_root + u'/' + QLatin1String(target);
    QDir().mkpath(dir);
    QFile file(dir + u'/' + QLatin1String(name));
    // A failed open or a short write ends the program with status 1 instead of leaving a seed cut
    // short.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        std::exit(1);
    }
}

// Gives an empty array when the file cannot be opened; mimeGlobs relies on that to skip its system
// seed.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes ownership of the list idListConcat returns; a and b stay with the caller.
platform::IdListPtr concat(const platform::IdListPtr& a, const platform::IdListPtr& b)
{
    return platform::IdListPtr(platform::idListConcat(a.get(), b.get()));
}

// Builds a one-item list for a file or a folder. A folder gets the Folder flag and mode 040755, a
// file gets mode 0100644. With facts the item also carries size 1234 and a fixed modification
// time; without them a null pointer is passed.
platform::IdListPtr fileItem(const QByteArray& name, bool folder, bool facts)
{
    platform::FileFacts f;
    f.size = 1234;
    f.modifiedSeconds = 1700000000;
    f.mode = folder ? 040755 : 0100644;
    return platform::makeFileItem(name.constData(), int(name.size()), folder ? platform::fileflag::Folder : 0,
                                  folder ? 4 : 8, facts ? &f : nullptr);
}

// A parent list, child lists relative to it, and the paths that writeTransferFormats writes beside
// them; the IdListPtr members own the lists.
struct Selection {
    platform::IdListPtr parent;
    std::vector<platform::IdListPtr> children;
    QList<QByteArray> paths;
    // The children lend raw pointers to the encoder and keep their lists.
    QByteArray idListArray() const
    {
        std::vector<const platform::ItemIdList*> plain;
        for (const auto& child : children)
            plain.push_back(child.get());
        return platform::encodeShellIdListArray(parent.get(), plain);
    }
};

// Two files and a folder in /data/Order 1234 on the root volume, one name
// not UTF-8.
Selection volumeSelection()
{
    Selection s;
    platform::IdListPtr computer = platform::makeKindItem(platform::ItemKind::Computer);
    platform::IdListPtr volume = platform::makePathItem(platform::ItemKind::Volume, "/");
    // Four items in the parent: Computer, the volume "/", then "data" without facts and "Order
    // 1234" with them.
    s.parent = concat(concat(computer, volume), concat(fileItem("data", true, false), fileItem("Order 1234", true, true)));
    s.children.push_back(fileItem("Estimate.txt", false, true));
    s.children.push_back(fileItem("Photo \xe9t\xe9.jpg", false, false));
    s.children.push_back(fileItem("Store", true, true));
    // One path for each child, in the children's order, with the same raw bytes as the item names.
    s.paths = {"/data/Order 1234/Estimate.txt", "/data/Order 1234/Photo \xe9t\xe9.jpg", "/data/Order 1234/Store"};
    return s;
}

// A trash entry and a home file.
Selection otherSelection()
{
    Selection s;
    // With an empty parent, each child list has to stand alone from its first kind item.
    s.parent.reset(platform::idListEmpty());
    s.children.push_back(concat(platform::makeKindItem(platform::ItemKind::Trash),
                                platform::makePathItem(platform::ItemKind::TrashEntry,
                                                       "/root/.local/share/Trash/files/old.txt")));
    s.children.push_back(concat(platform::makeKindItem(platform::ItemKind::Home), fileItem("notes.md", false, true)));
    s.children.push_back(concat(platform::makeKindItem(platform::ItemKind::Network),
                                platform::makePathItem(platform::ItemKind::NetworkMount, "/mnt/share")));
    s.paths = {"/root/.local/share/Trash/files/old.txt", "/mnt/share"};
    return s;
}

// Returns a new object that the caller owns; every caller here wraps it in a unique_ptr.
QMimeData* transferData(const Selection& s, bool cut)
{
    auto* data = new QMimeData;
    std::vector<const platform::ItemIdList*> plain;
    for (const auto& child : s.children)
        plain.push_back(child.get());
    platform::writeTransferFormats(*data, s.paths, s.parent.get(), plain, cut);
    return data;
}

void identifierLists()
{
    seed("idlist", "volume-files", volumeSelection().idListArray());
    seed("idlist", "trash-home-network", otherSelection().idListArray());
    // An empty parent with a single file child.
    Selection desktop;
    desktop.parent.reset(platform::idListEmpty());
    desktop.children.push_back(fileItem("on the desktop.txt", false, true));
    seed("idlist", "desktop-file", desktop.idListArray());
}

void uriLists()
{
    const Selection s = volumeSelection();
    std::unique_ptr<QMimeData> data(transferData(s, false));
    seed("urilist", "written", data->data(QString::fromLatin1(platform::kUriListMime)));
    // Lines written by hand so the reader meets forms the writer never makes: a comment, CRLF
    // endings, localhost, the short file: form, another host, another scheme, a query, and escaped
    // bytes that are not UTF-8.
    seed("urilist", "forms",
         "# a comment line\r\n"
         "file:///data/Order%201234/Estimate.txt\r\n"
         "file://localhost/data/Store\r\n"
         "file:/data/short%20form\r\n"
         "file://elsewhere.example/data/remote.txt\r\n"
         "https://example.com/page\r\n"
         "file:///data/query?x=1\r\n"
         "file:///data/%FF%FEraw\r\n");
}

void clipboards()
{
    // Builds the clipboard target's input: one byte of offered formats, then four fields in the
    // order that target reads them. A format the data object lacks gives an empty field, so the
    // later fields keep their places.
    auto entry = [](const char* name, std::uint8_t offered, const QMimeData& data) {
        const QList<QByteArray> fields = {
            data.data(QString::fromLatin1(platform::kShellIdListMime)),
            data.data(QString::fromLatin1(platform::kUriListMime)),
            data.data(QString::fromLatin1(platform::kGnomeCopiedFilesMime)),
            data.data(QString::fromLatin1(platform::kKdeCutSelectionMime)),
        };
        seed("clipboard", name, QByteArray(1, char(offered)) + fuzz::joinFields(fields));
    };
    std::unique_ptr<QMimeData> copied(transferData(volumeSelection(), false));
    std::unique_ptr<QMimeData> cut(transferData(volumeSelection(), true));
    std::unique_ptr<QMimeData> other(transferData(otherSelection(), true));
    // 0x0F offers all four formats; 0x02 offers only the URI list; 0x04 | 0x08 (12) offers the
    // GNOME list and the KDE cut mark.
    entry("ours-copy", 0x0F, *copied);
    entry("ours-cut", 0x0F, *cut);
    entry("trash-home-network", 0x0F, *other);
    entry("uri-list-only", 0x02, *copied);
    entry("gnome-cut-only", 0x04 | 0x08, *cut);
    // A GNOME list made by hand with a ".." part, an escaped line break and another host. If the
    // reader accepted any of these, the clipboard target's checks would fail.
    QMimeData unsafe;
    unsafe.setData(QString::fromLatin1(platform::kGnomeCopiedFilesMime),
                   "copy\nfile:///data/../etc/passwd\nfile:///data/line%0Abreak\nfile://far.example/x\n");
    entry("gnome-unsafe", 0x04, unsafe);
}

// One record of a file-group descriptor: flags and the like (72 bytes),
// then the name in 260 characters of room.
QByteArray descriptor(const QList<QString>& names, bool wide)
{
    // A 4-byte count in host byte order, then one zeroed record per name. A wide record is 72 +
    // 260 × 2 = 592 bytes and a narrow one 72 + 260 = 332. Names are cut to 259 characters, so
    // each record keeps at least one zero character after its name.
    QByteArray out(4, '\0');
    const std::uint32_t count = std::uint32_t(names.size());
    std::memcpy(out.data(), &count, 4);
    for (const QString& name : names) {
        QByteArray record(wide ? 592 : 332, '\0');
        if (wide)
            std::memcpy(record.data() + 72, name.utf16(), std::size_t(qMin<qsizetype>(name.size(), 259)) * 2);
        else
            std::memcpy(record.data() + 72, name.toLatin1().constData(), std::size_t(qMin<qsizetype>(name.size(), 259)));
        out += record;
    }
    return out;
}

// The first byte follows the drop target's mask: 1 for the URI list, 2 for the wide descriptor, 4
// for the narrow one. Empty fields hold the places of formats that are not offered.
void drops()
{
    std::unique_ptr<QMimeData> copied(transferData(volumeSelection(), false));
    const QByteArray uris = copied->data(QString::fromLatin1(platform::kUriListMime));
    seed("drop", "uri-list", QByteArray(1, 0x01) + fuzz::joinFields({uris, {}, {}}));
    seed("drop", "descriptor-wide",
         QByteArray(1, 0x02) + fuzz::joinFields({{}, descriptor({QStringLiteral("Mail attachment.pdf"), QStringLiteral("Résumé.odt")}, true), {}}));
    seed("drop", "descriptor-ansi",
         QByteArray(1, 0x04) + fuzz::joinFields({{}, {}, descriptor({QStringLiteral("notes.txt")}, false)}));
    // 0x07 offers all three, so the target reads the URI list along with both descriptor records.
    seed("drop", "all-formats",
         QByteArray(1, 0x07) + fuzz::joinFields({uris, descriptor({QStringLiteral("a")}, true), descriptor({QStringLiteral("b")}, false)}));
}

void trashInfos()
{
    // A fixed time, so every run writes the same bytes.
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26));
    seed("trashinfo", "absolute", platform::trash::composeInfo("/root/Documents/Order 1234/Estimate.txt", when));
    seed("trashinfo", "relative", platform::trash::composeInfo("photos/Photo \xe9t\xe9.jpg", when));
    // A Path in an earlier section that must be ignored, CRLF line ends, and a path written with
    // percent escapes.
    seed("trashinfo", "other-section",
         "[Desktop Entry]\nPath=/not/this\n\n[Trash Info]\r\nPath=%2Fdata%2Fa%20b\r\nDeletionDate=2026-03-14T15:09:26\r\n");
}

void mountTables()
{
    // Lines in the mount table's own form, including \040, the octal escape such tables use for a
    // space.
    seed("mounts", "typical",
         "/dev/sda1 / ext4 rw,relatime 0 0\n"
         "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
         "tmpfs /run tmpfs rw,nosuid,nodev,size=1024k,mode=755 0 0\n"
         "/dev/sdb1 /media/user/USB\\040Stick vfat rw,nosuid,nodev,uid=1000 0 0\n"
         "server:/export /mnt/share nfs4 rw,relatime,vers=4.2 0 0\n"
         "user@host:/home /home/user/remote fuse.sshfs rw,nosuid,nodev 0 0\n"
         "/dev/sdc1 /home/user/.cache/hidden ext4 ro 0 0\n"
         "//nas/photos /run/media/user/photos cifs rw 0 0\n");
    // Octal escapes for tab, backslash and newline, a line with too many fields, and a line with
    // too few.
    seed("mounts", "escapes",
         "/dev/sdd1 /media/tab\\011name\\134back ext4 rw 0 0\n"
         "/dev/sdd2 /media/new\\012line ext4 rw 0 0\n"
         "/dev/sdd3 /media/a /media/a ext4 ro 0 0\n"
         "short line\n");
}

void names()
{
    seed("names", "plain", "Estimate 1843.txt");
    seed("names", "hidden-file", ".bashrc");
    seed("names", "two-dots", "archive.tar.gz");
    seed("names", "utf8", "R\xc3\xa9sum\xc3\xa9.odt");
    seed("names", "latin1", "Photo \xe9t\xe9.jpg");
    // A list of names with a CRLF ending, an empty line and bytes that are not UTF-8.
    seed("names", "dot-hidden-list", "secret.txt\nnotes\r\n\n\xff\xfe raw\n");
}

void mimeGlobs()
{
    // The head of the machine's own globs2 file, when it has one.
    QByteArray head;
    // At most the first 40 lines. A missing file reads as empty, and splitting that gives one
    // empty element, so the check below writes no seed.
    const QList<QByteArray> lines = readFile(QStringLiteral("/usr/share/mime/globs2")).split('\n');
    for (qsizetype i = 0; i < lines.size() && i < 40; ++i)
        head += lines[i] + '\n';
    if (lines.size() > 1)
        seed("mimeglobs", "system-head", head);
    // Weight:type:glob lines, one with a trailing flag field, plus a comment and a line that has
    // no fields.
    seed("mimeglobs", "forms",
         "# comment\n"
         "50:text/plain:*.txt\n"
         "55:application/x-troff-man:*.[1-9]\n"
         "10:text/x-readme:README*\n"
         "50:text/x-makefile:Makefile:cs\n"
         "40:application/x-trash:*~\n"
         "bad line\n");
}

void locators()
{
    dialog::TVtShellLocator special;
    // A locator stored by special-folder number rather than by a list.
    special.SetSpecialFolder(5);
    seed("locator", "folder-by-number", special.WritePidl());
    dialog::TVtShellLocator list;
    const Selection s = volumeSelection();
    // The parent joined with its first child gives the absolute list for Estimate.txt.
    platform::IdListPtr absolute = concat(s.parent, s.children.front());
    list.SetIdList(absolute.get());
    seed("locator", "volume-file", list.WritePidl());
    // A stream of five zero bytes written by hand.
    seed("locator", "desktop", QByteArray("\0\0\0\0\0", 5));
}

// Paints on ARGB32 and then converts, so each PNG seed gets its pixel format from the conversion.
// The half-transparent ellipse gives the alpha seed pixels of varied opacity.
QImage picture(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 40, 180));
    painter.drawEllipse(1, 1, width - 2, height / 2);
    painter.setBrush(QColor(40, 90, 200));
    painter.drawRect(0, height / 2, width / 2, height / 2);
    painter.end();
    return image.convertToFormat(format);
}

void jpegs()
{
    // JPEG seeds are written by writeJpeg straight to disk rather than through seed(), so the
    // folder is made here.
    const QString dir = g_root + QStringLiteral("/jpeg");
    QDir().mkpath(dir);
    auto write = [&dir](const char* name, int width, int height, int orientation, bool bigEndian, int quality) {
        JpegPicture p;
        p.width = width;
        p.height = height;
        p.quality = quality;
        p.exifOrientation = orientation;
        p.exifBigEndian = bigEndian;
        // Fills row y as RGB triples. Red rises across the row (x = 8 of 16 gives 127), while
        // green (y × 7) and blue wrap within a byte.
        p.row = [width](int y, std::uint8_t* rgb) {
            for (int x = 0; x < width; ++x) {
                rgb[3 * x] = std::uint8_t(x * 255 / width);
                rgb[3 * x + 1] = std::uint8_t(y * 7);
                rgb[3 * x + 2] = std::uint8_t((x ^ y) * 16);
            }
        };
        // A failed write ends the program with status 1, as seed() does.
        if (!writeJpeg(dir + u'/' + QLatin1String(name), p))
            std::exit(1);
    };
    write("plain-16x16", 16, 16, 0, true, 50);
    write("exif6-big-endian-40x24", 40, 24, 6, true, 40);
    write("exif3-little-endian-24x8", 24, 8, 3, false, 30);
    write("scaled-200x120", 200, 120, 0, true, 20);
}

void pngs()
{
    auto write = [](const char* name, const QImage& image) {
        // Encodes in memory so the bytes go through seed() like every other target.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        seed("png", name, bytes);
    };
    write("rgb-16x16", picture(16, 16, QImage::Format_RGB32));
    write("alpha-12x20", picture(12, 20, QImage::Format_ARGB32));
    write("indexed-24x8", picture(24, 8, QImage::Format_Indexed8));
    write("gray-8x8", picture(8, 8, QImage::Format_Grayscale8));
}

// Office packages as their programs write them: a picture stored or
// deflated, in either family's place, and one without a picture.
void zips()
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture(16, 12, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    // The mimetype entry comes first in each ODF package.
    const ZipEntry odfType {"mimetype", "application/vnd.oasis.opendocument.text", true};
    seed("zip", "odt-stored-thumbnail", zipBytes({odfType, {"content.xml", "<office:document-content/>"},
                                                  {"Thumbnails/thumbnail.png", png, true}}));
    seed("zip", "odt-deflated-thumbnail", zipBytes({odfType, {"Thumbnails/thumbnail.png", png}}));
    seed("zip", "odt-without-thumbnail", zipBytes({odfType, {"content.xml", "<office:document-content/>"}}));
    seed("zip", "docx-png-thumbnail", zipBytes({{"[Content_Types].xml", "<Types/>"},
                                                {"word/document.xml", "<w:document/>"},
                                                {"docProps/thumbnail.png", png}}));
}

// Mail as mail programs save it: quoted-printable and base64 bodies in
// their charsets, encoded-word headers, alternatives nested in a mixed
// message with an attachment, a forwarded message, and one cut short.
void mails()
{
    // Boundaries with and without quotes, a quoted-printable soft line break, encoded words in two
    // charsets, and HTML with a style block, all inside a nested multipart message.
    seed("mail", "nested-alternative-attachment",
         "From: Hire Desk <desk@example.org>\r\n"
         "To: =?iso-8859-1?Q?J=FCrgen?= <j@example.org>\r\n"
         "Subject: =?UTF-8?B?S3LDpG5l?= =?utf-8?q?_f=C3=BCr_Montag?=\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
         "--outer\r\n"
         "Content-Type: multipart/alternative; boundary=inner\r\n\r\n"
         "--inner\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
         "Der Kran f=C3=A4hrt am Montag=\r\n ab.\r\n"
         "--inner\r\n"
         "Content-Type: text/html; charset=utf-8\r\n\r\n"
         "<p>Der Kran f&auml;hrt am <b>Montag</b> ab.</p><style>p{}</style>\r\n"
         "--inner--\r\n"
         "--outer\r\n"
         "Content-Type: text/plain; name=\"invoice.txt\"\r\n"
         "Content-Disposition: attachment; filename=\"invoice.txt\"\r\n\r\n"
         "Invoice 4711\r\n"
         "--outer--\r\n");
    seed("mail", "html-base64-latin1",
         "Subject: Dank\nContent-Type: text/html; charset=iso-8859-1\nContent-Transfer-Encoding: base64\n\n"
             + QByteArray("<html><body><p>Gr\xF6\xDF" "e &amp; Dank &#x2014; &#233;</p></body></html>").toBase64() + "\n");
    seed("mail", "forwarded",
         "Subject: Fwd\nContent-Type: multipart/mixed; boundary=f\n\n"
         "--f\nContent-Type: message/rfc822\n\nSubject: Scaffold\nFrom: site@example.org\n\nThe scaffold stays.\n--f--\n");
    // The last part is base64 with no closing boundary, and the part before it names a charset no
    // decoder knows.
    seed("mail", "cut-unknown-charset",
         "Subject: cut\nContent-Type: multipart/mixed; boundary=x\n\n"
         "--x\nContent-Type: text/plain; charset=x-no-such-charset\n\ncaf\xE9 au lait\n"
         "--x\nContent-Type: text/plain\nContent-Transfer-Encoding: base64\n\ndGhlIHJvb2Yg");
}

// The XML parts office programs write, one per reader.
void officeXml()
{
    // Covers a heading, spans, a run of spaces, a tab, a line break, a tracked deletion and a
    // table cell.
    seed("officexml", "odt-content",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:text>"
         "<text:h text:outline-level=\"1\">Site meeting</text:h>"
         "<text:p>The <text:span text:style-name=\"T1\">crane</text:span><text:s text:c=\"3\"/>hire<text:tab/>"
         "week<text:line-break/>12</text:p>"
         "<text:tracked-changes><text:changed-region><text:deletion><text:p>old</text:p></text:deletion>"
         "</text:changed-region></text:tracked-changes>"
         "<table:table><table:table-row><table:table-cell><text:p>Roof</text:p></table:table-cell>"
         "</table:table-row></table:table></office:text></office:body></office:document-content>");
    seed("officexml", "docx-document",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
         "<w:p><w:r><w:t>Cra</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">ne hire</w:t></w:r></w:p>"
         "<w:p><w:del><w:r><w:delText>invoice</w:delText></w:r></w:del><w:r><w:t>Roof</w:t><w:tab/>"
         "<w:br/><w:t>beams &amp; panels</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p>"
         "</w:tc></w:tr></w:tbl><w:sectPr/></w:body></w:document>");
    seed("officexml", "xlsx-shared-strings",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
         "<si><t>Crane hire</t></si><si><r><t>Roof </t></r><r><rPr><b/></rPr><t>beams</t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>ruufu</t></rPh></si></sst>");
    seed("officexml", "pptx-slide",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
         " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
         "<p:cSld><p:spTree><p:sp><p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>The crane arrives</a:t>"
         "</a:r><a:br/><a:r><a:t>on Monday</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>");
    // The internal entity d expands to two copies of c, next to a predefined entity and a
    // character reference.
    seed("officexml", "internal-entities",
         "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY c \"crane\"><!ENTITY d \"&c;&c;\">]>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:body><w:p><w:r><w:t>&d; &amp; &#233;</w:t></w:r></w:p></w:body></w:document>");
}

}  // namespace

// Needs exactly one argument; otherwise it prints the usage line and exits with status 2. g_root
// must be set before the writers run. Each writer fills only its own target folders.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    identifierLists();
    uriLists();
    clipboards();
    drops();
    trashInfos();
    mountTables();
    names();
    mimeGlobs();
    locators();
    jpegs();
    pngs();
    zips();
    mails();
    officeXml();
    return 0;
}
