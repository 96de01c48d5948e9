#include "platform/thumbnails/PdfThumbnailer.h"

#include "platform/documents/PdfText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QVariant>

#include <poppler-qt6.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

std::atomic<int> g_timeLimitMs{kPdfRenderTimeLimitMs};

// Drawings left behind past their time limit and still running. Beyond
// kMaxLeftBehind the worker waits for its own drawing to end, so hostile
// files cannot pile up threads without bound (docs/platform.md).
std::atomic<int> g_leftBehind{0};
constexpr int kMaxLeftBehind = 2;

// One drawing, shared by the worker that asked and the thread that draws:
// whichever lets go last frees it.
struct Drawing {
    int fd = -1;  // the drawing thread's own duplicate, closed by its QFile
    QSize box;
    QDeadlineTimer deadline;
    std::atomic<bool> abandoned{false};

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool leftBehind = false;
    QImage image;
    ThumbnailError why = ThumbnailError::Corrupt;
};

bool shouldStop(const QVariant& closure)
{
    const auto* drawing = static_cast<const Drawing*>(closure.value<void*>());
    return drawing->abandoned || drawing->deadline.hasExpired();
}

QImage draw(Drawing& drawing, ThumbnailError* why)
{
    QFile device;
    if (!device.open(drawing.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(drawing.fd);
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
    const double scale = std::min(drawing.box.width() / points.width(), drawing.box.height() / points.height());
    const double dpi = 72.0 * scale;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::TextHinting);
    document->setPaperColor(Qt::white);
    QImage image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, shouldStop,
                                       QVariant::fromValue(static_cast<void*>(&drawing)));
    // A drawing stopped by the callback still hands back its half-drawn page.
    if (drawing.abandoned || drawing.deadline.hasExpired()) {
        *why = ThumbnailError::TimedOut;
        return {};
    }
    if (image.isNull()) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    *why = ThumbnailError::None;
    return image;
}

}  // namespace

void setPdfRenderTimeLimitMs(int ms) { g_timeLimitMs = ms > 0 ? ms : kPdfRenderTimeLimitMs; }
int pdfRenderTimeLimitMs() { return g_timeLimitMs; }

QImage renderPdfFirstPage(const ThumbnailSource& file, QSize box, ThumbnailError* why)
{
    silencePopplerErrors();
    auto drawing = std::make_shared<Drawing>();
    drawing->box = box;
    // Poppler reads through its own duplicate, from wherever it seeks.
    drawing->fd = ::dup(file.fd());
    if (drawing->fd < 0) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    drawing->deadline = QDeadlineTimer(pdfRenderTimeLimitMs());
    // The abort callback is asked between drawing operations only: one
    // operation, such as filling a path of a million segments, or a parse
    // that never ends, runs on regardless. So poppler works on a thread of
    // its own, and the worker that asked walks away at the time limit.
    std::thread([drawing] {
        ThumbnailError why = ThumbnailError::Corrupt;
        QImage image = draw(*drawing, &why);
        const std::lock_guard lock(drawing->mutex);
        drawing->image = std::move(image);
        drawing->why = why;
        drawing->done = true;
        if (drawing->leftBehind)
            --g_leftBehind;
        drawing->finished.notify_all();
    }).detach();

    std::unique_lock lock(drawing->mutex);
    const auto until = std::chrono::steady_clock::now()
                       + std::chrono::milliseconds(std::max<qint64>(0, drawing->deadline.remainingTime()));
    if (!drawing->finished.wait_until(lock, until, [&] { return drawing->done; })) {
        drawing->abandoned = true;
        if (g_leftBehind.fetch_add(1) < kMaxLeftBehind) {
            drawing->leftBehind = true;
            *why = ThumbnailError::TimedOut;
            return {};
        }
        --g_leftBehind;
        drawing->finished.wait(lock, [&] { return drawing->done; });
    }
    *why = drawing->why;
    return std::move(drawing->image);
}

}  // namespace platform
