/*
 * Extracts the text of office document packages. readOfficeText opens the zip on a file descriptor
 * through ZipPackage, picks the XML parts that hold words for the package kind, and passes each
 * part through officeXmlText to the caller's sink. officeXmlText hands OpenDocument parts to
 * odfText, which matches elements by namespace URI, and every other kind to ooxmlText, which
 * matches local names in any namespace. Both stream with QXmlStreamReader, add characters only
 * inside paragraph or run elements, write tabs and line breaks for cells, paragraphs and breaks,
 * and stop once a part's text reaches kMaxOfficePartChars.
 */
#include "platform/documents/OfficeText.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Elements are matched by URI rather than prefix, so a document that binds another prefix to these
// namespaces still reads.
const QString kOdfText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kOdfTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");

constexpr int kMaxOdfSpaces = 64;

// OpenDocument keeps its words as character data of text:p and text:h
// (spans and links inside them); deleted text of tracked changes lives in
// text:tracked-changes and is no part of the document any more.
bool odfText(QXmlStreamReader& xml, QString* text)
{
    // This is a counter, not a flag, so a paragraph nested inside another leaves the outer one
    // open when it ends.
    int inParagraph = 0;
    // The size check runs before each token, so a part may pass the limit by one token's text.
    // Stopping here is no error: the function still returns true.
    while (!xml.atEnd() && text->size() < kMaxOfficePartChars) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (xml.namespaceUri() != kOdfText)
                break;
            const QStringView name = xml.name();
            if (name == u"p" || name == u"h") {
                ++inParagraph;
            } else if (name == u"s") {
                // A missing or non-numeric c gives 0, which is clamped to one space; c="1000" is
                // clamped to kMaxOdfSpaces, so it writes 64.
                const int count = xml.attributes().value(kOdfText, QStringLiteral("c")).toInt();
                *text += QString(std::clamp(count, 1, kMaxOdfSpaces), u' ');
            } else if (name == u"tab") {
                *text += u'\t';
            } else if (name == u"line-break") {
                *text += u'\n';
            } else if (name == u"tracked-changes") {
                // skipCurrentElement consumes the whole subtree, so deleted text never reaches the
                // Characters case.
                xml.skipCurrentElement();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // A line break after each paragraph and a tab after each table cell keep the words of
            // neighbouring cells and paragraphs apart.
            if (xml.namespaceUri() == kOdfText && (xml.name() == u"p" || xml.name() == u"h")) {
                inParagraph = std::max(0, inParagraph - 1);
                *text += u'\n';
            } else if (xml.namespaceUri() == kOdfTable && xml.name() == u"table-cell") {
                *text += u'\t';
            }
            break;
        case QXmlStreamReader::Characters:
            if (inParagraph > 0)
                *text += xml.text();
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

// Office Open XML keeps its words in "t" elements (w:t, a:t, the shared
// strings' t, math's m:t), whatever the namespace; deleted text (w:delText)
// and field codes (w:instrText) are other elements and stay out. Phonetic
// guides (rPh) repeat a cell's words in another script.
bool ooxmlText(QXmlStreamReader& xml, QString* text)
{
    int inRun = 0;
    while (!xml.atEnd() && text->size() < kMaxOfficePartChars) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Only local names are compared, so w:t, a:t and m:t all open a run. Characters
            // outside a t element are dropped.
            const QStringView name = xml.name();
            if (name == u"t")
                ++inRun;
            else if (name == u"tab")
                *text += u'\t';
            else if (name == u"br" || name == u"cr")
                *text += u'\n';
            else if (name == u"rPh")
                xml.skipCurrentElement();
            break;
        }
        case QXmlStreamReader::EndElement: {
            // p ends a paragraph of a document or slide, si ends one shared string of a workbook,
            // and tc ends a table cell.
            const QStringView name = xml.name();
            if (name == u"t")
                inRun = std::max(0, inRun - 1);
            else if (name == u"p" || name == u"si")
                *text += u'\n';
            else if (name == u"tc")
                *text += u'\t';
            break;
        }
        case QXmlStreamReader::Characters:
            if (inRun > 0)
                *text += xml.text();
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

ContentError contentErrorOf(ZipError error)
{
    // Only None, CannotOpen and TooLarge keep their meaning; every other zip error reads as a
    // damaged document.
    switch (error) {
    case ZipError::None: return ContentError::None;
    case ZipError::CannotOpen: return ContentError::CannotOpen;
    case ZipError::TooLarge: return ContentError::TooLarge;
    default: return ContentError::Damaged;
    }
}

// The slides' part names in their numbers' order (slide2 before slide10).
std::vector<QByteArray> slideParts(const ZipPackage& package)
{
    std::vector<std::pair<int, QByteArray>> numbered;
    const QByteArray prefix = "ppt/slides/slide";
    for (const QByteArray& name : package.entryNames()) {
        if (!name.startsWith(prefix) || !name.endsWith(".xml"))
            continue;
        bool ok = false;
        // The number is what lies between the prefix and ".xml": "ppt/slides/slide10.xml" gives
        // 10. A name whose middle is not a number, or is 0 or negative, is left out.
        const int number = name.mid(prefix.size(), name.size() - prefix.size() - 4).toInt(&ok);
        if (ok && number > 0)
            numbered.emplace_back(number, name);
    }
    // The pairs sort by number first, so slide2 comes before slide10, where a plain name sort
    // would put slide10 first.
    std::sort(numbered.begin(), numbered.end());
    std::vector<QByteArray> names;
    for (auto& [number, name] : numbered)
        names.push_back(name);
    return names;
}

}  // namespace

bool officeXmlText(const QByteArray& xml, OfficeXml kind, QString* text)
{
    // Clears *text before reading, so a failed parse leaves only what this part produced.
    text->clear();
    QXmlStreamReader reader(xml);
    return kind == OfficeXml::OpenDocument ? odfText(reader, text) : ooxmlText(reader, text);
}

ContentError readOfficeText(int fd, OfficePackage kind, const TextSink& sink, const std::atomic_bool* cancel,
                            const ZipLimits& limits)
{
    ZipPackage package(limits);
    // An archive that fails to open is reported through contentErrorOf before any part is chosen.
    if (!package.open(fd))
        return contentErrorOf(package.error());
    struct Part {
        QByteArray name;
        OfficeXml xml;
        bool required;
    };
    std::vector<Part> parts;
    switch (kind) {
    case OfficePackage::OpenDocument:
        parts.push_back({"content.xml", OfficeXml::OpenDocument, true});
        break;
    case OfficePackage::WordDocument:
        parts.push_back({"word/document.xml", OfficeXml::WordDocument, true});
        break;
    case OfficePackage::Workbook:
        // A workbook of numbers only has no shared strings.
        parts.push_back({"xl/sharedStrings.xml", OfficeXml::SharedStrings, false});
        break;
    case OfficePackage::Presentation:
        // Slides come from the archive's entry names, so a presentation with no slide parts reads
        // nothing and returns None.
        for (const QByteArray& name : slideParts(package))
            parts.push_back({name, OfficeXml::Slide, true});
        break;
    }
    int page = 0;
    for (const Part& part : parts) {
        // Cancellation is checked before each part, so a set flag ends the read within one part.
        if (isCancelled(cancel))
            return ContentError::Cancelled;
        ZipError why = ZipError::None;
        const QByteArray xml = package.read(part.name.constData(), &why);
        // Only the optional shared strings may be missing; a missing required part makes the
        // package Damaged.
        if (why == ZipError::Missing && !part.required)
            continue;
        if (why != ZipError::None && why != ZipError::Empty)
            return why == ZipError::Missing ? ContentError::Damaged : contentErrorOf(why);
        // The page is raised before the empty-part check, so an empty slide still takes its place.
        // With slides 1, 3 and 5 present, they become pages 1, 2 and 3.
        if (kind == OfficePackage::Presentation)
            ++page;
        QString text;
        if (why == ZipError::Empty)
            continue;  // a part without bytes holds no words, and is no fault
        if (!officeXmlText(xml, part.xml, &text))
            return ContentError::Damaged;
        // A false return from the sink stops reading the remaining parts.
        if (!sink(text, page))
            break;
    }
    // The flag is checked once more, so a cancel that made the sink stop is reported as Cancelled
    // rather than None.
    return isCancelled(cancel) ? ContentError::Cancelled : ContentError::None;
}

}  // namespace platform
