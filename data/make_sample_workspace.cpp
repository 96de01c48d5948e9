// Writes the sample workspace: the root folder "VantrelFD" with the four
// record folders and a few documents, pictures and photos in each. The
// output is the same on every run. Usage: make_sample_workspace ROOT
#include "Documents.h"
#include "Drawings.h"
#include "JpegWriter.h"
#include "Photos.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// main sets this before any writer runs, and every relative path below resolves against it.
QDir g_root;
// A failed write is reported and remembered, but the remaining files are still written; main turns
// this into exit status 1.
bool g_failed = false;

QString pathOf(const QString& relative)
{
    // Creates the parent folders as a side effect, so callers can name nested paths such as
    // "Drawings/Old/..." without making them first.
    const QString full = g_root.filePath(relative);
    QDir().mkpath(QFileInfo(full).path());
    return full;
}

void fail(const QString& relative)
{
    std::fprintf(stderr, "make_sample_workspace: cannot write %s\n", qPrintable(relative));
    g_failed = true;
}

void file(const QString& relative, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write or a failed commit leaves no half-written file.
    QSaveFile out(pathOf(relative));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(relative);
}

void text(const QString& relative, const QStringList& lines)
{
    // Lines are joined with LF and end with one more, so {"a", "b"} becomes a, LF, b, LF, encoded
    // as UTF-8.
    file(relative, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void png(const QString& relative, const QImage& image)
{
    if (!image.save(pathOf(relative), "PNG"))
        fail(relative);
}

void jpeg(const QString& relative, const JpegPicture& picture)
{
    if (!writeJpeg(pathOf(relative), picture))
        fail(relative);
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Office programs store their page pictures as JPEG; ours come from the
// project's one JPEG writer, through a scratch file.
QByteArray jpegBytes(const QImage& image)
{
    // scratch is declared before written, so the file object is destroyed first and the directory
    // with picture.jpg goes afterwards; readAll has taken the bytes before either happens.
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("picture.jpg"));
    QFile written(path);
    // No scratch folder, a failed encode or an unreadable result each give an empty array.
    if (!scratch.isValid() || !writeJpeg(path, image, 85) || !written.open(QIODevice::ReadOnly))
        return {};
    return written.readAll();
}

// QPdfWriter stamps the time of writing and a random document id into the
// file; both are replaced by fixed values of the same length (so the
// offsets of the cross-reference table stay right), and every run writes
// the same bytes.
void pdf(const QString& relative, const PagedDocument& document)
{
    // Latin-1 maps each byte to one character and back, so the binary parts of the PDF survive and
    // character positions equal byte offsets.
    QString text = QString::fromLatin1(drawnPdf(document));
    static const QRegularExpression stamps(QStringLiteral(
        "D:\\d{14}|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d|uuid:[0-9a-fA-F-]+|/ID \\[<[0-9a-fA-F]+> ?<[0-9a-fA-F]+>\\]"));
    // The patterns cover a PDF date (D: plus 14 digits), an ISO date-time, a uuid: value and the
    // trailer's /ID pair of hex strings.
    QRegularExpressionMatchIterator it = stamps.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString fixed = m.captured(0);
        if (fixed.startsWith(QLatin1String("D:"))) {
            fixed = QStringLiteral("D:20260101000000");
        } else if (fixed.contains(u'T')) {
            fixed = QStringLiteral("2026-01-01T00:00:00");
        } else {
            for (QChar& c : fixed)
                if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'))
                    c = QLatin1Char('0');
        }
        // Every replacement has the length of its match, so the start positions of later matches,
        // taken from the unchanged text, still point at the right place.
        text.replace(m.capturedStart(0), m.capturedLength(0), fixed);
    }
    file(relative, text.toLatin1());
}

void order()
{
    // Each folder's files are named with this prefix relative to the root; pathOf creates the
    // folder on the first write.
    const QString d = QStringLiteral("Order 1234/");
    file(d + "Order 1234.rtf",
         rtfDocument(QStringLiteral("Order 1234"),
                     {QStringLiteral("Customer: Marlo (3241)"),
                      QStringLiteral("Workshop extension, ground floor, as per estimate 1843."),
                      QStringLiteral("Delivery: week 14. Payment: 30 days net.")}));
    // pdfDocument's bytes are written unchanged, unlike the pdf() helper, which renders a
    // PagedDocument and then fixes its stamps.
    file(d + "Order confirmation.pdf",
         pdfDocument({QStringLiteral("Order confirmation 1234"), QString(),
                      QStringLiteral("Workshop extension for Marlo (3241)"),
                      QStringLiteral("Total: 48,250.00 EUR"), QStringLiteral("Thank you for your order.")}));
    text(d + "Parts list.csv", {QStringLiteral("Part;Quantity;Unit"), QStringLiteral("Roof beam 6 m;14;pcs"),
                                QStringLiteral("Wall panel;36;pcs"), QStringLiteral("Screws 6x80;1200;pcs"),
                                QStringLiteral("Insulation;180;m2")});
    text(d + "Notes.txt", {QStringLiteral("Site meeting on Tuesday, 9:00."),
                           QStringLiteral("Ask about the crane slot for the roof beams.")});
    pdf(d + "Crane booking.pdf",
        {QStringLiteral("Crane booking"),
         {QStringLiteral("Mobile crane, 40 t, with operator"), QStringLiteral("Site: workshop extension, Marlo (3241)"),
          QStringLiteral("Date: Thursday of week 14, 7:00 to 15:00"),
          QStringLiteral("The crane lifts the roof beams from the lorry onto the walls."),
          QStringLiteral("\f"), QStringLiteral("Page 2: site plan with the crane's standing place.")},
         QColor(0x1f, 0x4e, 0x9a)});
    const QStringList meeting = {QStringLiteral("Present: R\u00e9gine Marlo, Tom Baker, site manager."),
                                 QStringLiteral("Roof beams arrive in week 14; walls must be ready by then."),
                                 QStringLiteral("Next meeting: Tuesday, 9:00, on site.")};
    // The ODT carries a PNG picture drawn from the same title and lines as its text.
    file(d + "Site meeting.odt",
         odtDocument(QStringLiteral("Site meeting minutes"), meeting,
                     pngBytes(documentPicture(QStringLiteral("Site meeting minutes"), meeting, QColor(0x2e, 0x7d, 0x32)))));
    file(d + "Mail from the crane hire.eml",
         mailMessage(QStringLiteral("Bookings <bookings@crane-hire.invalid>"),
                     QStringLiteral("Site office <office@vantrel.invalid>"), QStringLiteral("Your crane booking, week 14"),
                     {QStringLiteral("Hello,"), QString(),
                      QStringLiteral("we confirm the mobile crane for Thursday of week 14, 7:00 to 15:00."),
                      QStringLiteral("Please keep the access road clear for the crane and the lorry."), QString(),
                      QStringLiteral("Kind regards,"), QStringLiteral("Bookings")}));
    // The hidden file of the workspace: an editor's draft beside the notes.
    text(d + ".Notes.txt.draft", {QStringLiteral("draft - not for the customer")});
    // The photo is computed row by row while it is written, so even 4000 x 3000 needs only one row
    // in memory.
    jpeg(d + "Site photo.jpg", sitePhoto(4000, 3000));
    // 900 x 1200 upright, stored as 1200 x 900 with Exif Orientation 6.
    jpeg(d + "Delivery (turned).jpg", parcelPhotoTurned(900, 1200));
    // Revisions 0 and 1 of the same plan: the current drawing here and the superseded one under
    // Old.
    png(d + "Drawings/Floor plan.png", floorPlan(QStringLiteral("Floor plan"), 0));
    png(d + "Drawings/Elevation north.png", elevation());
    png(d + "Drawings/Old/Floor plan rev A.png", floorPlan(QStringLiteral("Floor plan"), 1));
    text(d + "Drawings/Old/Changes rev A.txt", {QStringLiteral("Rev A: wall between office and workshop moved 40 cm.")});
}

void company()
{
    const QString d = QStringLiteral("Marlo (3241)/");
    file(d + "Company profile.rtf",
         rtfDocument(QStringLiteral("Marlo Fittings Ltd (3241)"),
                     {QStringLiteral("Customer since 2009."), QStringLiteral("Contact: R\u00e9gine Marlo, managing director.")}));
    text(d + "Contacts.csv", {QStringLiteral("Name;Role;Phone"), QStringLiteral("R\u00e9gine Marlo;Director;+44 20 7946 0000"),
                              QStringLiteral("Tom Baker;Purchasing;+44 20 7946 0001")});
    png(d + "Logo.png", companyLogo());
    const QStringList agreement = {QStringLiteral("Prices for fittings and panels are fixed for 2026."),
                                   QStringLiteral("Orders above 10,000 EUR: 2% discount, 30 days net.")};
    // Unlike the ODT files, the DOCX gets its picture as JPEG bytes from jpegBytes.
    file(d + "Framework agreement.docx",
         docxDocument(QStringLiteral("Framework agreement 2026"), agreement,
                      jpegBytes(documentPicture(QStringLiteral("Framework agreement 2026"), agreement,
                                                QColor(0x8e, 0x24, 0xaa)))));
    // An older letter, written without a picture of itself.
    file(d + "Welcome letter.odt",
         odtDocument(QStringLiteral("Welcome"), {QStringLiteral("Thank you for choosing Marlo Fittings.")}, {}));
    jpeg(d + "Office.jpg", officePhoto(1600, 1200));
}

void estimate()
{
    const QString d = QStringLiteral("Estimate 1843/");
    file(d + "Estimate 1843.pdf",
         pdfDocument({QStringLiteral("Estimate 1843 (converted to order 1234)"), QString(),
                      QStringLiteral("Roof beams, wall panels, insulation"), QStringLiteral("Labour: 120 h"),
                      QStringLiteral("Total: 48,250.00 EUR")}));
    text(d + "Bill of quantities.csv", {QStringLiteral("Item;Quantity;Price"), QStringLiteral("Roof beam;14;310.00"),
                                        QStringLiteral("Wall panel;36;420.00")});
    png(d + "Sketch.png", estimateSketch());
    pdf(d + "Terms and conditions.pdf",
        {QStringLiteral("Terms and conditions"),
         {QStringLiteral("1. Prices are valid for 60 days."), QStringLiteral("2. Payment: 30 days net."),
          QStringLiteral("3. Delivery to site; unloading by the customer.")},
         QColor(0xc6, 0x28, 0x28)});
    jpeg(d + "Reference.jpg", referencePhoto(1280, 960));
}

void store()
{
    const QString d = QStringLiteral("Store/");
    text(d + "Inventory.csv", {QStringLiteral("Article;On hand;Location"), QStringLiteral("Roof beam 6 m;22;A1"),
                               QStringLiteral("Wall panel;51;B3"), QStringLiteral("Screws 6x80;8000;C2")});
    png(d + "Shelf layout.png", shelfLayout());
    // 1600 x 1067 is close to a 3:2 frame.
    jpeg(d + "Storefront.jpg", shopFrontPhoto(1600, 1067));
    text(d + "Opening hours.txt", {QStringLiteral("Store opening hours"), QString(),
                                   QStringLiteral("Monday to Friday\t7:00 - 17:00"),
                                   QStringLiteral("Saturday\t\t8:00 - 12:00"),
                                   QStringLiteral("Deliveries by lorry: ring the bell at gate B.")});
    // Written last: the build uses this file to see that the workspace exists.
    text(d + "Readme.txt", {QStringLiteral("Sample workspace of the document workspace program."),
                            QStringLiteral("Generated at build time; safe to change or delete.")});
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the root folder, is accepted; anything else prints the usage and exits
    // with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_workspace ROOT\n");
        return 2;
    }
    // The lettering in the pictures needs fonts, which need a GUI
    // application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QFile::decodeName(argv[1]);
    // mkpath also succeeds when the folder already exists, so a rerun writes over the earlier
    // workspace file by file.
    if (!QDir().mkpath(root)) {
        fail(root);
        return 1;
    }
    g_root = QDir(root);
    // Each writer fills its own top-level folder, and a failure in one does not stop the next.
    order();
    company();
    estimate();
    store();
    return g_failed ? 1 : 0;
}
