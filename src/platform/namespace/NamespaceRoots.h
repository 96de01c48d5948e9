#pragma once

#include <QByteArray>

// Where the virtual top of the namespace meets the file system: the home
// folder (the Desktop's "Home" item) and the XDG desktop directory (whose
// entries the Desktop lists after its own items). Read once and shared by
// every thread; refresh() reads them again (start-up, tests).
namespace platform {

struct NamespaceRoots {
    QByteArray home;        // raw bytes, no trailing slash
    QByteArray desktopDir;  // raw bytes, no trailing slash

    static NamespaceRoots current();
    static void refresh();
};

}  // namespace platform
