/*
 * Holds one shell list item's data: its owned relative identifier list, an absolute list built
 * from the owner's folder on first request, and a display name and fallback column texts, each
 * read once and then cached. Attributes are asked of the owner's shell folder on every call.
 * Column texts come from the owner's details object when there is one, else from the folder's type
 * name and file facts. The item wrapper owns this data and, if work was queued for it, cancels
 * that work and tells the owner when it is destroyed.
 */
#include "dialog/list/VtShellListData.h"

#include "dialog/list/VtShellList.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/text/TextServices.h"
#include "work/pool/WorkerPool.h"
#include "work/pool/WorkerThreadPool.h"

#include <QLocale>

namespace dialog {

PCItemIDList TVtShellListData::AbsIdList()
{
    // Built on first request from the owner's folder list; ReplaceRelIdList resets it so the next
    // call builds it again.
    if (!m_absolute)
        m_absolute.reset(ConcatIdLists(m_owner->FolderIdList(), m_relative.get()));
    return m_absolute.get();
}

void TVtShellListData::ReplaceRelIdList(PItemIDList relative)
{
    m_relative.reset(relative);
    // The absolute list, the name and the texts all derive from the relative list, so each is
    // dropped; the new list is owned from here on.
    m_absolute.reset();
    m_nameRead = m_textsRead = false;
}

std::uint32_t TVtShellListData::Attributes(std::uint32_t mask) const
{
    const ShellFolderPtr& folder = m_owner->ShellFolder();
    // Masking the answer again keeps any bits the folder sets beyond the mask from reaching the
    // caller; with no folder every attribute reads as clear.
    return folder ? folder->attributesOf(m_relative.get(), mask) & mask : 0;
}

bool TVtShellListData::IsFolder() const
{
    const std::uint32_t attributes = Attributes(platform::SFGAO_FOLDER | platform::SFGAO_STREAM);
    if (!(attributes & platform::SFGAO_FOLDER))
        return false;
    // A folder that is also a stream (an archive a folder can show) is a
    // file unless files may be folders.
    return m_owner->Option(sloFilesCanBeFolders) || !(attributes & platform::SFGAO_STREAM);
}

bool TVtShellListData::IsLink() const
{
    return Attributes(platform::SFGAO_LINK) & platform::SFGAO_LINK;
}

bool TVtShellListData::CanRename() const
{
    return Attributes(platform::SFGAO_CANRENAME) & platform::SFGAO_CANRENAME;
}

QString TVtShellListData::Path()
{
    return IdListToPath(AbsIdList());
}

QString TVtShellListData::FileName()
{
    const QString path = Path();
    // lastIndexOf gives -1 when there is no '/', so +1 keeps the whole path; "/a/b.txt" gives
    // "b.txt".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString& TVtShellListData::DisplayName()
{
    if (!m_nameRead) {
        m_displayName = GetDisplayName(m_owner->ShellFolder(), m_relative.get(), nkNormal);
        m_nameRead = true;
    }
    return m_displayName;
}

QString TVtShellListData::ColumnText(int column)
{
    if (column <= 0)
        return {};
    if (const auto& details = m_owner->Details()) {
        platform::ShellDetails cell;
        // A nonzero answer gives an empty cell, not the fallback texts.
        if (details->GetDetailsOf(m_relative.get(), column, cell) != 0)
            return {};
        return shell::StrRetToText(m_relative.get(), cell.text);
    }
    readFallbackTexts();
    switch (column) {
    case 1: return m_size;
    case 2: return m_type;
    case 3: return m_modified;
    default: return {};
    }
}

void TVtShellListData::readFallbackTexts()
{
    if (m_textsRead)
        return;
    // Set before reading, so a read that fails part way is not tried again and whatever was filled
    // stays.
    m_textsRead = true;
    const ShellFolderPtr& folder = m_owner->ShellFolder();
    // Objects outside the file system get only this fixed type, with no size or date.
    if (!(Attributes(platform::SFGAO_FILESYSTEM) & platform::SFGAO_FILESYSTEM)) {
        m_type = QStringLiteral("System Folder");
        return;
    }
    if (const auto icons = platform::queryInterface<platform::ShellIconSource>(folder))
        m_type = icons->typeNameOf(m_relative.get());
    const auto facts = platform::queryInterface<platform::ShellFileFacts>(folder);
    platform::FindData found;
    if (!facts || facts->findDataOf(m_relative.get(), found) != 0)
        return;
    // Folders get no size text.
    if (!found.isFolder)
        m_size = platform::formatKBSize(found.size);
    // The modified time is used when known, else the creation time.
    const qint64 time = found.modifiedMSecs != platform::FindData::kNoTime ? found.modifiedMSecs : found.createdMSecs;
    const QDateTime local = platform::FindData::timeOf(time).toLocalTime();
    // An invalid time leaves the Modified text empty.
    if (local.isValid()) {
        const QLocale locale;
        m_modified = locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                     + locale.toString(local.time(), QLocale::ShortFormat);
    }
}

TVtShellListItem::~TVtShellListItem()
{
    // A worker must never deliver into an item that is gone.
    if (m_workQueued) {
        // Work is cancelled by this item's address; the owner is told only when there is data to
        // reach it through.
        if (work::TWorkerThreadPool* pool = work::WorkerPool())
            pool->CancelWorkItems(this, nullptr);
        if (m_data)
            m_data->Owner()->ItemWorkGone(this);
    }
}

void TVtShellListItem::SetShellData(std::unique_ptr<TVtShellListData> data)
{
    // The item owns the data; the framework item gets the raw pointer, which stays valid until the
    // data is replaced or the item is destroyed.
    m_data = std::move(data);
    setData(m_data.get());
}

}  // namespace dialog
