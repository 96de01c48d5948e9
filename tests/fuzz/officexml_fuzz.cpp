// An XML part of an office package (OpenDocument content.xml, a Word body,
// Excel's shared strings, a PowerPoint slide), read for its words by each
// of the office readers. Whatever the bytes, no reader fetches anything
// (no entity resolver is installed) and every reader comes to the same
// verdict on whether the XML is well-formed.
#include "FuzzSupport.h"

#include "platform/documents/OfficeText.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    using platform::OfficeXml;
    bool verdict = false;
    bool first = true;
    for (OfficeXml kind : {OfficeXml::OpenDocument, OfficeXml::WordDocument, OfficeXml::SharedStrings, OfficeXml::Slide}) {
        QString text;
        const bool wellFormed = platform::officeXmlText(input, kind, &text);
        // Past the cap a reader stops early, before any later fault.
        const bool capped = text.size() >= platform::kMaxOfficePartChars;
        fuzz::check(text.size() <= platform::kMaxOfficePartChars + 64, "a part's text passed its cap");
        if (capped)
            return 0;
        if (!first)
            fuzz::check(wellFormed == verdict, "the readers disagree on whether the XML is well-formed");
        verdict = wellFormed;
        first = false;
    }
    return 0;
}
