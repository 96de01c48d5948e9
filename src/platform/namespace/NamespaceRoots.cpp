/*
 * Holds the home folder and desktop directory as raw bytes in one process-wide cache guarded by a
 * mutex: current() fills it on first use and returns a copy, refresh() rereads and replaces it.
 */
#include "platform/namespace/NamespaceRoots.h"

#include "platform/posix/FileNameCodec.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <optional>

namespace platform {

namespace {

std::mutex g_mutex;
std::optional<NamespaceRoots> g_roots;

QByteArray cleanRaw(const QString& path)
{
    QByteArray raw = encodeFileName(path);
    // Keeps a lone "/" while dropping trailing slashes: "/home/u//" gives "/home/u".
    while (raw.size() > 1 && raw.endsWith('/'))
        raw.chop(1);
    return raw;
}

NamespaceRoots readRoots()
{
    NamespaceRoots roots;
    roots.home = cleanRaw(QDir::homePath());
    roots.desktopDir = cleanRaw(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    return roots;
}

}  // namespace

NamespaceRoots NamespaceRoots::current()
{
    std::lock_guard lock(g_mutex);
    if (!g_roots)
        g_roots = readRoots();
    return *g_roots;
}

void NamespaceRoots::refresh()
{
    NamespaceRoots roots = readRoots();
    std::lock_guard lock(g_mutex);
    g_roots = std::move(roots);
}

}  // namespace platform
