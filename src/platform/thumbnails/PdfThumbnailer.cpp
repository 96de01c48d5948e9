#include "platform/thumbnails/PdfThumbnailer.h"

#include "platform/documents/PdfText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QVariant>

#include <poppler-qt6.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool pastDeadline(const QVariant& closure)
{
    return static_cast<const QDeadlineTimer*>(closure.value<void*>())->hasExpired();
}

}  // namespace

QImage renderPdfFirstPage(const ThumbnailSource& file, QSize box, ThumbnailError* why)
{
    silencePopplerErrors();
    // Poppler reads through its own duplicate, from wherever it seeks.
    const int fd = ::dup(file.fd());
    if (fd < 0) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    QFile device;
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&device);
    if (!document) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    if (document->isLocked()) {
        *why = ThumbnailError::Locked;
        return {};
    }
    if (document->numPages() < 1) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    // The page size in points (1/72 inch), already turned by the page's
    // own rotation, as renderToImage draws it.
    const QSizeF points = page ? page->pageSizeF() : QSizeF();
    if (!page || !(points.width() >= 1) || !(points.height() >= 1)) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    const double scale = std::min(box.width() / points.width(), box.height() / points.height());
    const double dpi = 72.0 * scale;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::TextHinting);
    document->setPaperColor(Qt::white);
    QDeadlineTimer deadline(kPdfRenderTimeLimitMs);
    QImage image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, pastDeadline,
                                       QVariant::fromValue(static_cast<void*>(&deadline)));
    if (image.isNull() || deadline.hasExpired()) {
        *why = deadline.hasExpired() ? ThumbnailError::TimedOut : ThumbnailError::Corrupt;
        return {};
    }
    *why = ThumbnailError::None;
    return image;
}

}  // namespace platform
