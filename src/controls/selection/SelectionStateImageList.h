#pragma once

// The check box pictures of the shell views' items, one per selection
// state in the order of TZavSelectionState: empty, unchecked disabled,
// checked, unchecked, checked disabled. Drawn with the application's style,
// so they look like the desktop's check boxes. User-interface thread only.

#include "framework/ImageList.h"

namespace controls {

class TZavSelectionStateImageList : public framework::ImageList {
    Q_OBJECT
public:
    explicit TZavSelectionStateImageList(QObject* owner = nullptr);
};

}  // namespace controls
