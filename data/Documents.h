#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QStringList>

// Small office-like documents whose bytes are valid files of their kind.

// A one-page PDF showing the lines in Helvetica.
QByteArray pdfDocument(const QStringList& lines);
// A rich-text document: a bold heading, then one paragraph per line.
QByteArray rtfDocument(const QString& heading, const QStringList& paragraphs);

// Documents drawn and packed by the real formats' writers: PDF pages through
// QPdfWriter (a coloured letterhead band above the text, so a picture of the
// first page is told from a type icon at a glance), the OpenDocument and
// Office Open XML packages through libzip (ZipWriter.h). Need a
// QGuiApplication (fonts).
struct PagedDocument {
    QString title;
    QStringList lines;  // the first page's text; "\f" starts a new page
    QColor band;
};
QByteArray drawnPdf(const PagedDocument& document);
// An OpenDocument text; `thumbnail` (PNG bytes) goes to
// Thumbnails/thumbnail.png when not empty.
QByteArray odtDocument(const QString& heading, const QStringList& paragraphs, const QByteArray& thumbnail);
// A Word document; `thumbnail` (JPEG bytes) goes to docProps/thumbnail.jpeg
// when not empty.
QByteArray docxDocument(const QString& heading, const QStringList& paragraphs, const QByteArray& thumbnail);
// A plain-text mail as a mail program saves it (.eml).
QByteArray mailMessage(const QString& from, const QString& to, const QString& subject, const QStringList& body);
// A small picture of the first page of such a document, as an office
// program makes it for its package.
QImage documentPicture(const QString& heading, const QStringList& paragraphs, QColor band);
