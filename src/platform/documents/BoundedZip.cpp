/*
 * Wraps a libzip archive opened read-only on a duplicated descriptor and hands out whole entries,
 * checking the sizes from the directory before inflating anything. The open archive lives in
 * Archive, whose destructor discards it. Bytes inflated are counted across reads, so the
 * package-wide limit holds over a sequence of read calls. open must succeed before entryNames,
 * contains or read see any entry, and each new open resets the count.
 */
#include "platform/documents/BoundedZip.h"

#include <zip.h>

#include <unistd.h>

namespace platform {

namespace {

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

}  // namespace

struct ZipPackage::Archive {
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

bool looksLikeZip(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

ZipPackage::ZipPackage(const ZipLimits& limits) : m_limits(limits) {}

ZipPackage::~ZipPackage() = default;

bool ZipPackage::open(int fd)
{
    // Clears the previous archive and count first, so a failed open leaves the package with no
    // archive.
    m_archive.reset();
    m_inflated = 0;
    // libzip owns the duplicate from here on, and closes it.
    const int own = ::dup(fd);
    if (own < 0) {
        m_error = ZipError::CannotOpen;
        return false;
    }
    int error = 0;
    zip_t* zip = zip_fdopen(own, ZIP_RDONLY, &error);
    if (!zip) {
        ::close(own);
        // libzip's out-of-memory failure is reported as TooLarge; every other open failure is
        // reported as Corrupt.
        m_error = error == ZIP_ER_MEMORY ? ZipError::TooLarge : ZipError::Corrupt;
        return false;
    }
    auto archive = std::make_unique<Archive>();
    archive->zip = zip;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    // On refusal `archive` goes out of scope and discards the zip, which closes the duplicate.
    if (entries < 0 || entries > m_limits.maxEntries) {
        m_error = entries < 0 ? ZipError::Corrupt : ZipError::TooLarge;
        return false;
    }
    m_archive = std::move(archive);
    m_error = ZipError::None;
    return true;
}

QList<QByteArray> ZipPackage::entryNames() const
{
    QList<QByteArray> names;
    if (!m_archive)
        return names;
    const zip_int64_t entries = zip_get_num_entries(m_archive->zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i)
        if (const char* name = zip_get_name(m_archive->zip, zip_uint64_t(i), 0))
            names.append(QByteArray(name));
    return names;
}

bool ZipPackage::contains(const char* name) const
{
    return m_archive && zip_name_locate(m_archive->zip, name, 0) >= 0;
}

// `why` is written on every path, so it must not be null.
QByteArray ZipPackage::read(const char* name, ZipError* why)
{
    // Without an archive, the failure of the open is passed on; a package never opened reads as
    // Corrupt.
    if (!m_archive) {
        *why = m_error == ZipError::None ? ZipError::Corrupt : m_error;
        return {};
    }
    const zip_int64_t index = zip_name_locate(m_archive->zip, name, 0);
    if (index < 0) {
        *why = ZipError::Missing;
        return {};
    }
    zip_stat_t facts;
    zip_stat_init(&facts);
    if (zip_stat_index(m_archive->zip, zip_uint64_t(index), 0, &facts) != 0 || !(facts.valid & ZIP_STAT_SIZE)) {
        *why = ZipError::Corrupt;
        return {};
    }
    if (facts.size == 0) {
        *why = ZipError::Empty;
        return {};
    }
    // Written as a subtraction so that no sum can overflow. m_inflated grows only after this check
    // passes, so it never exceeds maxTotalBytes and the difference is never negative. With the
    // defaults, after 200 MiB inflated, an entry declaring 60 MiB is refused and one declaring 56
    // MiB is not.
    if (facts.size > zip_uint64_t(m_limits.maxEntryBytes)
        || facts.size > zip_uint64_t(m_limits.maxTotalBytes - m_inflated)) {
        *why = ZipError::TooLarge;
        return {};
    }
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(m_archive->zip, zip_uint64_t(index), 0));
    if (!entry) {
        *why = ZipError::Corrupt;
        return {};
    }
    // Counted before the read: a failed read has cost its inflation too.
    m_inflated += std::int64_t(facts.size);
    // The buffer is exactly the declared size, which the check above bounds by maxEntryBytes.
    QByteArray bytes(qsizetype(facts.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const zip_int64_t n = zip_fread(entry.get(), bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (n < 0) {  // inflate error or CRC mismatch
            *why = ZipError::Corrupt;
            return {};
        }
        // A zero read before the buffer is full means the entry is shorter than declared.
        if (n == 0)
            break;
        done += qsizetype(n);
    }
    if (done < bytes.size()) {
        *why = ZipError::Truncated;
        return {};
    }
    // One read past the declared end: libzip checks the entry's CRC only
    // when it reaches the end, and an entry longer than it says is no
    // entry to trust.
    char extra = 0;
    // Both 1 (more bytes than declared) and -1 (an inflate or CRC error) refuse the entry.
    if (zip_fread(entry.get(), &extra, 1) != 0) {
        *why = ZipError::Corrupt;
        return {};
    }
    *why = ZipError::None;
    return bytes;
}

}  // namespace platform
