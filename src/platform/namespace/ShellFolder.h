#pragma once

#include "platform/base/RefCounted.h"
#include "platform/namespace/ItemIdList.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/text/DateText.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>

namespace platform {

// Results of the folder operations are errno values: 0 is success, anything
// else says why (ENOENT for a name that is not there, ENOTDIR when binding
// a non-folder, EINVAL for bytes that are no item of this folder, ...).

// A display name as a folder hands it out (the Windows STRRET); converted to
// text by StrRetToText. Our folders always deliver the text itself.
struct StrRet {
    QString text;
};

// One column cell or header (GetDetailsOf).
struct ShellDetails {
    int format = LVCFMT_LEFT;  // LVCFMT_*
    int widthInChars = 0;
    StrRet text;
};

// A column identifier: property set and property id (SHCOLUMNID).
struct ColumnId {
    QUuid formatId;
    std::uint32_t propertyId = 0;
    bool isNull() const { return formatId.isNull() && propertyId == 0; }
    friend bool operator==(const ColumnId&, const ColumnId&) = default;
};

// The three identifiers the components use by name.
ColumnId nullColumnId();
ColumnId sizeColumnId();      // FMTID_Storage, 12
ColumnId inFolderColumnId();  // the location ("In Folder") column

// Forward-only list of a folder's children; each next() hands over a new
// one-item list (the caller owns it), none at the end.
class IdListEnumerator : public virtual RefCounted {
public:
    virtual IdListPtr next() = 0;
};

// How a folder answers what would have it wait on a slow (network or FUSE)
// volume, such as the facts, details and disk attributes of its children:
// by asking the volume, or from what the children's lists already carry
// (their listing's facts), leaving unsaid what they do not. A caller that
// must never wait for a server (a view on the window's thread) asks for the
// second; whoever may wait (a worker, the command-line tool) keeps the
// first. Answers on a local volume are the same either way.
enum class SlowVolumeAnswers { AskTheVolume, FromMemory };

// A folder of the namespace: the stand-in for the shell's folder object.
// Relative lists passed in are relative to this folder; one-item lists name
// a direct child. All methods are safe to call on any thread for an object
// made on that thread; none of them throws.
class ShellFolder : public virtual RefCounted {
public:
    // A name of a child, or a relative/absolute path below this folder for
    // folders that have one, turned into a list relative to this folder.
    virtual int parseDisplayName(const QString& name, IdListPtr& result) = 0;
    // The folder object of a (possibly multi-item) relative list.
    virtual int bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result) = 0;
    // Children by SHCONTF_* flags, in the folder's own order (callers sort).
    virtual int enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result) = 0;
    // Attribute bits of a child that the caller asks for in `mask`; bits
    // outside the mask may be set too when they cost nothing. 0 when the
    // child is gone.
    virtual std::uint32_t attributesOf(const ItemIdList* child, std::uint32_t mask) = 0;
    // SHGDN_* display name of a child.
    virtual int displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result) = 0;
    // Renames a child; `newItem` (when given) receives its new one-item list.
    virtual int setNameOf(const ItemIdList* child, const QString& name, std::uint32_t flags,
                          IdListPtr* newItem) = 0;
    // Order of two relative lists by a column: < 0, 0 or > 0. Column 0:
    // folders first, then natural name order, then an exact tie-break, so
    // that 0 means the same object.
    virtual int compareIds(int column, const ItemIdList* a, const ItemIdList* b) = 0;
    // The folder's own absolute list (owned by the folder).
    virtual const ItemIdList* absoluteIdList() const = 0;

    // Set by whoever bound the folder, before it is used; the folders bound
    // through it answer the same way.
    virtual void setSlowVolumeAnswers(SlowVolumeAnswers answers) { m_slowVolumeAnswers.store(answers); }
    SlowVolumeAnswers slowVolumeAnswers() const { return m_slowVolumeAnswers.load(); }

private:
    std::atomic<SlowVolumeAnswers> m_slowVolumeAnswers{SlowVolumeAnswers::AskTheVolume};
};

// Details columns of a folder (the shell's IShellFolder2).
class ShellFolder2 : public ShellFolder {
public:
    // Header (child none) or cell of a column; an error past the last column.
    virtual int detailsOf(const ItemIdList* child, int column, ShellDetails& result) = 0;
    virtual int defaultColumnState(int column, std::uint32_t& state) = 0;
    virtual int detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result) = 0;
    virtual int mapColumnToId(int column, ColumnId& result) = 0;
    virtual int defaultColumn(int& sortColumn, int& displayColumn) = 0;
    int columnCount();
};

// Icons of a folder's children: a theme icon key (IconStore) and, for
// links, the link overlay.
class ShellIconSource : public virtual RefCounted {
public:
    virtual QString iconKeyOf(const ItemIdList* child, bool open) = 0;
    // Overlay icon key ("emblem-symbolic-link" for links), empty for none.
    virtual QString overlayKeyOf(const ItemIdList* child) = 0;
    // Type name of a child as shown in the Type column.
    virtual QString typeNameOf(const ItemIdList* child) = 0;
};

// File facts of a child that lives in the file system (the find data).
struct FindData {
    // Times are kept as milliseconds since the epoch: a details listing
    // fills one record per row and shows one time of it.
    static constexpr qint64 kNoTime = kNoDateMSecs;

    QString name;            // display form of the name
    QByteArray rawName;      // the kernel's bytes
    qint64 size = 0;         // bytes, 0 for folders
    qint64 modifiedMSecs = kNoTime;
    qint64 createdMSecs = kNoTime;  // birth time where the file system keeps it
    qint64 accessedMSecs = kNoTime;
    std::uint32_t mode = 0;  // st_mode
    bool isFolder = false;
    bool isLink = false;

    // The times in UTC; invalid for kNoTime.
    static QDateTime timeOf(qint64 msecs)
    {
        return msecs == kNoTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    static qint64 msecsOf(const QDateTime& time) { return time.isValid() ? time.toMSecsSinceEpoch() : kNoTime; }
    QDateTime modified() const { return timeOf(modifiedMSecs); }
    QDateTime created() const { return timeOf(createdMSecs); }
    QDateTime accessed() const { return timeOf(accessedMSecs); }
};

class ShellFileFacts : public virtual RefCounted {
public:
    virtual int findDataOf(const ItemIdList* child, FindData& result) = 0;
    // A details cell (ShellFolder2::detailsOf) made from find data the
    // caller already holds for this child, so that a row of cells costs one
    // stat. ENOTSUP for columns the find data does not cover (and by
    // default): the caller then asks detailsOf.
    virtual int detailsOfFacts(const ItemIdList* child, int column, const FindData& facts, ShellDetails& result)
    {
        (void)child, (void)column, (void)facts, (void)result;
        return ENOTSUP;
    }
};

}  // namespace platform
