/*
 * Tests ImageList with its own store, where added pictures are fitted to the list's size and every
 * successful add, replace and remove emits changed; with a shared ImageSource, which is read only
 * until detached; and through a stream round trip. CountingSource serves three blue pictures at
 * whatever size the list asks for.
 */
#include "framework/ImageList.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using framework::ImageList;

namespace {

QPixmap filled(int w, int h, QColor colour)
{
    QPixmap pm(w, h);
    pm.fill(colour);
    return pm;
}

class CountingSource : public framework::ImageSource {
public:
    int imageCount() const override { return 3; }
    QPixmap imagePixmap(int index, QSize size) const override
    {
        // Any index from 3 up yields a null pixmap.
        return index < 3 ? filled(size.width(), size.height(), Qt::blue) : QPixmap();
    }
};

}  // namespace

TEST(ImageList, OwnStoreAddsReplacesRemovesAndSignals)
{
    ImageList list(16, 16);
    QSignalSpy changed(&list, &ImageList::changed);
    EXPECT_EQ(list.add(filled(16, 16, Qt::red)), 0);
    EXPECT_EQ(list.add(filled(40, 20, Qt::green)), 1);  // fitted to the list's size
    EXPECT_EQ(list.pixmap(1).size(), QSize(16, 16));
    // The centre pixel is still green after the 40 x 20 picture was fitted to 16 x 16.
    EXPECT_EQ(list.pixmap(1).toImage().pixel(8, 8), qRgb(0, 255, 0));
    EXPECT_TRUE(list.replace(0, filled(16, 16, Qt::blue)));
    EXPECT_EQ(list.pixmap(0).toImage().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(list.remove(0));
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(list.remove(5));
    EXPECT_TRUE(list.pixmap(-1).isNull());
    EXPECT_TRUE(list.pixmap(7).isNull());
    EXPECT_EQ(list.add(QPixmap()), -1);
    // Four signals: two adds, one replace, one remove; the failed remove and the null add emit
    // none.
    EXPECT_EQ(changed.count(), 4);

    list.setSize(32, 32);  // pictures of the old size are dropped
    EXPECT_EQ(list.count(), 0);
}

TEST(ImageList, SharedStoreIsReadOnlyAndDetachedIsEmpty)
{
    ImageList list(24, 24);
    list.attachSharedStore(std::make_shared<CountingSource>());
    EXPECT_TRUE(list.isShared());
    EXPECT_EQ(list.count(), 3);
    // The shared source is asked for pictures at the list's 24 x 24 size.
    EXPECT_EQ(list.pixmap(2).size(), QSize(24, 24));
    EXPECT_EQ(list.add(filled(24, 24, Qt::red)), -1);
    EXPECT_FALSE(list.remove(0));

    list.detachStore();
    EXPECT_FALSE(list.hasStore());
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.pixmap(0).isNull());
}

TEST(ImageList, StreamRoundTripAndForeignBytes)
{
    ImageList list(20, 10);
    list.add(filled(20, 10, Qt::red));
    list.setBkColor(Qt::yellow);
    list.setDrawingStyle(ImageList::dsTransparent);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        list.writeTo(out);
    }
    ImageList copy;
    QDataStream in(bytes);
    copy.readFrom(in);
    EXPECT_EQ(copy.width(), 20);
    EXPECT_EQ(copy.height(), 10);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.bkColor(), QColor(Qt::yellow));
    EXPECT_EQ(copy.drawingStyle(), ImageList::dsTransparent);

    ImageList untouched(16, 16);
    untouched.add(filled(16, 16, Qt::red));
    // Fifteen bytes: four leading bytes plus the eleven characters of " not a list"; readFrom must
    // leave size and pictures as they were.
    QDataStream garbage(QByteArray("\x07\x00\x00\x00 not a list", 15));
    untouched.readFrom(garbage);
    EXPECT_EQ(untouched.count(), 1);
    EXPECT_EQ(untouched.width(), 16);
}
