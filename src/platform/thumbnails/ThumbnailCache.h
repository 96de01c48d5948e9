#pragma once

#include "platform/thumbnails/ThumbnailTypes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

// The thumbnail cache every freedesktop desktop shares
// ($XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails): PNGs named by the
// MD5 of the file's URI in normal (128), large (256), x-large (512) and
// xx-large (1024) folders, each carrying Thumb::URI and Thumb::MTime (and
// Thumb::Size) of the file it shows. Thumbnails other programs made are used
// when they still match the file, and ours are left for them. A file that
// gave no thumbnail is noted under fail/vantrelfd/ so it is not decoded
// again until it changes.
//
// Files inside the cache itself and files on network or FUSE volumes are
// never cached (a network file's cache entry would outlive the share's view
// of it, and its stat may block). Any thread: the calls touch only the file
// system and QImage. Failures to read or write the cache are silent: the
// cache only ever saves work.
namespace platform {

class ThumbnailCache {
public:
    // The folder of every flavour; empty when there is no home to hold it.
    static QString root();
    // The edge of the smallest flavour holding `requested`; 0 when larger
    // than the largest flavour (such thumbnails are not cached).
    static int flavourEdge(QSize requested);
    static QString flavourFolder(int edge);
    // The file URI of a path as the desktop writes it (every byte outside
    // the unreserved and path characters percent-encoded).
    static QByteArray fileUri(const QByteArray& rawPath);
    static QByteArray nameOf(const QByteArray& uri);  // "<md5 hex>.png"

    // What the cache knows about one file, found by its path. Call
    // isCacheable() first; the others are meaningless otherwise.
    explicit ThumbnailCache(const QString& path);
    bool isCacheable() const { return m_cacheable; }
    // The cached thumbnail for the flavour of `requested`, when it still
    // matches the file; null otherwise.
    QImage lookup(QSize requested) const;
    // Why an earlier attempt found no thumbnail in the file as it is now;
    // None when nothing is known.
    ThumbnailError knownFailure() const;
    // Stores a thumbnail made at the flavour's size for `requested`, or a
    // failure note. A file changed in the last two seconds is left out: it
    // may still be written, and a change within the same second would not
    // show in its time.
    void store(QSize requested, const QImage& thumbnail) const;
    void storeFailure(ThumbnailError why) const;

    // Process-wide switch (on by default).
    static void setEnabled(bool on);
    static bool enabled();

private:
    QString entryPath(const QString& folder) const;
    bool matches(const QImage& image) const;
    bool settled() const;
    void write(const QString& folder, QImage image) const;

    QByteArray m_uri;
    std::int64_t m_mtime = 0;
    std::int64_t m_size = 0;
    bool m_cacheable = false;
};

}  // namespace platform
