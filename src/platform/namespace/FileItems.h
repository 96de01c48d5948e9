#pragma once

#include "platform/namespace/ItemIdList.h"
#include "platform/namespace/ItemPayload.h"

#include <QByteArray>
#include <QDateTime>

#include <sys/stat.h>

// File-system items made from what is on disk: the one place that turns a
// stat into an item, used by the folders and by path parsing alike.
// Any thread. Failures are errno values; nothing throws.
namespace platform {

// Stat facts in item form.
FileFacts fileFactsOf(const struct stat& st);
QDateTime modifiedTimeOf(const FileFacts& facts);

// A file item for dir/name made from a fresh lstat (and a stat through a
// link); `hidden` says whether the folder's .hidden lists it. None and
// `error` set when the entry cannot be stated or its name does not fit.
IdListPtr makeFileItemFromDisk(const QByteArray& dir, const QByteArray& name, bool hidden, int& error);

// The relative list of `relative` (raw, '/'-separated, no "..") below the
// folder `dir`, one item per component, each stated on the way. 0, or
// EINVAL (empty, absolute or ".."), ENOTDIR (a file in the middle) or the
// stat's error.
int parseFileItems(const QByteArray& dir, const QByteArray& relative, IdListPtr& result);

}  // namespace platform
