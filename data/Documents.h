#pragma once

#include <QByteArray>
#include <QStringList>

// Small office-like documents whose bytes are valid files of their kind.

// A one-page PDF showing the lines in Helvetica.
QByteArray pdfDocument(const QStringList& lines);
// A rich-text document: a bold heading, then one paragraph per line.
QByteArray rtfDocument(const QString& heading, const QStringList& paragraphs);
