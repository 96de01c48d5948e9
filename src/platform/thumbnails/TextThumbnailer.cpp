/*
 * Turns the first bytes of a plain-text file into a page-shaped picture: renderTextThumbnail sizes
 * a monospace font to the page, works out how many lines and columns fit, asks textThumbnailLines
 * for that many decoded lines and draws them inside the margins.
 */
#include "platform/thumbnails/TextThumbnailer.h"

#include "platform/documents/TextDecoding.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kTabWidth = 4;

}  // namespace

bool isTextType(const QMimeType& type)
{
    return type.isValid() && type.inherits(QStringLiteral("text/plain"))
        && !type.inherits(QStringLiteral("application/rtf")) && !type.inherits(QStringLiteral("text/rtf"));
}

QStringList textThumbnailLines(const QByteArray& head, int maxLines, int maxColumns)
{
    const QString text = decodeText(head.left(kTextHeadBytes));
    QStringList lines;
    QString line;
    auto endLine = [&] {
        lines << line;
        line.clear();
    };
    // Stops once maxLines lines are complete, so the rest of the head is never scanned.
    for (qsizetype i = 0; i < text.size() && lines.size() < maxLines; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // A CR LF pair ends one line, not two, and a lone CR also ends a line.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endLine();
        } else if (c == u'\n') {
            endLine();
        } else if (line.size() >= maxColumns) {
            // The rest of a long line is not drawn.
        } else if (c == u'\t') {
            // Pads to the next multiple of kTabWidth: at length 5 it adds 3 spaces, reaching 8.
            // This can pass maxColumns, which is why every line is truncated below.
            line += QString(kTabWidth - line.size() % kTabWidth, u' ');
        } else if (c.category() == QChar::Other_Control || c == QChar(0xFEFF)) {
            line += u' ';
        } else {
            line += c;
        }
    }
    // Only a non-empty last line is added, so a final newline adds no blank line.
    if (!line.isEmpty() && lines.size() < maxLines)
        lines << line;
    for (QString& l : lines)
        l.truncate(maxColumns);
    return lines;
}

QImage renderTextThumbnail(const QByteArray& head, QSize box, ThumbnailError* why)
{
    // Fonts live in the GUI application; a tool without one gets no picture.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        *why = ThumbnailError::UnknownType;
        return {};
    }
    // The 3:4 page is shrunk into the box: a 128x128 box gives 96x128.
    const QSize page = thumbnailFitSize(QSize(3000, 4000), box);
    if (page.width() < 8 || page.height() < 8) {
        *why = ThumbnailError::InvalidSize;
        return {};
    }
    // About 40 columns across the page, as a page of typescript looks.
    const int margin = std::max(2, page.width() / 16);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    // For a page 96 pixels wide the margin is 6, and lround(84 / 40 / 0.6) = lround(3.5) gives a
    // 4-pixel font.
    font.setPixelSize(std::max(3, int(std::lround((page.width() - 2 * margin) / 40.0 / 0.6))));
    const QFontMetrics metrics(font);
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const int columnWidth = std::max(1, metrics.horizontalAdvance(u'M'));
    // The max(1) floors keep these divisions and counts positive whatever the font metrics report.
    const int maxLines = std::max(1, (page.height() - 2 * margin) / lineHeight);
    const int maxColumns = std::max(1, (page.width() - 2 * margin) / columnWidth);
    const QStringList lines = textThumbnailLines(head, maxLines, maxColumns);

    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.setFont(font);
    // The clip keeps glyphs wider than the M advance from spilling over the margin and the border.
    painter.setClipRect(image.rect().adjusted(margin, margin, -margin, -margin));
    int baseline = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, baseline, line);
        baseline += lineHeight;
    }
    painter.end();
    *why = ThumbnailError::None;
    return image;
}

}  // namespace platform
