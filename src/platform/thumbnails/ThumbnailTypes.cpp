/*
 * Maps each ThumbnailError to a readable sentence and computes the aspect-keeping fit that the
 * renderers use to size their pictures.
 */
#include "platform/thumbnails/ThumbnailTypes.h"

#include <algorithm>

namespace platform {

QString thumbnailErrorText(ThumbnailError error)
{
    switch (error) {
    case ThumbnailError::None: return QStringLiteral("no error");
    case ThumbnailError::InvalidSize: return QStringLiteral("the requested size is not positive");
    case ThumbnailError::NotFound: return QStringLiteral("the file does not exist");
    case ThumbnailError::NotRegularFile: return QStringLiteral("not a regular file");
    case ThumbnailError::Empty: return QStringLiteral("the file is empty");
    case ThumbnailError::CannotOpen: return QStringLiteral("the file cannot be opened");
    case ThumbnailError::UnknownType: return QStringLiteral("not an image type that can be read");
    case ThumbnailError::Corrupt: return QStringLiteral("the image data is corrupt");
    case ThumbnailError::Truncated: return QStringLiteral("the image data ends too early");
    case ThumbnailError::TooLarge: return QStringLiteral("the image is too large");
    case ThumbnailError::TimedOut: return QStringLiteral("drawing the picture took too long");
    case ThumbnailError::Locked: return QStringLiteral("the document is protected by a password");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return {};
}

QSize thumbnailFitSize(QSize source, QSize box)
{
    if (source.isEmpty() || box.isEmpty())
        return {};
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    // For 4000x3000 into 256x256 the scale is min(0.064, 0.0853) = 0.064, which gives 256x192.
    const double scale = std::min(double(box.width()) / source.width(), double(box.height()) / source.height());
    // The clamp keeps thin sides visible and rounded sides inside the box. For example, 10000x1
    // into 100x100 scales by 0.01, so its height rounds to 0 and is then raised to 1.
    const int w = std::clamp(int(std::lround(source.width() * scale)), 1, box.width());
    const int h = std::clamp(int(std::lround(source.height() * scale)), 1, box.height());
    return {w, h};
}

}  // namespace platform
