/*
 * Builds test documents in memory and returns their bytes; none of these functions writes a file.
 * The PDFs come from two sources: pdfWithText draws text through QPdfWriter, while lockedPdf and
 * slowPdf build objects by hand through pdfOfObjects, which also writes the cross-reference table.
 * The office builders come in pairs. odfContent, wordDocument, sharedStrings and slideXml build
 * the XML of one part. odfPackage, wordPackage, workbookPackage and presentationPackage then zip
 * that XML with zipBytes at the path each format keeps its text, beside stub parts.
 */
#include "DocumentFixtures.h"

#include "data/ZipWriter.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace doctest {

QByteArray pdfWithText(const QStringList& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer sends its output into bytes through this buffer, so the buffer has to be open for
    // writing before the painter starts writing the PDF.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, so the coordinates below lie well inside
    // an A4 page of about 595 by 842 points.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    for (int i = 0; i < pages.size(); ++i) {
        // The first page comes with the painter; each later entry starts a new page explicitly.
        if (i > 0)
            writer.newPage();
        // Every page restarts at y 60, and each line moves 18 points down, so the third line of a
        // page is drawn at y 96.
        int y = 60;
        for (const QString& line : pages[i].split(u'\n')) {
            painter.drawText(50, y, line);
            y += 18;
        }
    }
    // Ending the painter finishes the document. Returning before this would hand back bytes that
    // are not yet a complete PDF.
    painter.end();
    return bytes;
}

namespace {

// A PDF of `objects`, numbered from 1 (the catalog first), with its cross
// reference table; `trailer` adds keys to the trailer.
QByteArray pdfOfObjects(const QList<QByteArray>& objects, const QByteArray& trailer = {})
{
    QByteArray pdf = "%PDF-1.4\n";
    // offsets[i] is the byte position where object i+1 starts, and the cross-reference table must
    // give it exactly. Object 1 always starts at 9, just after the 9-byte header.
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // startxref must point at this offset, where the xref keyword begins.
    const qsizetype xref = pdf.size();
    // The table covers objects 0 to n. Entry 0 is the free head with generation 65535, and each
    // object gets one in-use entry after it. With two objects the table starts with "xref" and
    // then "0 3".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Size counts entry 0 as well as the objects, and /Root always names object 1, so callers
    // must pass the catalog first.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer
           + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace

QByteArray lockedPdf()
{
    // Object 4 is a standard security handler dictionary with /V 1 /R 2, and the trailer names it
    // through /Encrypt. Its /O and /U values are the same 32 filler bytes written as hex, and the
    // trailer's /ID array repeats one identifier.
    const QByteArray key(32, '\x5A');
    const QByteArray id = "<0123456789abcdef0123456789abcdef>";
    return pdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                         "<< /Filter /Standard /V 1 /R 2 /O <" + key.toHex() + "> /U <" + key.toHex() + "> /P -4 >>"},
                        "/Encrypt 4 0 R /ID [" + id + id + "]");
}

QByteArray slowPdf(SlowPage kind, int count)
{
    // Page-wide shapes, so every one is drawn at any size.
    QByteArray content;
    // ManyFills writes count separate fill operators, each a triangle spanning the 600 by 800
    // media box. OneHugePath writes one moveto, then count pairs of lineto segments, then a single
    // fill.
    if (kind == SlowPage::ManyFills) {
        const QByteArray fill = "10 10 m 590 790 l 590 10 l f\n";
        // Each fill line is 29 bytes, so 1000 fills reserve 29,000 bytes up front instead of
        // growing the buffer repeatedly.
        content.reserve(fill.size() * count);
        for (int i = 0; i < count; ++i)
            content += fill;
    } else {
        const QByteArray segment = "590 790 l 10 20 l\n";
        // Each segment line is 18 bytes. The extra 16 bytes cover the opening moveto and the
        // closing fill, which together take 10.
        content.reserve(segment.size() * count + 16);
        content += "10 10 m\n";
        for (int i = 0; i < count; ++i)
            content += segment;
        content += "f\n";
    }
    // qCompress puts a 4-byte length before the zlib stream.
    const QByteArray stream = qCompress(content, 9).mid(4);
    // /Length must be the size of the compressed bytes, since that is what lies between stream and
    // endstream. /FlateDecode tells the reader to inflate them.
    return pdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R >>",
                         "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n"
                             + stream + "\nendstream"});
}

// Each paragraph's UTF-8 is spliced in without escaping, so any markup in it becomes part of the
// XML. The text and table namespaces are declared so such inner elements parse.
QByteArray odfContent(const QStringList& paragraphs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                     " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                     " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\">"
                     "<office:body><office:text>";
    for (const QString& p : paragraphs)
        xml += "<text:p text:style-name=\"P1\">" + p.toUtf8() + "</text:p>";
    return xml + "</office:text></office:body></office:document-content>";
}

QByteArray odfPackage(const QByteArray& contentXml, const QByteArray& type)
{
    // The mimetype entry comes first and carries the type argument, so the same function packages
    // text and spreadsheet documents. styles.xml and the manifest are empty stubs.
    return zipBytes({{"mimetype", type, true},
                     {"content.xml", contentXml},
                     {"styles.xml", "<office:document-styles/>"},
                     {"META-INF/manifest.xml", "<manifest:manifest/>"}});
}

// Each entry goes raw into a w:p with a Normal style, so callers pass run XML such as
// <w:r><w:t>…</w:t></w:r>. The w:sectPr follows the last paragraph.
QByteArray wordDocument(const QStringList& paragraphRuns)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (const QString& runs : paragraphRuns)
        xml += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>" + runs.toUtf8() + "</w:p>";
    return xml + "<w:sectPr/></w:body></w:document>";
}

QByteArray wordPackage(const QByteArray& documentXml)
{
    // The content types and relationships parts are empty stubs, so word/document.xml is the only
    // part that holds text.
    return zipBytes({{"[Content_Types].xml", "<Types/>"},
                     {"_rels/.rels", "<Relationships/>"},
                     {"word/document.xml", documentXml},
                     {"word/styles.xml", "<w:styles/>"}});
}

QByteArray sharedStrings(const QStringList& items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">";
    // Each item goes raw inside an si element, so callers supply its t or r children themselves.
    for (const QString& item : items)
        xml += "<si>" + item.toUtf8() + "</si>";
    return xml + "</sst>";
}

QByteArray workbookPackage(const QByteArray& sharedStringsXml)
{
    QList<ZipEntry> entries = {{"[Content_Types].xml", "<Types/>"},
                               {"xl/workbook.xml", "<workbook/>"},
                               {"xl/worksheets/sheet1.xml", "<worksheet/>"}};
    // A null array leaves xl/sharedStrings.xml out entirely, which gives a workbook with no shared
    // strings. An empty but non-null array still adds the part.
    if (!sharedStringsXml.isNull())
        entries.append({"xl/sharedStrings.xml", sharedStringsXml});
    return zipBytes(entries);
}

QByteArray slideXml(const QString& text)
{
    // Unlike the other builders, this one HTML-escapes the text, so "Roof beams & panels" reaches
    // the XML as "Roof beams &amp; panels".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
           "<p:cSld><p:spTree><p:sp><p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>"
           + text.toHtmlEscaped().toUtf8() + "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

QByteArray presentationPackage(const QList<QPair<QByteArray, QByteArray>>& slides)
{
    QList<ZipEntry> entries = {{"[Content_Types].xml", "<Types/>"}, {"ppt/presentation.xml", "<p:presentation/>"}};
    // Slides are appended in the order given. A caller passing slide1, slide10, slide2 gets them
    // zipped in that order, and ordering by slide number is left to the reader.
    for (const auto& [name, xml] : slides)
        entries.append({name, xml});
    return zipBytes(entries);
}

}  // namespace doctest
