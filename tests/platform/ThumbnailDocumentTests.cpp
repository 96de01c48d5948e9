// Pictures of documents: the first page of a PDF, the picture an office
// package carries, the first lines of a text file; and documents built to
// hurt, which may only cost their own picture.
#include "DocumentFixtures.h"
#include "TestEnvironment.h"
#include "ThumbnailFixtures.h"

#include "data/ZipWriter.h"
#include "platform/thumbnails/PdfThumbnailer.h"
#include "platform/thumbnails/TextThumbnailer.h"
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::ThumbnailError;
using namespace thumbtest;

namespace {

QByteArray odt(const QByteArray& thumbnail)
{
    QList<ZipEntry> entries = {{"mimetype", "application/vnd.oasis.opendocument.text", true},
                               {"content.xml", "<office:document-content/>"},
                               {"META-INF/manifest.xml", "<manifest:manifest/>"}};
    if (!thumbnail.isEmpty())
        entries.append({"Thumbnails/thumbnail.png", thumbnail, true});
    return zipBytes(entries);
}

QByteArray docx(const QByteArray& pictureName, const QByteArray& picture)
{
    return zipBytes({{"[Content_Types].xml", "<Types/>"},
                     {"word/document.xml", "<w:document/>"},
                     {pictureName, picture}});
}

// Share of the pixels in `area` that are dark (text, or a black band).
double inkIn(const QImage& image, QRect area)
{
    int dark = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return area.isEmpty() ? 0 : double(dark) / (area.width() * area.height());
}

class ThumbnailDocuments : public ::testing::Test {
protected:
    // The readers, not the cache, unless a test asks for it.
    void SetUp() override { platform::ThumbnailCache::setEnabled(false); }
    void TearDown() override
    {
        platform::ThumbnailCache::setEnabled(true);
        QDir(platform::ThumbnailCache::root()).removeRecursively();
    }
    testenv::TempTree tree;
};

}  // namespace

TEST_F(ThumbnailDocuments, EachTypeGetsThePictureOfItsReader)
{
    const QByteArray wide = pngBytes(quadrants(200, 100));
    const QByteArray document = pdfBytes({Qt::red, Qt::green});
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    for (const char16_t c : u"Gr\u00fc\u00dfe aus K\u00f6ln")
        if (c)
            utf16.append(char(c & 0xFF)).append(char(c >> 8));
    const struct {
        const char* name;
        QByteArray bytes;
        QSize expected;  // in a 128 x 128 box
    } cases[] = {
        // A4 portrait is 595 x 842 points.
        {"order.pdf", document, {90, 128}},
        // The bytes decide a PDF, whatever its name.
        {"order-pdf.dat", document, {90, 128}},
        {"landscape.pdf", pdfBytes({Qt::red}, QSizeF(842, 595)), {128, 90}},
        {"minutes.odt", odt(wide), {128, 64}},
        {"sheet.ods", zipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                {"Thumbnails/thumbnail.png", wide}}), {128, 64}},
        {"agreement.docx", docx("docProps/thumbnail.jpeg", jpegBytes(quadrants(200, 100))), {128, 64}},
        {"slides.pptm", docx("docProps/thumbnail.png", wide), {128, 64}},
        // Text is drawn on a portrait page.
        {"notes.txt", "Site meeting on Tuesday.\nAsk about the crane.\n", {96, 128}},
        {"list.csv", "Part;Quantity\nRoof beam;14\n", {96, 128}},
        {"mail.eml", "From: a@example.invalid\r\nSubject: crane\r\n\r\nHello\r\n", {96, 128}},
        {"latin1.txt", "caf\xe9 cr\xe8me br\xfbl\xe9\x65\n", {96, 128}},
        {"utf16.txt", utf16, {96, 128}},
        {"binary.txt", QByteArray("\x00\x01\x02\x03 text\x00\x7f\n", 12), {96, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailError why = ThumbnailError::Corrupt;
        const QImage thumb = platform::makeThumbnail(tree.createFile(c.name, c.bytes), QSize(128, 128), &why);
        ASSERT_FALSE(thumb.isNull()) << platform::thumbnailErrorText(why).toStdString();
        EXPECT_EQ(thumb.size(), c.expected);
    }

    // The first page, drawn the right way up: the red band at the top, the
    // black one at the bottom, nothing of the green second page.
    const QImage page = platform::makeThumbnail(tree("order.pdf"), QSize(128, 128));
    EXPECT_TRUE(nearColour(page.pixel(45, 10), Qt::red)) << Qt::hex << page.pixel(45, 10);
    EXPECT_TRUE(nearColour(page.pixel(45, 64), Qt::white)) << Qt::hex << page.pixel(45, 64);
    EXPECT_TRUE(nearColour(page.pixel(45, 120), Qt::black)) << Qt::hex << page.pixel(45, 120);
    // The picture office packages carry, not a drawing of their own.
    for (const char* name : {"minutes.odt", "agreement.docx", "slides.pptm"}) {
        const QImage picture = platform::makeThumbnail(tree(name), QSize(128, 128));
        EXPECT_TRUE(nearColour(picture.pixel(4, 4), Qt::red)) << name;
        EXPECT_TRUE(nearColour(picture.pixel(124, 60), Qt::white)) << name;
    }
    // Text: ink in the first lines, a blank page below a short text.
    const QImage notes = platform::makeThumbnail(tree("notes.txt"), QSize(128, 128));
    EXPECT_GT(inkIn(notes, QRect(4, 4, 88, 20)), 0.01);
    EXPECT_EQ(inkIn(notes, QRect(4, 60, 88, 60)), 0.0);
}

TEST_F(ThumbnailDocuments, RendersThePageAtTheSizeAsked)
{
    // A poster-sized page: drawn at full resolution it would be 14400 x
    // 14400 pixels before any shrinking. Each size asked gets a picture of
    // that size straight from the renderer.
    const QString poster = tree.createFile("poster.pdf", pdfBytes({Qt::blue}, QSizeF(14400, 14400)));
    for (const int edge : {16, 128, 600}) {
        SCOPED_TRACE(edge);
        const QImage thumb = platform::makeThumbnail(poster, QSize(edge, edge));
        EXPECT_EQ(thumb.size(), QSize(edge, edge));
        EXPECT_TRUE(nearColour(thumb.pixel(edge / 2, edge / 8), Qt::blue)) << Qt::hex << thumb.pixel(edge / 2, edge / 8);
    }
}

TEST_F(ThumbnailDocuments, DamagedAndHostileDocumentsCostOnlyTheirOwnPicture)
{
    const QByteArray document = pdfBytes({Qt::red});
    const QByteArray package = odt(pngBytes(quadrants(64, 64)));
    // A picture entry that inflates to more than the cap: a few kilobytes
    // in the file.
    const QByteArray bomb = zipBytes({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                                      {"Thumbnails/thumbnail.png", QByteArray((17 << 20), '\0')}});
    ASSERT_LT(bomb.size(), 100 * 1024);
    // A byte of the stored picture changed where its reader does not look
    // (a comment): the picture still decodes, but the entry's checksum no
    // longer matches, and a package that is not what it was written as is
    // not shown.
    QImage commented = quadrants(64, 64);
    commented.setText("Comment", "written by the office program");
    QByteArray badCrc = odt(pngBytes(commented));
    const qsizetype comment = badCrc.indexOf("office program");
    ASSERT_GT(comment, 0);
    badCrc[comment] = 'O';
    const struct {
        const char* name;
        QByteArray bytes;
        ThumbnailError expected;
    } cases[] = {
        {"cut.pdf", document.left(document.size() / 3), ThumbnailError::Corrupt},
        {"garbage.pdf", "%PDF-1.7\n" + QByteArray(3000, 'x'), ThumbnailError::Corrupt},
        {"renamed.pdf", "not a PDF at all\n", ThumbnailError::Corrupt},
        {"plain.odt", odt({}), ThumbnailError::UnknownType},
        {"metafile.docx", docx("docProps/thumbnail.emf", QByteArray(200, '\1')), ThumbnailError::UnknownType},
        {"cut.odt", package.left(package.size() / 2), ThumbnailError::Corrupt},
        {"no-directory.odt", package.left(package.lastIndexOf("PK\x01\x02")), ThumbnailError::Corrupt},
        {"bomb.odt", bomb, ThumbnailError::TooLarge},
        {"changed.odt", badCrc, ThumbnailError::Corrupt},
        {"picture-not-png.odt", odt("this is no picture"), ThumbnailError::UnknownType},
        {"empty.txt", {}, ThumbnailError::Empty},
        // RTF is text to the MIME database, but its first lines are markup.
        {"letter.rtf", "{\\rtf1\\ansi\\deff0 {\\fonttbl}\\f0 Dear customer\\par}\n", ThumbnailError::UnknownType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailError why = ThumbnailError::None;
        const QImage thumb = platform::makeThumbnail(tree.createFile(c.name, c.bytes), QSize(128, 128), &why);
        EXPECT_TRUE(thumb.isNull());
        EXPECT_EQ(why, c.expected) << platform::thumbnailErrorText(why).toStdString();
    }
}

// A page whose drawing would take minutes gives up at the time limit: the
// worker that asked gets "TimedOut" and is free again, whether the page is
// made of millions of operations or of one operation that is slow itself.
TEST_F(ThumbnailDocuments, APageTooSlowToDrawTimesOut)
{
    platform::setPdfRenderTimeLimitMs(1000);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"many-fills.pdf", doctest::slowPdf(doctest::SlowPage::ManyFills, 3'000'000)},
        {"one-huge-path.pdf", doctest::slowPdf(doctest::SlowPage::OneHugePath, 1'000'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 1 << 20);
        const QString path = tree.createFile(c.name, c.bytes);
        QElapsedTimer clock;
        clock.start();
        ThumbnailError why = ThumbnailError::None;
        const QImage thumb = platform::makeThumbnail(path, QSize(128, 128), &why);
        // Drawn to the end, each page takes a minute or more on one core.
        EXPECT_LT(clock.elapsed(), 30'000);
        EXPECT_TRUE(thumb.isNull());
        EXPECT_EQ(why, ThumbnailError::TimedOut) << platform::thumbnailErrorText(why).toStdString();
    }
    platform::setPdfRenderTimeLimitMs(0);
    EXPECT_EQ(platform::pdfRenderTimeLimitMs(), platform::kPdfRenderTimeLimitMs);
}

TEST_F(ThumbnailDocuments, APdfsPictureLandsInTheSharedCache)
{
    platform::ThumbnailCache::setEnabled(true);
    const QString path = tree.createFile("order.pdf", pdfBytes({Qt::red}), QDateTime::currentDateTime().addSecs(-3600));
    ASSERT_FALSE(platform::makeThumbnail(path, QSize(200, 200)).isNull());
    const QByteArray uri = platform::ThumbnailCache::fileUri(QFile::encodeName(path));
    const QImage entry(platform::ThumbnailCache::root() + "/large/" + platform::ThumbnailCache::nameOf(uri));
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(entry.size(), QSize(181, 256)) << "made at the flavour's size, not at the request's";
    EXPECT_EQ(entry.text("Thumb::URI").toUtf8(), uri);
}

// The pool asks from several workers at once: poppler, libzip and the
// text painter each run on many threads side by side.
TEST_F(ThumbnailDocuments, ThreadsDrawDocumentsAtOnce)
{
    const std::pair<QString, QSize> jobs[] = {
        {tree.createFile("a.pdf", pdfBytes({Qt::red, Qt::green})), {45, 64}},
        {tree.createFile("b.pdf", pdfBytes({Qt::blue}, QSizeF(842, 595))), {64, 45}},
        {tree.createFile("c.odt", odt(pngBytes(quadrants(100, 50)))), {64, 32}},
        {tree.createFile("d.txt", "line one\nline two\n"), {48, 64}},
    };
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&jobs, &wrong, t] {
            for (int i = 0; i < 20; ++i) {
                const auto& [path, expected] = jobs[(i + t) % std::size(jobs)];
                if (platform::makeThumbnail(path, QSize(64, 64)).size() != expected)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// What a text picture shows, line by line: whatever the encoding, letters
// and never escapes or replacement marks; never more than fits.
TEST(ThumbnailTextLines, DecodeAsAReaderWould)
{
    const QString cut = QString::fromUtf8("Gr\u00fc\u00df");  // the \xc3 of the next "\u00fc" cut off
    const struct {
        QByteArray head;
        QStringList expected;
    } cases[] = {
        {"one\ntwo\r\nthree\rfour", {"one", "two", "three", "four"}},
        {"Gr\xc3\xbc\xc3\x9f\x65", {QString::fromUtf8("Gr\u00fc\u00dfe")}},
        // A character cut by the end of the read is dropped, the rest is
        // still UTF-8 (not Windows-1252 mojibake).
        {"Gr\xc3\xbc\xc3\x9f\xc3", {cut}},
        {"\xEF\xBB\xBFwith mark", {"with mark"}},
        {"caf\xe9 \x80 5", {QString::fromUtf8("caf\u00e9 \u20ac 5")}},
        {QByteArray("\xFE\xFF\0H\0i\0\n\0!", 10), {"Hi", "!"}},
        {QByteArray("\xFF\xFEH\0i\0\x3d\xd8", 8), {"Hi"}},  // a surrogate cut in half
        {"a\tb\t\tc", {"a   b       c"}},
        {QByteArray("nul\0bell\x07.", 10), {"nul bell ."}},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {QByteArray(100, 'x') + "\nnext", {QString(40, 'x'), "next"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        EXPECT_EQ(platform::textThumbnailLines(c.head, 10, 40), c.expected);
    }
    // Only the head of a file is read: its size is bounded.
    EXPECT_EQ(platform::textThumbnailLines(QByteArray(1 << 20, 'y'), 1000, 1 << 20).join(QString()).size(),
              platform::kTextHeadBytes);
}
