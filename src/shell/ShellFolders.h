#pragma once

#include "shell/IdList.h"

#include <QString>

#include <initializer_list>
#include <set>

namespace shell {

// The special folders the components name (docs/platform.md has the table
// of what each one is on Linux).
enum TZavShellFolder {
    SF_FILESYSTEMFOLDER = 0, SF_BITBUCKET, SF_CONTROLS, SF_DESKTOP, SF_DESKTOPDIRECTORY, SF_DRIVES, SF_FONTS,
    SF_NETHOOD, SF_NETWORK, SF_PERSONAL, SF_PRINTERS, SF_PROGRAMS, SF_RECENT, SF_SENDTO, SF_STARTMENU,
    SF_STARTUP, SF_TEMPLATES, SF_FAVORITES, SF_COMMON_STARTMENU, SF_COMMON_STARTUP,
    SF_COMMON_DESKTOPDIRECTORY, SF_APPDATA, SF_PRINTHOOD, SF_COMMON_FAVORITES, SF_INTERNET_CACHE,
    SF_COOKIES, SF_HISTORY, SF_COMMON_PROGRAMS, SF_ALTSTARTUP, SF_COMMON_APPDATA, SF_COMMON_DOCUMENTS,
    SF_INTERNET, SF_LOCAL_APPDATA, SF_MYPICTURES, SF_PROGRAM_FILES, SF_SYSTEM, SF_PROGRAM_FILES_COMMON,
    SF_WINDOWS, SF_PROGRAM_FILESX86, SF_PROGRAM_FILES_COMMONX86, SF_SYSTEMX86, SF_MY_MUSIC, SF_MY_VIDEOS,
    SF_LIBRARIES, SF_LIBRARY_DOCUMENTS, SF_LIBRARY_PICTURES, SF_LIBRARY_MUSIC, SF_LIBRARY_VIDEOS,
    SF_LIBRARY_PUBLIC, SF_PROFILE, SF_INVALID = 50
};

using TZavShellFolders = std::set<TZavShellFolder>;

// New absolute list of a special folder (only the low seven bits of the
// value count), none when this system has no such folder.
PItemIDList SpecialFolderIDList(int value);
// Its file-system path; empty when it has none. The x86 rows fall back to
// their plain siblings.
QString SpecialFolderPath(int value);
// Which special folder an absolute list is: the first match in ascending
// order among the candidates (empty set: all); SF_DESKTOP for the empty
// list; SF_FILESYSTEMFOLDER for no match.
TZavShellFolder SpecialFolderOf(PCItemIDList list, const TZavShellFolders& candidates = {});
// The default save folder of a library; there are no libraries on Linux.
QString LibrarySaveFolderPath(PCItemIDList list);

}  // namespace shell
