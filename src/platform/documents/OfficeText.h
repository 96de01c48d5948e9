#pragma once

#include "platform/documents/BoundedZip.h"
#include "platform/documents/DocumentText.h"

#include <QByteArray>
#include <QString>

// The words of office documents, from the XML parts of their packages:
// OpenDocument (content.xml) and Office Open XML (the Word body, the Excel
// shared strings, the PowerPoint slides). Read with QXmlStreamReader, which
// never fetches an external entity and caps the expansion of internal ones:
// no resolver is ever installed. Any thread.
namespace platform {

enum class OfficeXml {
    OpenDocument,   // content.xml of .odt, .ods, .odp: text:p and text:h
    WordDocument,   // word/document.xml: w:t runs, w:p paragraphs
    SharedStrings,  // xl/sharedStrings.xml: one line per si, phonetic runs left out
    Slide,          // ppt/slides/slideN.xml: a:t runs, a:p paragraphs
};

enum class OfficePackage { OpenDocument, WordDocument, Workbook, Presentation };

// Text of one part this long is enough to find words in; the rest of a
// part is not read.
constexpr qsizetype kMaxOfficePartChars = qsizetype(32) << 20;

// The text of one XML part: a line break after each paragraph (and each
// cell and shared string), tabs and line breaks of the document kept, the
// spaces of ODF's text:s written out (at most 64 at a time). False when
// the XML is not well-formed; *text then holds what came before the fault.
bool officeXmlText(const QByteArray& xml, OfficeXml kind, QString* text);

// Reads the package open on `fd` and hands the text of its parts to `sink`:
// one part for a document or workbook (page 0), one per slide for a
// presentation (page = its place among the slides, by their part numbers).
// Damaged when the zip or its main part is damaged, its main part is
// missing or a part is not well-formed XML; TooLarge past the zip limits.
ContentError readOfficeText(int fd, OfficePackage kind, const TextSink& sink, const std::atomic_bool* cancel,
                            const ZipLimits& limits = ZipLimits());

}  // namespace platform
