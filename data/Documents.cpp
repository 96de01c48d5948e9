/*
 * Builds sample office files as raw bytes: a one-page PDF and an RTF are written by hand, a PDF
 * with pages is painted through QPdfWriter, the ODT and DOCX packages are XML parts handed to
 * zipBytes, and a mail is plain headers plus body. The hand-written PDF records each object's byte
 * offset as it appends it, so that the cross-reference table can point back at them.
 * documentPicture returns a QImage, while odtDocument and docxDocument take already encoded
 * thumbnail bytes and add the matching manifest or relationship entry only when those bytes are
 * not empty.
 */
#include "Documents.h"

#include "ZipWriter.h"

#include <QBuffer>
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Converts to Latin-1 first, so characters outside it become '?'. Parentheses and backslash
// delimit PDF literal strings and get a backslash, e.g. a(b) becomes a\(b\).
QByteArray pdfEscaped(const QString& text)
{
    QByteArray out;
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

QByteArray pdfDocument(const QStringList& lines)
{
    // Text object with font F1 at 16 pt, starting 72 points from the left and 760 from the bottom
    // of the 792-point page, with 20-point leading; each line is shown by Tj, and T* then moves to
    // the next line.
    QByteArray content = "BT /F1 16 Tf 72 760 Td 20 TL\n";
    for (const QString& line : lines)
        content += "(" + pdfEscaped(line) + ") Tj T*\n";
    content += "ET\n";

    // Objects are numbered by position, 1 to 5, which is what the "N 0 R" references assume:
    // catalog 1 points at pages 2, and page 3 points at content 4 and font 5. The stream's Length
    // is content's byte count.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it is the object's starting byte,
        // as its xref entry needs.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table starts at object 0, the required free entry, so it lists objects.size() + 1
    // entries, which is 6 here.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\n";
    // startxref gives the byte offset of the "xref" keyword, which was recorded before the table
    // was appended.
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray rtfDocument(const QString& heading, const QStringList& paragraphs)
{
    auto escaped = [](const QString& text) {
        QByteArray out;
        for (QChar c : text) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            if (c.unicode() < 128)
                out += char(c.unicode());
            else
                out += "\\u" + QByteArray::number(qint16(c.unicode())) + "?";
        }
        return out;
    };
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\n";
    // \fs counts half-points, so the heading is 16 pt bold and the body 11 pt; \b0 turns the bold
    // off.
    rtf += "\\f0\\fs32\\b " + escaped(heading) + "\\b0\\fs22\\par\n";
    for (const QString& p : paragraphs)
        rtf += escaped(p) + "\\par\n";
    rtf += "}\n";
    return rtf;
}

namespace {

QByteArray xmlEscaped(const QString& text)
{
    // toHtmlEscaped replaces <, >, & and " with entities before the UTF-8 conversion, so the text
    // can go into XML element content.
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

QByteArray drawnPdf(const PagedDocument& document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The QBuffer writes into bytes, so the returned array holds the PDF once painter.end() has
    // finished it.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one device pixel is one point, so the A4 page measures about 595 x 842 units and
    // all sizes below are in points.
    writer.setResolution(72);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("make_sample_workspace"));
    QPainter painter(&writer);
    const QRect page(QPoint(0, 0), writer.pageLayout().paintRectPixels(72).size());
    // This runs again after each newPage. The band fills the top eighth of the page with the title
    // centred vertically in it; the font is then reset to 14-pixel regular black for the body.
    auto letterhead = [&] {
        painter.fillRect(QRect(0, 0, page.width(), page.height() / 8), document.band);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(48, 0, page.width() - 96, page.height() / 8), Qt::AlignVCenter, document.title);
        font.setPixelSize(14);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(Qt::black);
    };
    letterhead();
    // The body starts 48 units below the band, and drawText(x, y, text) places the baseline at y.
    int y = page.height() / 8 + 48;
    for (const QString& line : document.lines) {
        // A line that is exactly "\f" starts a new page and is not drawn. Pages break only there,
        // because y is not checked against the page height.
        if (line == QLatin1String("\f")) {
            writer.newPage();
            letterhead();
            y = page.height() / 8 + 48;
            continue;
        }
        painter.drawText(48, y, line);
        y += 22;
    }
    // Ending the painter finishes the PDF in the buffer; until then bytes is incomplete.
    painter.end();
    return bytes;
}

QImage documentPicture(const QString& heading, const QStringList& paragraphs, QColor band)
{
    // The ratio 256 / 181 ≈ 1.414 matches an A-series page, so the picture has a page's
    // proportions.
    QImage image(181, 256, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), 32, band);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, image.width() - 16, 32), Qt::AlignVCenter, heading);
    font.setPixelSize(7);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 48;
    for (const QString& p : paragraphs) {
        // Each paragraph wraps inside a box 16 pixels narrower than the image. The next paragraph
        // starts 24 pixels lower, however many lines this one wrapped to.
        painter.drawText(QRect(8, y, image.width() - 16, 40), Qt::TextWordWrap, p);
        y += 24;
    }
    return image;
}

QByteArray odtDocument(const QString& heading, const QStringList& paragraphs, const QByteArray& thumbnail)
{
    // The mimetype entry holds this string, and the manifest repeats it for the root entry "/".
    const QByteArray type = "application/vnd.oasis.opendocument.text";
    QByteArray body;
    body += "<text:h text:outline-level=\"1\">" + xmlEscaped(heading) + "</text:h>";
    for (const QString& p : paragraphs)
        body += "<text:p>" + xmlEscaped(p) + "</text:p>";
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
        "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>\n";
    const QByteArray meta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.3\">"
        "<office:meta><dc:title>" + xmlEscaped(heading) + "</dc:title></office:meta></office:document-meta>\n";
    QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"" + type + "\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n";
    // The manifest lists the thumbnail only when one is stored, matching the optional zip entry
    // below.
    if (!thumbnail.isEmpty())
        manifest += " <manifest:file-entry manifest:full-path=\"Thumbnails/thumbnail.png\" manifest:media-type=\"image/png\"/>\n";
    manifest += "</manifest:manifest>\n";
    // The type comes first and stored, so that it is readable at a fixed
    // offset (the OpenDocument rule that type sniffers rely on).
    QList<ZipEntry> entries = {{"mimetype", type, true}, {"content.xml", content}, {"meta.xml", meta},
                               {"META-INF/manifest.xml", manifest}};
    if (!thumbnail.isEmpty())
        entries.append({"Thumbnails/thumbnail.png", thumbnail, true});
    return zipBytes(entries);
}

QByteArray docxDocument(const QString& heading, const QStringList& paragraphs, const QByteArray& thumbnail)
{
    QByteArray body = "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t>" + xmlEscaped(heading)
                      + "</w:t></w:r></w:p>";
    for (const QString& p : paragraphs)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + xmlEscaped(p) + "</w:t></w:r></w:p>";
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body
        + "</w:body></w:document>\n";
    // Default entries cover every .rels, .xml and .jpeg part by extension, so the optional
    // thumbnail needs no Override; only document.xml gets its specific main-document type.
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
        "<Override PartName=\"/word/document.xml\""
        " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>\n";
    // rId1 links the package to word/document.xml. rId2 is added only with a thumbnail and points
    // at docProps/thumbnail.jpeg, whose .jpeg type the Default above already declares.
    QByteArray relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
        " Target=\"word/document.xml\"/>";
    if (!thumbnail.isEmpty())
        relations += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\""
                     " Target=\"docProps/thumbnail.jpeg\"/>";
    relations += "</Relationships>\n";
    // [Content_Types].xml and _rels/.rels have fixed names, and a reader locates every other part
    // through them.
    QList<ZipEntry> entries = {{"[Content_Types].xml", types}, {"_rels/.rels", relations},
                               {"word/document.xml", document}};
    if (!thumbnail.isEmpty())
        entries.append({"docProps/thumbnail.jpeg", thumbnail, true});
    return zipBytes(entries);
}

QByteArray mailMessage(const QString& from, const QString& to, const QString& subject, const QStringList& body)
{
    QByteArray mail;
    mail += "From: " + from.toUtf8() + "\r\n";
    mail += "To: " + to.toUtf8() + "\r\n";
    mail += "Subject: " + subject.toUtf8() + "\r\n";
    // A fixed Date header, so that the generated bytes are the same on every run.
    mail += "Date: Tue, 10 Mar 2026 08:15:00 +0100\r\n";
    // The Message-ID is the subject's qHash written in hexadecimal.
    mail += "Message-ID: <" + QByteArray::number(qHash(subject), 16) + "@sample.invalid>\r\n";
    // The blank line ends the headers. The 8bit transfer encoding lets the UTF-8 body go
    // unencoded, each line ending in CRLF like the headers.
    mail += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    for (const QString& line : body)
        mail += line.toUtf8() + "\r\n";
    return mail;
}
