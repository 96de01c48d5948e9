#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>

// Reading the parts of a document package (OpenDocument, Office Open XML)
// with libzip, within limits that a hostile package cannot talk its way
// past: a zip bomb costs its own file a refusal, never the machine's memory.
// One package per thread; any thread.
namespace platform {

// How far one package may take us. An entry is refused when its directory
// record says it inflates to more than maxEntryBytes, or when it would
// bring what the package has inflated so far above maxTotalBytes; no more
// than an entry's declared size is ever inflated, so a record that lies
// gets a refusal, not the bomb.
struct ZipLimits {
    std::int64_t maxEntries = 65536;
    std::int64_t maxEntryBytes = std::int64_t(64) << 20;   // 64 MiB
    std::int64_t maxTotalBytes = std::int64_t(256) << 20;  // 256 MiB
};

enum class ZipError {
    None,
    CannotOpen,  // the descriptor could not be duplicated
    Corrupt,     // no zip, a damaged directory or entry, a CRC mismatch
    TooLarge,    // past a limit: entries, an entry's size, the total
    Truncated,   // an entry ends before its declared size
    Empty,       // the entry holds no bytes
    Missing,     // no entry of that name
};

// True when the first bytes are a zip's local file header.
bool looksLikeZip(const QByteArray& head);

class ZipPackage {
public:
    explicit ZipPackage(const ZipLimits& limits = ZipLimits());
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Opens the zip on a duplicate of `fd` (the caller keeps its own);
    // its directory is read whole and refused above limits.maxEntries.
    bool open(int fd);
    ZipError error() const { return m_error; }

    // The names of the entries, in the directory's order.
    QList<QByteArray> entryNames() const;
    bool contains(const char* name) const;

    // The bytes of the entry `name`; empty with *why set when it is missing,
    // empty or refused. The CRC is checked (a changed entry is Corrupt).
    QByteArray read(const char* name, ZipError* why);

    std::int64_t inflatedBytes() const { return m_inflated; }

private:
    struct Archive;
    ZipLimits m_limits;
    std::unique_ptr<Archive> m_archive;
    ZipError m_error = ZipError::None;
    std::int64_t m_inflated = 0;
};

}  // namespace platform
