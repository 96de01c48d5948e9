/*
 * Pulls the preview picture out of an OpenDocument or Office Open XML package. isZippedOfficeType
 * decides by MIME name alone whether a file qualifies. readZippedThumbnail opens the package with
 * the bounded zip reader and walks kPictureEntries in order. It skips entries whose suffix Qt
 * cannot decode and hands the first entry that is present to readImageForThumbnail through an
 * in-memory QBuffer. Zip failures reach the caller as ThumbnailError values through
 * thumbnailErrorOf.
 */
#include "platform/thumbnails/ZipThumbnailer.h"

#include "platform/thumbnails/ImageThumbnailer.h"

#include <QBuffer>
#include <QImageReader>

namespace platform {

namespace {

// Where each family keeps its picture, in the order they are tried.
// OpenDocument always writes PNG; Office writes JPEG, or a metafile that Qt
// cannot read (skipped unless an image plugin for it is installed).
constexpr const char* kPictureEntries[] = {
    "Thumbnails/thumbnail.png", "docProps/thumbnail.jpeg", "docProps/thumbnail.jpg",
    "docProps/thumbnail.png",   "docProps/thumbnail.emf",  "docProps/thumbnail.wmf",
};

// Takes the text after the last dot of the entry name, so "docProps/thumbnail.jpeg" gives "jpeg",
// and looks it up in Qt's list of formats; emf and wmf pass only when a plugin adds them.
bool qtReads(const char* entryName)
{
    const QByteArray name(entryName);
    const QByteArray suffix = name.mid(name.lastIndexOf('.') + 1);
    return QImageReader::supportedImageFormats().contains(suffix);
}

ThumbnailError thumbnailErrorOf(ZipError error)
{
    switch (error) {
    case ZipError::None: return ThumbnailError::None;
    case ZipError::CannotOpen: return ThumbnailError::CannotOpen;
    case ZipError::Corrupt: return ThumbnailError::Corrupt;
    case ZipError::TooLarge: return ThumbnailError::TooLarge;
    case ZipError::Truncated: return ThumbnailError::Truncated;
    case ZipError::Empty: return ThumbnailError::Empty;
    case ZipError::Missing: return ThumbnailError::UnknownType;
    }
    // Reached only for a value outside the listed enumerators, which is reported as corrupt.
    return ThumbnailError::Corrupt;
}

}  // namespace

// Matches by prefix of the MIME name. Only the "macroenabled.12" ending is compared
// case-insensitively, so "application/vnd.ms-word.document.macroEnabled.12" qualifies.
bool isZippedOfficeType(const QMimeType& type)
{
    const QString name = type.name();
    return name.startsWith(QLatin1String("application/vnd.oasis.opendocument."))
        || name.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument."))
        || (name.startsWith(QLatin1String("application/vnd.ms-")) && name.endsWith(QLatin1String("macroenabled.12"), Qt::CaseInsensitive));
}

QImage readZippedThumbnail(const ThumbnailSource& file, QSize box, ThumbnailError* why)
{
    ZipLimits limits;
    limits.maxEntries = kMaxZipEntries;
    limits.maxEntryBytes = kMaxEmbeddedPictureBytes;
    // The total cap equals the per-entry cap, so the whole open inflates no more than one
    // picture's worth of bytes.
    limits.maxTotalBytes = kMaxEmbeddedPictureBytes;
    ZipPackage package(limits);
    if (!package.open(file.fd())) {
        *why = thumbnailErrorOf(package.error());
        return {};
    }
    *why = ThumbnailError::UnknownType;
    for (const char* name : kPictureEntries) {
        if (!qtReads(name) || !package.contains(name))
            continue;
        ZipError error = ZipError::None;
        QByteArray bytes = package.read(name, &error);
        // A failed read ends the search instead of trying the next entry.
        if (error != ZipError::None) {
            *why = thumbnailErrorOf(error);
            return {};
        }
        // `bytes` outlives `device`, and decoding finishes before either goes out of scope.
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        return readImageForThumbnail(&device, box, why);
    }
    return {};
}

}  // namespace platform
