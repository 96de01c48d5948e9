#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>

// The window's two 16 x 16 toolbar images; image 0 is the glyph of every
// document panel's close button, image 1 a spare "add" glyph.
// Our own small list until the framework's image list is available; it then
// becomes one of those with the same two pictures.
class TToolbarImages {
public:
    static constexpr int kSize = 16;

    TToolbarImages();
    int count() const { return int(m_images.size()); }
    QImage image(int index) const;
    QPixmap pixmap(int index) const;  // UI thread only

private:
    QList<QImage> m_images;
};
