#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace shell {

// File names in dragged or copied data. text/uri-list stands for CF_HDROP.
// The virtual-file formats "FileGroupDescriptorW" and "FileGroupDescriptor"
// have no Linux counterpart; they are read when a program offers them under
// the MIME names below, which carry the Windows records unchanged: a 32-bit
// little-endian count, then that many records (592 bytes with a UTF-16 name,
// or 332 bytes with an 8-bit name, the name at byte 72). Names that arrive
// this way are untrusted: whoever makes files from them must keep them inside
// the destination folder. Each name is one object, never a mask ('*' and '?'
// are legal in Linux names): a file operation on dropped names sets
// FileOperationFlags::literalNames (TZavFileOperation::SetLiteralNames).

inline const QString kFileGroupDescriptorWMime =
    QStringLiteral("application/x-qt-windows-mime;value=\"FileGroupDescriptorW\"");
inline const QString kFileGroupDescriptorMime =
    QStringLiteral("application/x-qt-windows-mime;value=\"FileGroupDescriptor\"");

// Local paths of a text/uri-list (file: URLs of this machine, percent
// escapes decoded to the exact bytes of the name); none when it names no
// local file.
std::optional<QStringList> FileNamesFromHDrop(const QByteArray& uriList);
// The names a data object offers: text/uri-list first, then
// "FileGroupDescriptorW", then "FileGroupDescriptor"; the first format
// present wins. An empty list when none is offered; none only without data.
std::optional<QStringList> FileNamesFromDataObject(const QMimeData* dataObject);

}  // namespace shell
