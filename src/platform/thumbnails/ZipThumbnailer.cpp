#include "platform/thumbnails/ZipThumbnailer.h"

#include "platform/thumbnails/ImageThumbnailer.h"

#include <QBuffer>
#include <QImageReader>

#include <zip.h>

#include <unistd.h>

#include <memory>

namespace platform {

namespace {

// Where each family keeps its picture, in the order they are tried.
// OpenDocument always writes PNG; Office writes JPEG, or a metafile that Qt
// cannot read (skipped unless an image plugin for it is installed).
constexpr const char* kPictureEntries[] = {
    "Thumbnails/thumbnail.png", "docProps/thumbnail.jpeg", "docProps/thumbnail.jpg",
    "docProps/thumbnail.png",   "docProps/thumbnail.emf",  "docProps/thumbnail.wmf",
};

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

bool qtReads(const char* entryName)
{
    const QByteArray name(entryName);
    const QByteArray suffix = name.mid(name.lastIndexOf('.') + 1);
    return QImageReader::supportedImageFormats().contains(suffix);
}

// The entry's bytes, never more than its declared size or the cap.
QByteArray readEntry(zip_t* archive, zip_uint64_t index, ThumbnailError* why)
{
    zip_stat_t facts;
    zip_stat_init(&facts);
    if (zip_stat_index(archive, index, 0, &facts) != 0 || !(facts.valid & ZIP_STAT_SIZE)) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    if (facts.size == 0) {
        *why = ThumbnailError::Empty;
        return {};
    }
    if (facts.size > zip_uint64_t(kMaxEmbeddedPictureBytes)) {
        *why = ThumbnailError::TooLarge;
        return {};
    }
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    QByteArray bytes(qsizetype(facts.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const zip_int64_t n = zip_fread(entry.get(), bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (n < 0) {  // inflate error or CRC mismatch
            *why = ThumbnailError::Corrupt;
            return {};
        }
        if (n == 0)
            break;
        done += qsizetype(n);
    }
    if (done < bytes.size()) {
        *why = ThumbnailError::Truncated;
        return {};
    }
    // One read past the declared end: libzip checks the entry's CRC only
    // when it reaches the end, and an entry longer than it says is no
    // entry to trust.
    char extra = 0;
    if (zip_fread(entry.get(), &extra, 1) != 0) {
        *why = ThumbnailError::Corrupt;
        return {};
    }
    *why = ThumbnailError::None;
    return bytes;
}

}  // namespace

bool looksLikeZip(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

bool isZippedOfficeType(const QMimeType& type)
{
    const QString name = type.name();
    return name.startsWith(QLatin1String("application/vnd.oasis.opendocument."))
        || name.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument."))
        || (name.startsWith(QLatin1String("application/vnd.ms-")) && name.endsWith(QLatin1String("macroenabled.12"), Qt::CaseInsensitive));
}

QImage readZippedThumbnail(const ThumbnailSource& file, QSize box, ThumbnailError* why)
{
    // libzip owns the duplicate from here on, and closes it.
    const int fd = ::dup(file.fd());
    if (fd < 0) {
        *why = ThumbnailError::CannotOpen;
        return {};
    }
    int error = 0;
    const std::unique_ptr<zip_t, ZipCloser> archive(zip_fdopen(fd, ZIP_RDONLY, &error));
    if (!archive) {
        ::close(fd);
        *why = error == ZIP_ER_MEMORY ? ThumbnailError::TooLarge : ThumbnailError::Corrupt;
        return {};
    }
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries < 0 || entries > kMaxZipEntries) {
        *why = entries < 0 ? ThumbnailError::Corrupt : ThumbnailError::TooLarge;
        return {};
    }
    *why = ThumbnailError::UnknownType;
    for (const char* name : kPictureEntries) {
        if (!qtReads(name))
            continue;
        const zip_int64_t index = zip_name_locate(archive.get(), name, 0);
        if (index < 0)
            continue;
        QByteArray bytes = readEntry(archive.get(), zip_uint64_t(index), why);
        if (bytes.isEmpty())
            return {};
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        return readImageForThumbnail(&device, box, why);
    }
    return {};
}

}  // namespace platform
