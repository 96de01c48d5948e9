#pragma once

#include <cstdint>

// The one-method interfaces through which the shell work items' results reach
// the controls, and what a check-state item asks of its selection list. Every
// receiver method is called on the user-interface thread; a cancelled item
// calls none of them.

#include "shell/IdList.h"

#include <QImage>

namespace work {

// The check state of an item in a selection list.
enum TZavSelectionState : int { ssUnused, ssDisabled, ssChecked, ssUnChecked, ssGrayed };

class TCheckBoxWorkItem;

class IThumbnailViewer {
public:
    // The receiver takes the bitmap; it is null when there is no thumbnail.
    virtual void ThumbnailReady(QImage bitmap, int imageIndex, const void* tag) = 0;

protected:
    ~IThumbnailViewer() = default;
};

class IIconViewer {
public:
    // Kinds of IconReady.
    static constexpr int kNormalIcon = 0;
    static constexpr int kOverlay = 1;
    static constexpr int kOpenIcon = 2;
    virtual void IconReady(int imageIndex, int kind, const void* tag) = 0;
    // The object's compressed and encrypted attribute bits, read on the
    // worker because they need the file itself (an open and an ioctl).
    virtual void StorageFlagsReady(std::uint32_t attributes, const void* tag)
    {
        (void)attributes;
        (void)tag;
    }

protected:
    ~IIconViewer() = default;
};

class ICheckBoxViewer {
public:
    // The receiver reads State() and Tag() of the finished item.
    virtual void CheckStateReady(TCheckBoxWorkItem& item) = 0;

protected:
    ~ICheckBoxViewer() = default;
};

// What a check-state item asks: the selection list behind it. Called on a
// worker thread, so an implementation reads its entries under its own lock.
class ISelectionStateSource {
public:
    virtual TZavSelectionState GetIdListState(shell::PCItemIDList list, bool& covered) const = 0;

protected:
    ~ISelectionStateSource() = default;
};

}  // namespace work
