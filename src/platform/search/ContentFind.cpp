/*
 * Decides whether a file's contents hold every search word by picking a reader: first the
 * installed one, if its name test takes the file, then the built-in text reader from the documents
 * layer, and otherwise NoReader. The installed pair lives in one function-local static that
 * setDocumentReaders replaces whole and that each lookup reads without a lock.
 */
#include "platform/search/ContentFind.h"

#include "platform/documents/ContentSearch.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"

#include <cerrno>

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

}  // namespace

void setDocumentReaders(std::function<bool(const QString& fileName)> handles, DocumentReader reader)
{
    readers() = Readers{std::move(handles), std::move(reader)};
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
    // Both the name test and the reader must be set; a name test alone falls through to the
    // built-in reader.
    if (installed.handles && installed.reader && installed.handles(name))
        return installed.reader(path, foldedWords, cancelled);
    if (!hasTextReader(name))
        return {ContentFind::Outcome::NoReader, {}, 0};
    // The document readers: text, mail, PDF and office documents.
    const ContentHit hit = findWords(decodeFileName(path), foldedWords, &cancelled);
    ContentFind result;
    if (hit.found) {
        result.outcome = ContentFind::Outcome::Found;
        // A hit on page 3 with context "abc" becomes "p. 3: abc"; a page of 0 or less leaves the
        // context bare.
        result.context = hit.page > 0 ? QStringLiteral("p. %1: %2").arg(hit.page).arg(hit.context) : hit.context;
    } else if (!hit.readable && !cancelled.load()) {
        result.outcome = ContentFind::Outcome::Unreadable;
        result.error = EIO;
    }
    return result;
}

}  // namespace platform
