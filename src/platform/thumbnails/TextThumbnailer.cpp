#include "platform/thumbnails/TextThumbnailer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kTabWidth = 4;

// Whether `bytes` are UTF-8 apart from a sequence cut by the end of the read.
// Returns the length of the valid part, or -1 when the bytes are not UTF-8.
qsizetype validUtf8Length(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int follow = 0;
        char32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            follow = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            follow = 3;
            min = 0x10000;
        } else {
            return -1;
        }
        if (i + follow >= n) {
            // Cut by the end of the read: valid as far as it goes?
            for (qsizetype k = i + 1; k < n; ++k)
                if ((p[k] & 0xC0) != 0x80)
                    return -1;
            return i;
        }
        char32_t code = c & (0x3F >> follow);
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        i += follow + 1;
    }
    return n;
}

QString decoded(const QByteArray& head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless)(head.mid(3));
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        const bool little = head.startsWith("\xFF\xFE");
        QByteArray body = head.mid(2);
        body.chop(body.size() % 2);  // a unit cut by the read
        QString text = QStringDecoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                                      QStringDecoder::Flag::Stateless)(body);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        return text;
    }
    const qsizetype valid = validUtf8Length(head);
    if (valid >= 0)
        return QString::fromUtf8(head.constData(), valid);
    QStringDecoder windows("windows-1252", QStringDecoder::Flag::Stateless);
    if (windows.isValid())
        return windows(head);
    return QString::fromLatin1(head);
}

}  // namespace

bool isTextType(const QMimeType& type)
{
    return type.isValid() && type.inherits(QStringLiteral("text/plain"))
        && !type.inherits(QStringLiteral("application/rtf")) && !type.inherits(QStringLiteral("text/rtf"));
}

QStringList textThumbnailLines(const QByteArray& head, int maxLines, int maxColumns)
{
    const QString text = decoded(head.left(kTextHeadBytes));
    QStringList lines;
    QString line;
    auto endLine = [&] {
        lines << line;
        line.clear();
    };
    for (qsizetype i = 0; i < text.size() && lines.size() < maxLines; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            endLine();
        } else if (c == u'\n') {
            endLine();
        } else if (line.size() >= maxColumns) {
            // The rest of a long line is not drawn.
        } else if (c == u'\t') {
            line += QString(kTabWidth - line.size() % kTabWidth, u' ');
        } else if (c.category() == QChar::Other_Control || c == QChar(0xFEFF)) {
            line += u' ';
        } else {
            line += c;
        }
    }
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
    const QSize page = thumbnailFitSize(QSize(3000, 4000), box);
    if (page.width() < 8 || page.height() < 8) {
        *why = ThumbnailError::InvalidSize;
        return {};
    }
    // About 40 columns across the page, as a page of typescript looks.
    const int margin = std::max(2, page.width() / 16);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(std::max(3, int(std::lround((page.width() - 2 * margin) / 40.0 / 0.6))));
    const QFontMetrics metrics(font);
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const int columnWidth = std::max(1, metrics.horizontalAdvance(u'M'));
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
