// Makes office-like PDFs and times pictures of their first pages on one
// thread, through the thumbnail service as the views ask for them.
//
//   bench_previews generate DIR COUNT
//   bench_previews time DIR SIZE
//
// "time" prints one line "ms_per_pdf N" for the PDFs in DIR, the shared
// thumbnail cache switched off (every picture is drawn).
#include "platform/thumbnails/ThumbnailCache.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// A letter-like document of three pages: a letterhead, a photo-like
// picture, a table drawn with lines and a few paragraphs in two fonts, as
// office programs export them (fonts embedded, the picture as a JPEG-less
// raster image).
void writeDocument(const QString& path, unsigned seed)
{
    std::mt19937 rng(seed);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter p(&writer);
    const QRect page = writer.pageLayout().paintRectPixels(300);
    QImage picture(480, 320, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 255 / picture.width() + int(seed) * 13) % 256, y * 255 / picture.height(),
                                        int(rng() % 64) + 128));
    const QStringList words = {"order", "delivery", "crane", "roof", "beam", "panel", "invoice", "site",
                               "workshop", "customer", "estimate", "payment", "week", "insulation"};
    for (int n = 0; n < 3; ++n) {
        if (n)
            writer.newPage();
        p.fillRect(0, 0, page.width(), page.height() / 10, QColor::fromHsv(int(seed * 37 % 360), 160, 150));
        QFont title(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(150, 0, page.width() - 300, page.height() / 10), Qt::AlignVCenter,
                   QStringLiteral("Document %1, page %2").arg(seed).arg(n + 1));
        p.drawImage(QRect(150, page.height() / 10 + 100, page.width() / 3, page.width() / 4.5), picture);
        p.setPen(Qt::black);
        QFont body(n % 2 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"), 10);
        p.setFont(body);
        int y = page.height() / 10 + 100 + page.width() / 4 + 100;
        for (int line = 0; line < 40 && y < page.height() - 400; ++line) {
            QString text;
            for (int w = 0; w < 12; ++w)
                text += words[int(rng() % words.size())] + QLatin1Char(' ');
            p.drawText(150, y, text);
            y += 60;
        }
        for (int r = 0; r <= 6; ++r)
            p.drawLine(150, y + r * 40, page.width() - 150, y + r * 40);
    }
    p.end();
}

int generate(const QString& dir, int count)
{
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("document-%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::exists(path))
            writeDocument(path, unsigned(i + 1));
    }
    return 0;
}

int time(const QString& dir, int size)
{
    platform::ThumbnailCache::setEnabled(false);
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QElapsedTimer timer;
    timer.start();
    int made = 0;
    for (const QString& name : names) {
        const QImage image = platform::makeThumbnail(QDir(dir).filePath(name), QSize(size, size));
        made += !image.isNull();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (made != names.size())
        std::fprintf(stderr, "only %d of %lld pictures made\n", made, static_cast<long long>(names.size()));
    std::printf("ms_per_pdf %.2f\n", names.isEmpty() ? 0.0 : ms / double(names.size()));
    return made == names.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("generate"))
        return generate(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("time"))
        return time(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: bench_previews generate DIR COUNT | time DIR SIZE\n");
    return 2;
}
