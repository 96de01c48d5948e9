/*
 * Maps a special-folder number to a namespace target. The target is a virtual folder kind, a
 * directory path, or None. Directory paths come either from Qt's writable standard locations or
 * from fixed system paths, and they are cleaned. The helpers make an undeterminable standard
 * location yield None instead of an empty or relative Directory path.
 */
#include "platform/namespace/FolderLocations.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

QString location(QStandardPaths::StandardLocation where)
{
    // writableLocation returns an empty string when the location cannot be determined. That empty
    // string becomes None in directory().
    return QStandardPaths::writableLocation(where);
}

QString below(QStandardPaths::StandardLocation where, const char* relative)
{
    // An empty base stays empty instead of becoming the relative path "fonts". For example,
    // "/home/u/.local/share" with "fonts" gives "/home/u/.local/share/fonts".
    const QString base = location(where);
    return base.isEmpty() ? QString() : QDir(base).filePath(QString::fromLatin1(relative));
}

SpecialFolderTarget directory(const QString& path)
{
    if (path.isEmpty())
        return {};
    // cleanPath removes repeated and trailing slashes, so "/usr/share/" is stored as "/usr/share".
    // Whether the directory exists is never checked.
    return {SpecialFolderTarget::Directory, QDir::cleanPath(path)};
}

}  // namespace

SpecialFolderTarget specialFolderTarget(int value)
{
    using T = SpecialFolderTarget;
    using SP = QStandardPaths;
    // Numbers not listed, including negatives and anything above 50, fall to default and yield
    // None. Some numbers share a target: 0 and 5 both give Computer, and 29 and 36 both give
    // /usr/share.
    switch (value) {
    case 0: return {T::Computer, {}};                                   // SF_FILESYSTEMFOLDER: asks yield Computer
    case 1: return {T::Trash, {}};                                      // SF_BITBUCKET
    // 3 is the virtual Desktop folder, while 4 is the desktop directory on disk as a plain
    // Directory.
    case 3: return {T::Desktop, {}};                                    // SF_DESKTOP
    case 4: return directory(location(SP::DesktopLocation));            // SF_DESKTOPDIRECTORY
    case 5: return {T::Computer, {}};                                   // SF_DRIVES
    case 6: return directory(below(SP::GenericDataLocation, "fonts"));  // SF_FONTS
    case 8: return {T::Network, {}};                                    // SF_NETWORK
    case 9: return directory(location(SP::DocumentsLocation));          // SF_PERSONAL
    case 11: return directory(location(SP::ApplicationsLocation));      // SF_PROGRAMS
    case 15: return directory(below(SP::GenericConfigLocation, "autostart"));  // SF_STARTUP
    case 16: return directory(location(SP::TemplatesLocation));         // SF_TEMPLATES
    // Fixed system paths bypass QStandardPaths, so they are always Directory targets even where
    // the directory is absent.
    case 19: return directory(QStringLiteral("/etc/xdg/autostart"));    // SF_COMMON_STARTUP
    case 21: return directory(location(SP::GenericConfigLocation));     // SF_APPDATA
    case 24: return directory(location(SP::GenericCacheLocation));      // SF_INTERNET_CACHE
    case 27: return directory(QStringLiteral("/usr/share/applications"));  // SF_COMMON_PROGRAMS
    case 29: return directory(QStringLiteral("/usr/share"));            // SF_COMMON_APPDATA
    case 30: return directory(location(SP::PublicShareLocation));       // SF_COMMON_DOCUMENTS
    case 32: return directory(location(SP::GenericDataLocation));       // SF_LOCAL_APPDATA
    case 33: return directory(location(SP::PicturesLocation));          // SF_MYPICTURES
    case 34: return directory(QStringLiteral("/usr"));                  // SF_PROGRAM_FILES
    case 35: return directory(QStringLiteral("/usr/lib"));              // SF_SYSTEM
    case 36: return directory(QStringLiteral("/usr/share"));            // SF_PROGRAM_FILES_COMMON
    case 41: return directory(location(SP::MusicLocation));             // SF_MY_MUSIC
    case 42: return directory(location(SP::MoviesLocation));            // SF_MY_VIDEOS
    // Home is returned as a kind with an empty path, unlike the Directory cases.
    case 49: return {T::Home, {}};                                      // SF_PROFILE
    default: return {};  // no Linux counterpart (control panel, printers, libraries, ...)
    }
}

}  // namespace platform
