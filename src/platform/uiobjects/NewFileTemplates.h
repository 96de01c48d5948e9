#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The files a folder's New menu offers to create (docs/platform.md, "New
// menu"): one entry per file in the user's XDG Templates folder, and the
// creation of a new file from such a template, or an empty one.
//
// Plain functions on raw byte paths, safe on any thread. Results are errno
// values (0 for success); nothing existing is ever replaced.
namespace platform {

struct NewFileTemplate {
    // The template's own name, its stem (the name before the extension)
    // and its extension with the dot ("" when it has none).
    QString fileName;
    QString stem;
    QString extension;
    // Raw full path of the template file.
    QByteArray path;
};

// The regular files (or links to regular files) of `templatesFolder`,
// hidden names left out, in byte order of their names. An unreadable or
// missing folder has none. Only the folder is listed: nothing is opened.
std::vector<NewFileTemplate> readNewFileTemplates(const QByteArray& templatesFolder);

// The stem and the extension (with its dot) of a file name: the extension
// starts at the last dot unless that dot begins the name.
void splitFileName(const QByteArray& name, QByteArray& stem, QByteArray& extension);

// Creates a new file in `folder` under the first free name of "stem
// extension", "stem (2)extension", ... Each name is taken with
// O_CREAT|O_EXCL, so a file that appears meanwhile is never truncated.
// With a template its bytes are copied in; a copy that fails removes the
// new file again. Returns 0 and the new file's raw path in `made`, or the
// error (EEXIST when no free name was found).
int createNewFile(const QByteArray& folder, const QByteArray& stem, const QByteArray& extension,
                  const QByteArray& templatePath, QByteArray& made);

}  // namespace platform
