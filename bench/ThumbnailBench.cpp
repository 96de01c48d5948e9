// Makes photo-like JPEGs and times thumbnails of them on one thread.
//
//   bench_thumbnails generate DIR COUNT [WIDTH HEIGHT]
//   bench_thumbnails time DIR SIZE [ours|bare]
//
// "time" prints one line "ms_per_photo N" for the JPEGs in DIR: "ours" goes
// through platform::makeThumbnail, "bare" is a plain libjpeg decode at 1/8
// scale (no thumbnail made), the floor any JPEG thumbnailer stands on.
#include "data/JpegWriter.h"
#include "platform/thumbnails/Thumbnailer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

// Smooth gradients and soft shapes under sensor-like noise: the entropy of
// a real photo at quality 90 (a few MB for 12 Mpx), not of white noise.
QImage photoLike(int width, int height, unsigned seed)
{
    // Three 8-bit channels per pixel, so each scanline holds R, G, B at 3 * x, 3 * x + 1 and 3 * x
    // + 2.
    QImage image(width, height, QImage::Format_RGB888);
    // Seeded from the photo number, so a given seed always gives the same phases and hence the
    // same image.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> phase(0.0f, 6.28f);
    const float p1 = phase(rng), p2 = phase(rng), p3 = phase(rng);
    // State of a linear congruential generator, advanced once per pixel; unsigned arithmetic wraps
    // modulo 2^32.
    std::uint32_t noise = seed * 2654435761u + 1;
    // The waves are separable or depend on x - y only: tabulate them.
    std::vector<float> waveX(width), waveY(height), blob(std::size_t(width) + height);
    for (int x = 0; x < width; ++x)
        waveX[x] = std::sin(float(x) / width * 9.0f + p1);
    for (int y = 0; y < height; ++y)
        waveY[y] = std::cos(float(y) / height * 7.0f + p2);
    // blob is indexed by x - y + height, which runs from 1 (x = 0, y = height - 1) to width +
    // height - 1, so width + height entries cover it and d - height recovers x - y.
    for (int d = 0; d < width + height; ++d)
        blob[d] = std::sin((float(d - height) / width) * 23.0f + p3);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const float fy = float(y) / height;
        for (int x = 0; x < width; ++x) {
            const float fx = float(x) / width;
            noise = noise * 1664525u + 1013904223u;
            // The top 8 bits of the state, taken modulo 25 and shifted down by 12, give noise from
            // -12 to 12, added equally to all three channels.
            const int n = int((noise >> 24) % 25) - 12;
            const float wave = waveX[x] * waveY[y];
            const float b2 = blob[std::size_t(x - y + height)];
            const int r = int(120 + 90 * fx + 30 * wave) + n;
            const int g = int(90 + 100 * fy + 25 * b2) + n;
            const int b = int(150 - 80 * fx * fy + 40 * wave * b2) + n;
            // The clamp saturates any sum outside 0..255 instead of letting the uchar cast wrap
            // it.
            row[3 * x] = uchar(std::clamp(r, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(g, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(b, 0, 255));
        }
    }
    return image;
}

int generate(const QString& dir, int count, int width, int height)
{
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        // Names are zero-padded to three digits (photo-007.jpg), so the name-sorted listing in
        // timeAll meets them in creation order up to 999.
        const QString path = QDir(dir).filePath(QStringLiteral("photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        // Existing files are kept, so a second run on the same DIR only adds the missing photos,
        // even if it was given a different size.
        if (QFile::exists(path))
            continue;
        // Seed i + 1 makes each photo different yet reproducible; all are written at quality 90.
        if (!writeJpeg(path, photoLike(width, height, unsigned(i + 1)), 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

bool bareDecode(const QString& path)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // Reading the header first fills in the image size, so the scale can be set before
    // decompression starts.
    jpeg_read_header(&cinfo, TRUE);
    // At 1/8 scale, with the fast integer DCT and plain upsampling, libjpeg does the least work a
    // full decode can; e.g. a 4000x3000 photo comes out as 500x375.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // One row buffer is reused for every scanline. The pixels are thrown away, because only the
    // decode time matters.
    std::vector<JSAMPLE> row(std::size_t(cinfo.output_width) * cinfo.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return true;
}

int timeAll(const QString& dir, int size, const QString& mode)
{
    // Only *.jpg files, in name order, are timed.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no JPEG files in %s\n", qPrintable(dir));
        return 1;
    }
    QElapsedTimer timer;
    // The timer covers the whole loop, so the result is total time divided by the number of files.
    timer.start();
    for (const QString& name : names) {
        const QString path = QDir(dir).filePath(name);
        // Any mode other than "bare" goes through makeThumbnail. A null image counts as failure
        // and ends the run with exit code 1.
        const bool ok = mode == QLatin1String("bare") ? bareDecode(path)
                                                      : !platform::makeThumbnail(path, QSize(size, size)).isNull();
        if (!ok) {
            std::fprintf(stderr, "no thumbnail for %s\n", qPrintable(path));
            return 1;
        }
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The mean over all files, e.g. 2500 ms over 10 photos prints 250.00.
    std::printf("ms_per_photo %.2f\n", ms / names.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is constructed, so the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Width and height are used only when both are given (six arguments); with just a width, the
    // default 4000x3000 applies.
    if (args.size() >= 4 && args[1] == QLatin1String("generate"))
        return generate(args[2], args[3].toInt(), args.size() > 5 ? args[4].toInt() : 4000,
                        args.size() > 5 ? args[5].toInt() : 3000);
    if (args.size() >= 4 && args[1] == QLatin1String("time"))
        return timeAll(args[2], args[3].toInt(), args.size() > 4 ? args[4] : QStringLiteral("ours"));
    std::fprintf(stderr, "usage: %s generate DIR COUNT [W H] | time DIR SIZE [ours|bare]\n", argv[0]);
    // Exit code 2 marks a usage error, apart from code 1 for a failed generate or timing run.
    return 2;
}
