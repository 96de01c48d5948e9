#pragma once

#include <QString>

// Type names and icon keys of files, from the shared MIME database. Matching
// by name (extension and glob patterns) is the fast path and touches no file;
// content is read only when a caller asks for a file's own type. Safe on any
// thread (QMimeDatabase is).
namespace platform {

struct FileType {
    QString mimeName;  // "image/jpeg"
    // What the Type column shows: the MIME comment with a capital first
    // letter ("JPEG image", "Folder"); for unknown types "XYZ File" after
    // the extension, or "File" without one.
    QString typeName;
    // Icon key for the IconStore: theme icon names separated by '|', the
    // first one the theme has is drawn ("image-jpeg|image-x-generic").
    QString iconKey;
};

class FileTypes {
public:
    // Type of a file by its name only; the file need not exist. The fast
    // path of listings: answers are remembered per suffix (exactly as
    // written: "*.C" and "*.c" are different types) wherever the suffix
    // alone decides, so a repeated extension costs a few microseconds.
    static FileType ofName(const QString& fileName);
    // Type of the extension "txt", ".txt" or "" (made up as a name "test.txt"
    // or "test", as the extension queries of the system image list do).
    static FileType ofExtension(const QString& extension);
    // Same as ofName, kept for the callers that name the listing fast path:
    // ofName is that fast path, and it types "a.tar.gz" and "CMakeLists.txt"
    // as the MIME database does, which the last extension alone would not.
    static FileType ofNameByExtension(const QString& fileName);
    // Type of an existing object by what it is: folders, symbolic links
    // without a target, FIFOs, sockets and devices by their kind (never
    // opened), regular files by name and content. A path that does not exist
    // is typed by its name.
    static FileType ofFile(const QString& path);
    // The type of folders; `open` gives the open folder's icon key.
    static FileType folder(bool open = false);
    // The type of a MIME name ("inode/fifo"); unknown names give the
    // unknown type, with `fileName` for its "XYZ File" text.
    static FileType ofMimeName(const QString& mimeName, const QString& fileName = {});

    static QString folderIconKey(bool open = false);
};

}  // namespace platform
