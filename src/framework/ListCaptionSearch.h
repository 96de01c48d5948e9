#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Type-ahead over a list of items: which item's caption starts with what the
// user typed. The items are read in caption order, through their cached
// natural sort keys, so a key press costs a few binary searches instead of a
// pass over every caption. Pure, any thread (the callbacks decide), no
// failures: "no item" is -1.
namespace framework {

// The items in caption order (ascending natural sort keys).
struct CaptionOrder {
    // How a position in caption order maps to a row on screen: the same
    // (the list is sorted by caption), mirrored (sorted by caption,
    // descending) or through rowAt (sorted by something else).
    enum class Mapping { Identity, Reversed, Arbitrary };
    int count = 0;
    Mapping mapping = Mapping::Identity;
    std::function<const QByteArray&(int position)> keyAt;
    std::function<const QString&(int position)> captionAt;
    std::function<int(int position)> rowAt;  // Arbitrary only
};

// The row of the first item on screen after `afterRow` whose caption starts
// with `prefix` (case-insensitive), or, when none follows, the first such
// item from the top; -1 when no caption starts with it. A typed number
// matches by its digits ("file1" finds "file1", then "file10" ...).
int findCaptionPrefix(const CaptionOrder& order, const QString& prefix, int afterRow = -1);

}  // namespace framework
