#pragma once

#include "platform/namespace/ShellFolder.h"

#include <QList>
#include <QString>

// The details columns each kind of folder offers, in column order, with the
// header text, alignment, width in characters, default state and column id.
namespace platform {

struct ColumnDef {
    QString title;
    int format = LVCFMT_LEFT;
    int widthInChars = 20;
    std::uint32_t state = SHCOLSTATE_TYPE_STR;
    ColumnId id;
};

// Property sets of the column identifiers (the shell's well-known ones).
QUuid storageFormatId();      // name 10, type 4, size 12, attributes 13, modified 14, created 15, accessed 16
QUuid summaryFormatId();      // owner 4
QUuid displacedFormatId();    // original location 2, date deleted 3
QUuid volumeFormatId();       // free space 2, total size 3

enum FileColumn { fcName, fcSize, fcType, fcModified, fcCreated, fcAccessed, fcPermissions, fcOwner, fcLocation };
enum ComputerColumn { ccName, ccType, ccTotalSize, ccFreeSpace };
enum TrashColumn { tcName, tcOriginalLocation, tcDateDeleted, tcSize, tcType };

const QList<ColumnDef>& fileColumns();
const QList<ColumnDef>& computerColumns();
const QList<ColumnDef>& trashColumns();

// The shared answers of the details queries over a column table.
int columnHeader(const QList<ColumnDef>& columns, int column, ShellDetails& result);
int columnState(const QList<ColumnDef>& columns, int column, std::uint32_t& state);
int columnToId(const QList<ColumnDef>& columns, int column, ColumnId& result);
int columnOfId(const QList<ColumnDef>& columns, const ColumnId& id);

// Cell text of the permissions column ("drwxr-xr-x").
QString permissionsText(std::uint32_t mode);

// Text of the location column's header; the engine sets its InFolderText.
void setInFolderTitle(const QString& title);

}  // namespace platform
