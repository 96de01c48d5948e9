#pragma once

#include "framework/ImageList.h"
#include "shell/IdList.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace shell {

enum TZavImageListSize : quint8 { si_small, si_large, si_extralarge, si_jumbo };

// An image list whose pictures are the system's icons: the process-wide icon
// store (platform::IconStore), in which an index means the same icon in every
// size. The shell controls show objects by these indexes. The class
// operations answer icon indexes and type names of identifier lists, paths
// and extensions; they run on any thread and never raise.
class TZavSystemImageList : public framework::ImageList {
    Q_OBJECT
public:
    // Small icons, shared store: shows the system's small icons at once.
    explicit TZavSystemImageList(QObject* owner = nullptr);

    TZavImageListSize Size() const { return m_size; }
    void setSize(TZavImageListSize value);
    // On (the default): the list shows the icon store itself. Off: the list
    // gets its own copy of every icon the store holds at that moment.
    bool ShareImages() const { return m_shareImages; }
    void setShareImages(bool value);

    // Pixel size of a list size: 16, 32, 48 and 256.
    static int pixelSize(TZavImageListSize size);

    // Writing keeps the system's icons out of the stream; reading attaches
    // the icons again.
    void writeTo(QDataStream& stream) const override;
    void readFrom(QDataStream& stream) override;

    // A new transparent 32-bit image of width x height with the icon `index`
    // of this list's size drawn at ((width - iw) / 2, (height - ih) / 2) in
    // its natural size; a frame of `frameColour` around the whole image
    // unless that is invalid (clNone). The background colour is not painted:
    // the icon is drawn transparently, as ILD_TRANSPARENT does. A null image
    // when the icon is not at hand (see platform::IconStore::image: made on
    // the user-interface thread, then usable everywhere) or anything fails.
    QImage DrawIconToBitmap(int height, int width, int iconIndex, const QColor& frameColour,
                            const QColor& backgroundColour) const;

    // Icon index of an absolute identifier list (the object's own icon, the
    // open folder picture with `open`); -1 when the object cannot be found.
    static int IconIndexOfIDList(PCItemIDList list, bool large, bool open);
    // Icon index of a path. With `byAttributes` the file need not exist and
    // is typed by its name as a plain file; otherwise the object is looked
    // up (content decides for files, never read from FIFOs or devices) and
    // a path that does not exist answers -1. Volume roots get a drive icon.
    static int IconIndexOfPath(const QString& path, bool large, bool byAttributes, bool open);
    // IconIndexOfPath, by attributes, of ExtensionProbePath(extension).
    static int IconIndexOfExtension(const QString& extension, bool large, bool open);
    // Type name of ExtensionProbePath(extension), blanks trimmed, at most 80
    // characters; empty when unknown.
    static QString TypeNameOfExtension(const QString& extension);
    // IconIndexOfPath (not by attributes, closed); when that fails: an
    // existing folder or a path ending with '/' gets FolderIconIndex, any
    // other path the icon of its extension.
    static int IconIndexOfFile(const QString& path, bool large, bool open);
    // The folder icon, found once for the whole process from the temporary
    // folder (or the system folder) and kept.
    static int FolderIconIndex();
    // The made-up file on the system volume that the extension queries ask
    // about: SystemDriveRoot + "test" for "", + "test.txt" for "txt" and
    // ".txt". The file need not exist.
    static QString ExtensionProbePath(const QString& extension);
    // Gives a list an own, empty store of its size (all pictures kept in
    // 32 bits, as QPixmap does). None raises EInvalidOperation
    // "invalid imagelist".
    static void MakeImageList32Bit(framework::ImageList* imageList);

    static constexpr const char* Version = "TZavSystemImageList V7.3.0.579";

private:
    void ReloadSystemList();

    TZavImageListSize m_size = si_small;
    bool m_shareImages = true;
};

// The process-wide shared small-icon list; made by InitShellEngine and freed
// by DoneShellEngine (CreateSystemImages / FreeSystemImages).
extern TZavSystemImageList* SystemImages;
void CreateSystemImages();
void FreeSystemImages();

}  // namespace shell
