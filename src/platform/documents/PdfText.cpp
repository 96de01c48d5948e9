/*
 * Reads the text of a PDF page by page with poppler-qt6. readPdfText reads through its own
 * duplicate of the caller's descriptor, which a QFile owns. It refuses documents poppler cannot
 * load, locked ones and ones without pages, then passes each page's text to the sink until the
 * sink, a cancel or the page cap stops it.
 */
#include "platform/documents/PdfText.h"

#include <QFile>
#include <QRectF>
#include <QVariant>

#include <poppler-qt6.h>

#include <unistd.h>

#include <memory>
#include <mutex>

namespace platform {

void silencePopplerErrors()
{
    static std::once_flag once;
    // call_once installs the handler only once, even when several threads open PDFs at the same
    // moment; the empty lambda drops every message.
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); });
}

ContentError readPdfText(int fd, const TextSink& sink, const std::atomic_bool* cancel)
{
    silencePopplerErrors();
    // QFile closes the duplicate when it goes (AutoCloseHandle), so the caller's fd stays open;
    // the two descriptors still share one file offset.
    const int own = ::dup(fd);
    if (own < 0)
        return ContentError::CannotOpen;
    QFile device;
    // When the open fails, QFile has not taken the handle, so it is closed here.
    if (!device.open(own, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(own);
        return ContentError::CannotOpen;
    }
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&device);
    if (!document)
        return ContentError::Damaged;
    if (document->isLocked())
        return ContentError::Locked;
    const int pages = document->numPages();
    if (pages < 1)
        return ContentError::Damaged;
    // For a PDF of 6000 pages, n stops at 4999, so the last page handed over is 5000.
    for (int n = 0; n < std::min(pages, kMaxPdfTextPages); ++n) {
        if (isCancelled(cancel))
            return ContentError::Cancelled;
        const std::unique_ptr<Poppler::Page> page = document->page(n);
        if (!page)
            continue;  // one broken page does not hide the words of the others
        // A sink that returns false ends the loop; the result is still None unless a cancel came
        // meanwhile.
        if (!sink(page->text(QRectF()), n + 1))
            break;
    }
    // Checked again so that a cancel during the last page or sink call is reported.
    return isCancelled(cancel) ? ContentError::Cancelled : ContentError::None;
}

}  // namespace platform
