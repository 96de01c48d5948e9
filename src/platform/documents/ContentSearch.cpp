/*
 * Chooses from a file's name which reader extracts its text, opens the file only if it is a
 * regular file, and streams the text into a WordMatcher. Streaming stops when every folded word is
 * found, the reader ends or the cancel flag is set. Plain text, HTML and mail are read up to a
 * size cap and decoded here; PDF and office packages get the descriptor and the same sink. A
 * search is found when all words turned up, even if the reader then failed; otherwise it is
 * readable only when no error occurred.
 */
#include "platform/documents/ContentSearch.h"

#include "platform/documents/DocumentText.h"
#include "platform/documents/MailText.h"
#include "platform/documents/OfficeText.h"
#include "platform/documents/PdfText.h"
#include "platform/documents/TextDecoding.h"
#include "platform/documents/WordMatcher_p.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <QMimeDatabase>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Caps on what is read of plain text and HTML (8 MiB) and of a mail (32 MiB); bytes past a cap are
// never searched. kReadStep is the most read between two checks of the cancel flag.
constexpr qsizetype kMaxPlainTextBytes = qsizetype(8) << 20;
constexpr qsizetype kMaxMailBytes = qsizetype(32) << 20;
constexpr qsizetype kReadStep = qsizetype(1) << 20;

enum class Reader { None, Text, Html, Mail, Pdf, OpenDocument, Word, Workbook, Presentation };

Reader readerFor(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // The suffix counts only when the dot follows at least one character of the last path part.
    // "notes.TXT" gives Text; "/home/.md", with the dot right after the slash, goes to the MIME
    // globs.
    if (dot > slash + 1) {
        const QString suffix = path.mid(dot + 1).toLower();
        if (suffix == u"txt" || suffix == u"md" || suffix == u"csv" || suffix == u"log")
            return Reader::Text;
        if (suffix == u"eml")
            return Reader::Mail;
        if (suffix == u"pdf")
            return Reader::Pdf;
        if (suffix == u"odt" || suffix == u"ods" || suffix == u"odp")
            return Reader::OpenDocument;
        if (suffix == u"docx")
            return Reader::Word;
        if (suffix == u"xlsx")
            return Reader::Workbook;
        if (suffix == u"pptx")
            return Reader::Presentation;
    }
    // By the name's globs only: sniffing would read every file of a tree.
    const QMimeDatabase database;
    // The first glob match that is text but not RTF decides. Types inheriting text/html get the
    // tag-stripping reader.
    for (const QMimeType& type : database.mimeTypesForFileName(path)) {
        const bool text = type.name().startsWith(QLatin1String("text/")) || type.inherits(QStringLiteral("text/plain"));
        if (!text || type.inherits(QStringLiteral("text/rtf")) || type.inherits(QStringLiteral("application/rtf")))
            continue;
        return type.inherits(QStringLiteral("text/html")) ? Reader::Html : Reader::Text;
    }
    return Reader::None;
}

ContentError errorOfErrno(int error)
{
    // Missing names and bad path parts count as absent; permission and all other errors count as
    // unreadable.
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? ContentError::NotFound : ContentError::CannotOpen;
}

// Opens a regular file for reading, refusing everything else from its stat
// before any open(): opening a FIFO would wait for a writer, a device may
// act on being opened. O_NONBLOCK covers a name swapped for a FIFO between
// the two, and the fstat refuses it.
posix::Fd openRegularFile(const QString& path, ContentError* why)
{
    const QByteArray name = encodeFileName(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        *why = name.isEmpty() ? ContentError::NotFound : errorOfErrno(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        *why = ContentError::NotRegularFile;
        return {};
    }
    posix::Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        *why = errorOfErrno(errno);
        return {};
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        *why = ContentError::NotRegularFile;
        return {};
    }
    // Blocking mode is restored once the file is known to be regular. If F_GETFL fails, the flag
    // is left set.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    *why = ContentError::None;
    return fd;
}

// The first `limit` bytes of the file, read a step at a time so that a
// cancel is seen on a slow volume.
QByteArray readHead(int fd, qsizetype limit, const std::atomic_bool* cancel, ContentError* why)
{
    QByteArray bytes;
    *why = ContentError::None;
    // Stops at `limit`, at end of file, on cancel or on a read error. A longer file yields only
    // its first `limit` bytes, and any error or cancel yields nothing.
    while (bytes.size() < limit) {
        if (isCancelled(cancel)) {
            *why = ContentError::Cancelled;
            return {};
        }
        const qsizetype at = bytes.size();
        const qsizetype step = std::min(kReadStep, limit - at);
        // Grown before the read and cut back to what arrived, so no uninitialized bytes remain. On
        // EINTR the buffer is cut back and the same step is retried.
        bytes.resize(at + step);
        const ssize_t n = ::read(fd, bytes.data() + at, size_t(step));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            *why = ContentError::CannotOpen;
            return {};
        }
        bytes.resize(at + n);
        if (n == 0)
            break;
    }
    return bytes;
}

}  // namespace

QString contentErrorText(ContentError error)
{
    switch (error) {
    case ContentError::None: return {};
    case ContentError::NotFound: return QStringLiteral("The file does not exist.");
    case ContentError::NotRegularFile: return QStringLiteral("It is not a file whose words can be read.");
    case ContentError::CannotOpen: return QStringLiteral("The file cannot be read.");
    case ContentError::NoReader: return QStringLiteral("Words of this type of file cannot be read.");
    case ContentError::NotText: return QStringLiteral("The file is not text.");
    case ContentError::Damaged: return QStringLiteral("The document is damaged and cannot be read.");
    case ContentError::Locked: return QStringLiteral("The document is protected by a password.");
    case ContentError::TooLarge: return QStringLiteral("The document is too large to read.");
    case ContentError::Cancelled: return QStringLiteral("The search was cancelled.");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

bool hasTextReader(const QString& path)
{
    return readerFor(path) != Reader::None;
}

ContentHit findWords(const QString& path, const QStringList& foldedWords, const std::atomic_bool* cancel)
{
    ContentHit hit;
    WordMatcher matcher(foldedWords, cancel);
    // With no words to look for, the file is readable but nothing is found.
    if (matcher.isEmpty()) {
        hit.readable = true;
        return hit;
    }
    const Reader reader = readerFor(path);
    ContentError error = ContentError::None;
    if (reader == Reader::None) {
        error = ContentError::NoReader;
    } else if (isCancelled(cancel)) {
        error = ContentError::Cancelled;
    } else if (const posix::Fd fd = openRegularFile(path, &error)) {
        // Each reader stops as soon as the last missing word turns up.
        const TextSink sink = [&](QStringView text, int page) {
            // Returns false, asking the reader to stop, once feed returns true or the cancel flag
            // is set.
            return !matcher.feed(text, page) && !isCancelled(cancel);
        };
        switch (reader) {
        case Reader::Text:
        case Reader::Html: {
            const QByteArray bytes = readHead(fd.get(), kMaxPlainTextBytes, cancel, &error);
            if (error != ContentError::None)
                break;
            // Tested on the raw bytes before decoding, so a binary file with a text name is
            // refused as NotText.
            if (looksBinary(bytes)) {
                error = ContentError::NotText;
                break;
            }
            const QString text = decodeText(bytes);
            sink(reader == Reader::Html ? htmlText(text) : text, 0);
            break;
        }
        case Reader::Mail: {
            const QByteArray bytes = readHead(fd.get(), kMaxMailBytes, cancel, &error);
            if (error != ContentError::None)
                break;
            // Parts are fed in order until the sink asks to stop.
            for (const QString& part : mailTextParts(bytes))
                if (!sink(part, 0))
                    break;
            break;
        }
        case Reader::Pdf:
            error = readPdfText(fd.get(), sink, cancel);
            break;
        case Reader::OpenDocument:
            error = readOfficeText(fd.get(), OfficePackage::OpenDocument, sink, cancel);
            break;
        case Reader::Word:
            error = readOfficeText(fd.get(), OfficePackage::WordDocument, sink, cancel);
            break;
        case Reader::Workbook:
            error = readOfficeText(fd.get(), OfficePackage::Workbook, sink, cancel);
            break;
        case Reader::Presentation:
            error = readOfficeText(fd.get(), OfficePackage::Presentation, sink, cancel);
            break;
        case Reader::None:
            break;
        }
    }
    // Checked before the error, so a reader that failed after every word was already seen still
    // counts as a hit.
    if (matcher.allFound()) {
        hit.readable = true;
        hit.found = true;
        hit.context = matcher.context();
        hit.page = matcher.page();
        return hit;
    }
    // A cancel that left no error of its own is reported as Cancelled, so the file is not marked
    // readable.
    if (error == ContentError::None && isCancelled(cancel))
        error = ContentError::Cancelled;
    hit.readable = error == ContentError::None;
    hit.error = contentErrorText(error);
    return hit;
}

}  // namespace platform
