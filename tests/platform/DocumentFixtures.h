#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Documents made in the tests, as their writers lay them out: PDFs drawn
// by QPdfWriter, office packages zipped by data/ZipWriter around the XML a
// word processor writes.
namespace doctest {

// A PDF with one page per entry, each drawn as lines of text.
QByteArray pdfWithText(const QStringList& pages);

// A one-page PDF locked by the standard security handler: no password
// opens it (its user key matches none).
QByteArray lockedPdf();

// A one-page PDF built to be slow to draw, small on disk (its content is
// Flate-compressed): `count` filled triangles, each a drawing operation of
// its own, or one path of `count` double segments filled by one operation.
enum class SlowPage { ManyFills, OneHugePath };
QByteArray slowPdf(SlowPage kind, int count);

// content.xml of an OpenDocument text with one text:p per paragraph (its
// text placed raw: callers may put spans and text:s inside).
QByteArray odfContent(const QStringList& paragraphs);
QByteArray odfPackage(const QByteArray& contentXml, const QByteArray& type = "application/vnd.oasis.opendocument.text");

// word/document.xml with one w:p per paragraph, each given as the XML of
// its runs, and its package.
QByteArray wordDocument(const QStringList& paragraphRuns);
QByteArray wordPackage(const QByteArray& documentXml);

QByteArray sharedStrings(const QStringList& items);
QByteArray workbookPackage(const QByteArray& sharedStringsXml);

// A slide whose one text box holds `text`, and a package of slides
// (name, XML) in the order given.
QByteArray slideXml(const QString& text);
QByteArray presentationPackage(const QList<QPair<QByteArray, QByteArray>>& slides);

}  // namespace doctest
