#pragma once

#include "shell/IdList.h"
#include "work/items/ShellWorkItemsReceiver.h"
#include "work/pool/WorkItem.h"

#include <QImage>

namespace work {

class IThumbnailViewer;

// The thumbnail of one object, made on a worker with a browser of its own
// and delivered as a QImage. A cancelled item drops its receiver and its
// picture is thrown away on delivery.
class TThumbnailWorkItem : public TBasicWorkItem {
public:
    // Keeps a copy of `absoluteList`.
    TThumbnailWorkItem(shell::PCItemIDList absoluteList, bool iconFallback, WorkTag groupTag, WorkTag tag,
                       int imageIndex, IThumbnailViewer* receiver, int height, int width);
    ~TThumbnailWorkItem() override;

    void Run() override;
    void Cancel() override;

    int ImageIndex() const { return m_imageIndex; }

protected:
    virtual void Deliver();

private:
    int m_width;
    int m_height;
    QImage m_bitmap;
    shell::PItemIDList m_list;
    TWorkItemReceiver<IThumbnailViewer> m_receiver;
    int m_imageIndex;
    bool m_iconFallback;
};

}  // namespace work
