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
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace {

QDir g_root;
bool g_failed = false;

QString pathOf(const QString& relative)
{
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
    QSaveFile out(pathOf(relative));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(relative);
}

void text(const QString& relative, const QStringList& lines)
{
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

void order()
{
    const QString d = QStringLiteral("Order 1234/");
    file(d + "Order 1234.rtf",
         rtfDocument(QStringLiteral("Order 1234"),
                     {QStringLiteral("Customer: Marlo (3241)"),
                      QStringLiteral("Workshop extension, ground floor, as per estimate 1843."),
                      QStringLiteral("Delivery: week 14. Payment: 30 days net.")}));
    file(d + "Order confirmation.pdf",
         pdfDocument({QStringLiteral("Order confirmation 1234"), QString(),
                      QStringLiteral("Workshop extension for Marlo (3241)"),
                      QStringLiteral("Total: 48,250.00 EUR"), QStringLiteral("Thank you for your order.")}));
    text(d + "Parts list.csv", {QStringLiteral("Part;Quantity;Unit"), QStringLiteral("Roof beam 6 m;14;pcs"),
                                QStringLiteral("Wall panel;36;pcs"), QStringLiteral("Screws 6x80;1200;pcs"),
                                QStringLiteral("Insulation;180;m2")});
    text(d + "Notes.txt", {QStringLiteral("Site meeting on Tuesday, 9:00."),
                           QStringLiteral("Ask about the crane slot for the roof beams.")});
    // The hidden file of the workspace: an editor's draft beside the notes.
    text(d + ".Notes.txt.draft", {QStringLiteral("draft - not for the customer")});
    jpeg(d + "Site photo.jpg", sitePhoto(4000, 3000));
    jpeg(d + "Delivery (turned).jpg", parcelPhotoTurned(900, 1200));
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
    jpeg(d + "Reference.jpg", referencePhoto(1280, 960));
}

void store()
{
    const QString d = QStringLiteral("Store/");
    text(d + "Inventory.csv", {QStringLiteral("Article;On hand;Location"), QStringLiteral("Roof beam 6 m;22;A1"),
                               QStringLiteral("Wall panel;51;B3"), QStringLiteral("Screws 6x80;8000;C2")});
    png(d + "Shelf layout.png", shelfLayout());
    jpeg(d + "Storefront.jpg", shopFrontPhoto(1600, 1067));
    // Written last: the build uses this file to see that the workspace exists.
    text(d + "Readme.txt", {QStringLiteral("Sample workspace of the document workspace program."),
                            QStringLiteral("Generated at build time; safe to change or delete.")});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_workspace ROOT\n");
        return 2;
    }
    // The lettering in the pictures needs fonts, which need a GUI
    // application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QFile::decodeName(argv[1]);
    if (!QDir().mkpath(root)) {
        fail(root);
        return 1;
    }
    g_root = QDir(root);
    order();
    company();
    estimate();
    store();
    return g_failed ? 1 : 0;
}
