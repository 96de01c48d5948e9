/*
 * Encodes and decodes the file formats of the clipboard and of drags. Raw paths become file URIs,
 * and item id lists are packed into one array behind a table of offsets. writeTransferFormats puts
 * the id-list array, a URI list, the GNOME copied-files text and plain text into one QMimeData.
 * readTransferredFiles reads them back, preferring the id-list array and falling back to URIs, and
 * sorts each path into accepted or refused.
 */
#include "platform/uiobjects/ShellTransferFormats.h"

#include "platform/namespace/Namespace.h"

#include <QMimeData>
#include <QSysInfo>

#include <cstring>

namespace platform {

namespace {

void appendUint32(QByteArray& out, std::uint32_t value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

std::uint32_t readUint32(const QByteArray& data, qsizetype at)
{
    // The caller must make sure four bytes exist at `at`; decodeShellIdListArray checks this
    // before each read.
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A copy of the list that starts at `offset`, only when it is terminated
// inside the data.
IdListPtr listAt(const QByteArray& data, qsizetype offset)
{
    const qsizetype size = data.size();
    qsizetype at = offset;
    while (true) {
        if (at + 2 > size)
            return nullptr;
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
        // Each item starts with its 16-bit little-endian size, which counts those two bytes. Zero
        // is the terminator; a size below 3, or one that runs past the data, gives null.
        const int itemSize = p[0] | p[1] << 8;
        if (itemSize == 0)
            break;
        if (itemSize < 3 || at + itemSize > size)
            return nullptr;
        at += itemSize;
    }
    // The copy includes the two-byte terminator: one 5-byte item at offset 16 ends the walk at 21,
    // giving a length of 7.
    const std::size_t length = std::size_t(at + 2 - offset);
    IdListPtr list(idListAlloc(length));
    if (!list)
        return nullptr;
    std::memcpy(list.get(), data.constData() + offset, length);
    return list;
}

// An untrusted absolute path: no "." or ".." components, and a last
// component that may be made in a destination folder.
bool isAcceptablePath(const QByteArray& path)
{
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    QByteArray last;
    // Splitting "/a/b/" yields empty parts that are skipped, so the last component is "b"; "/"
    // alone leaves it empty, and isSafeChildName rejects it.
    for (const QByteArray& part : path.split('/')) {
        if (part == "." || part == "..")
            return false;
        if (!part.isEmpty())
            last = part;
    }
    return isSafeChildName(last);
}

void addPath(TransferredFiles& files, const QByteArray& path)
{
    if (isAcceptablePath(path))
        files.paths.append(path);
    else
        files.refused.append(path);
}

}  // namespace

QByteArray fileUriOf(const QByteArray& rawPath)
{
    return "file://" + rawPath.toPercentEncoding("/");
}

QByteArray localPathOfUri(const QByteArray& uri)
{
    if (!uri.startsWith("file:"))
        return {};
    QByteArray rest = uri.mid(5);
    // "file:///path", "file://host/path", and the short "file:/path".
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0)
            return {};
        const QByteArray host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host != "localhost" && host != QSysInfo::machineHostName().toUtf8())
            return {};  // a file on another machine is no local name
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/'))
        return {};
    // Queries and fragments have no meaning for a local file; a '#' or '?'
    // that belongs to a name arrives encoded.
    if (rest.contains('?') || rest.contains('#'))
        return {};
    // A system call reads a path up to its first NUL: such a name would
    // stand for another file.
    QByteArray path = QByteArray::fromPercentEncoding(rest);
    if (path.contains('\0'))
        return {};
    return path;
}

QByteArray encodeShellIdListArray(const ItemIdList* parent, const std::vector<const ItemIdList*>& children)
{
    const std::uint32_t count = std::uint32_t(children.size());
    QByteArray out;
    appendUint32(out, count);
    // Layout: a count, count + 1 offsets with the parent first, then the lists back to back. With
    // two children the table ends at 16, so the parent starts at offset 16.
    std::uint32_t offset = 4 + 4 * (count + 1);
    auto sizeOf = [](const ItemIdList* list) {
        return list ? idListSize(list) : kIdListTerminatorSize;
    };
    appendUint32(out, offset);
    offset += std::uint32_t(sizeOf(parent));
    for (const ItemIdList* child : children) {
        appendUint32(out, offset);
        offset += std::uint32_t(sizeOf(child));
    }
    // A null list is written as two zero bytes, an empty list; its size in the offsets comes from
    // kIdListTerminatorSize.
    auto appendList = [&out, &sizeOf](const ItemIdList* list) {
        if (list)
            out.append(reinterpret_cast<const char*>(list), qsizetype(sizeOf(list)));
        else
            out.append(2, '\0');
    };
    appendList(parent);
    for (const ItemIdList* child : children)
        appendList(child);
    return out;
}

bool decodeShellIdListArray(const QByteArray& data, IdListPtr& parent, std::vector<IdListPtr>& children)
{
    parent.reset();
    children.clear();
    if (data.size() < 4)
        return false;
    // Under the bound that follows, a 30-byte block can name at most 5 children.
    const std::uint32_t count = readUint32(data, 0);
    // Every child needs an offset (4 bytes) and at least a terminator.
    if (count == 0 || count > std::uint32_t(data.size()) / 6)
        return false;
    const qsizetype tableEnd = 4 + 4 * (qsizetype(count) + 1);
    if (tableEnd > data.size())
        return false;
    std::vector<IdListPtr> lists;
    for (std::uint32_t i = 0; i <= count; ++i) {
        const std::uint32_t offset = readUint32(data, 4 + 4 * qsizetype(i));
        // Every offset, the parent's included, must point past the table and inside the data; one
        // bad list rejects the whole block.
        if (offset < tableEnd || offset >= std::uint32_t(data.size()))
            return false;
        IdListPtr list = listAt(data, qsizetype(offset));
        if (!list)
            return false;
        lists.push_back(std::move(list));
    }
    parent = std::move(lists.front());
    children.assign(std::make_move_iterator(lists.begin() + 1), std::make_move_iterator(lists.end()));
    return true;
}

void writeTransferFormats(QMimeData& data, const QList<QByteArray>& paths, const ItemIdList* parent,
                          const std::vector<const ItemIdList*>& children, bool cut)
{
    QByteArray uriList;
    // The GNOME text begins with "cut" or "copy" and puts one URI on each following line, while
    // the URI list ends every line with CRLF.
    QByteArray gnome = cut ? "cut" : "copy";
    QStringList text;
    for (const QByteArray& path : paths) {
        const QByteArray uri = fileUriOf(path);
        uriList += uri + "\r\n";
        gnome += "\n" + uri;
        text << QString::fromUtf8(path);
    }
    // The id-list array is written only when there are children, and the path formats only when
    // there are paths; a cut also sets the KDE marker "1".
    if (!children.empty())
        data.setData(QString::fromLatin1(kShellIdListMime), encodeShellIdListArray(parent, children));
    if (!paths.isEmpty()) {
        data.setData(QString::fromLatin1(kUriListMime), uriList);
        data.setData(QString::fromLatin1(kGnomeCopiedFilesMime), gnome);
        data.setText(text.join(QLatin1Char('\n')));
    }
    if (cut)
        data.setData(QString::fromLatin1(kKdeCutSelectionMime), "1");
}

bool isSafeChildName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

TransferredFiles readTransferredFiles(const QMimeData& data)
{
    TransferredFiles files;
    const QByteArray gnome = data.data(QString::fromLatin1(kGnomeCopiedFilesMime));
    // A cut is recognised either by the KDE marker or by a GNOME text whose first line is "cut".
    files.cut = data.data(QString::fromLatin1(kKdeCutSelectionMime)).trimmed() == "1"
                || gnome.startsWith("cut\n") || gnome == "cut";

    IdListPtr parent;
    std::vector<IdListPtr> children;
    if (data.hasFormat(QString::fromLatin1(kShellIdListMime))
        && decodeShellIdListArray(data.data(QString::fromLatin1(kShellIdListMime)), parent, children)) {
        for (const IdListPtr& child : children) {
            IdListPtr absolute(idListConcat(parent.get(), child.get()));
            const QByteArray path = filePathOfIdList(absolute.get());
            if (!path.isEmpty())
                addPath(files, path);
        }
        // The id-list array wins only when it yields at least one file path, accepted or refused;
        // otherwise the URI formats are read.
        if (!files.paths.isEmpty() || !files.refused.isEmpty())
            return files;
    }

    QList<QByteArray> uris;
    if (data.hasFormat(QString::fromLatin1(kUriListMime))) {
        for (const QByteArray& line : data.data(QString::fromLatin1(kUriListMime)).split('\n')) {
            const QByteArray uri = line.trimmed();
            if (!uri.isEmpty() && !uri.startsWith('#'))
                uris.append(uri);
        }
    } else if (!gnome.isEmpty()) {
        const QList<QByteArray> lines = gnome.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                uris.append(lines[i].trimmed());
    }
    for (const QByteArray& uri : uris) {
        const QByteArray path = localPathOfUri(uri);
        // A URI that names no local file is recorded both as refused and as not local.
        if (path.isEmpty()) {
            files.refused.append(uri);
            files.notLocal.append(uri);
        } else
            addPath(files, path);
    }
    return files;
}

}  // namespace platform
