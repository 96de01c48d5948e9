/*
 * Matches file contents against folded search words. findInContents picks an installed reader or
 * the documents-layer text reader. findInText reads a plain file itself, folds the whole text once
 * to test every word, and only then walks its lines for a snippet built by contextAround.
 * isPlainTextName recognises plain text kinds by their extension.
 */
#include "platform/search/ContentSearch.h"

#include "platform/documents/ContentSearch.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/TextServices.h"

#include <QStringTokenizer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

struct Readers {
    std::function<bool(const QString&)> handles;
    DocumentReader reader;
};

Readers& readers()
{
    static Readers installed;
    return installed;
}

// The most characters a snippet keeps, not counting the ellipses added at a cut end.
constexpr int kContextChars = 80;

}  // namespace

void setDocumentReaders(std::function<bool(const QString& fileName)> handles, DocumentReader reader)
{
    readers() = Readers{std::move(handles), std::move(reader)};
}

bool isPlainTextName(const QString& fileName)
{
    static const QStringList kinds = {QStringLiteral("txt"), QStringLiteral("text"), QStringLiteral("md"),
                                      QStringLiteral("csv"), QStringLiteral("tsv"),  QStringLiteral("log"),
                                      QStringLiteral("eml"), QStringLiteral("ini"),  QStringLiteral("json"),
                                      QStringLiteral("xml"), QStringLiteral("html"), QStringLiteral("htm")};
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".txt" from counting, while "notes.TXT" matches because case is
    // ignored.
    return dot > 0 && kinds.contains(fileName.mid(dot + 1), Qt::CaseInsensitive);
}

bool hasContentReader(const QString& fileName)
{
    const Readers& installed = readers();
    return (installed.handles && installed.handles(fileName)) || hasTextReader(fileName);
}

ContentFind findInContents(const QByteArray& path, const QStringList& foldedWords, const std::atomic<bool>& cancelled)
{
    const Readers& installed = readers();
    const QString name = decodeFileName(posix::lastComponent(path));
    if (installed.handles && installed.reader && installed.handles(name))
        return installed.reader(path, foldedWords, cancelled);
    if (!hasTextReader(name))
        return {ContentFind::Outcome::NoReader, {}, 0};
    // The document readers: text, mail, PDF and office documents.
    const ContentHit hit = findWords(decodeFileName(path), foldedWords, &cancelled);
    ContentFind result;
    if (hit.found) {
        result.outcome = ContentFind::Outcome::Found;
        result.context = hit.page > 0 ? QStringLiteral("p. %1: %2").arg(hit.page).arg(hit.context) : hit.context;
    } else if (!hit.readable && !cancelled.load()) {
        result.outcome = ContentFind::Outcome::Unreadable;
        result.error = EIO;
    }
    return result;
}

QString contextAround(const QString& line, int at)
{
    const QString simple = line.simplified();
    if (simple.size() <= kContextChars)
        return simple;
    // The match's place in the simplified line is near where it was.
    at = qBound(0, at - (line.size() - simple.size()), int(simple.size()));
    int from = qMax(0, at - kContextChars / 3);
    const int to = qMin(int(simple.size()), from + kContextChars);
    // Pulls the start back so the window still holds 80 characters at the line's end: at 200 in a
    // 210-character line, from is 174, to is 210, and from becomes 130.
    from = qMax(0, to - kContextChars);
    QString context = simple.mid(from, to - from);
    // An ellipsis marks each end where text was cut.
    if (from > 0)
        context.prepend(QChar(0x2026));
    if (to < simple.size())
        context.append(QChar(0x2026));
    return context;
}

ContentFind findInText(const QByteArray& path, const QStringList& foldedWords, const std::atomic<bool>& cancelled)
{
    ContentFind result;
    // With no words there is nothing to find, so NotFound is returned without opening the file.
    if (foldedWords.isEmpty())
        return result;
    // O_NOFOLLOW makes the open fail when the path is a link, and O_NONBLOCK keeps the open from
    // waiting on a FIFO.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        result.outcome = ContentFind::Outcome::Unreadable;
        result.error = errno;
        return result;
    }
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        // Cancelling is checked before each 64 KiB read and returns NotFound with no error.
        if (cancelled.load()) {
            ::close(fd);
            return result;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.outcome = ContentFind::Outcome::Unreadable;
            result.error = errno;
            ::close(fd);
            return result;
        }
        // For a file past kTextLimit, only the chunks read before the one that would cross the
        // limit are searched.
        if (got == 0 || bytes.size() + got > kTextLimit)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    // Most documents hold none of the words: the whole text is folded once
    // and only a document that holds them all is walked line by line for
    // its context.
    const QString text = QString::fromUtf8(bytes);
    const QString folded = foldForMatch(text);
    for (const QString& word : foldedWords)
        if (!folded.contains(word))
            return result;
    result.outcome = ContentFind::Outcome::Found;
    for (QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
        const QString foldedLine = foldForMatch(line);
        // The snippet is placed by the first word only, on the first line that holds it.
        const int at = foldedLine.indexOf(foldedWords.front());
        if (at >= 0) {
            // The index is into the folded line, so it is clamped to the original line's length.
            result.context = contextAround(line.toString(), qMin(at, int(line.size())));
            break;
        }
    }
    return result;
}

}  // namespace platform
