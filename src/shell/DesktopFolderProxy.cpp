/*
 * Wraps the process's desktop folder so that every folder call passes straight through to it. The
 * one exception is a request for IID_IDataObject, which is answered with the data object given at
 * construction when there is one. The proxy keeps its own reference to the desktop. It swaps that
 * reference for a desktop of its own only when asked for different slow-volume answers, so the
 * shared desktop's setting is left alone.
 */
#include "shell/DesktopFolderProxy.h"

#include "platform/folders/DesktopFolder.h"
#include "shell/ShellBrowserError.h"
#include "shell/ShellState.h"

#include <cerrno>

namespace shell {

using namespace platform;

TZavDesktopFolder::TZavDesktopFolder(RefPtr<DataObject> dataObject)
    : m_desktop(shell::DesktopFolder), m_dataObject(std::move(dataObject))
{
    // Without a shared desktop nothing could be forwarded, so construction fails instead of
    // keeping a null to dereference later.
    if (!m_desktop)
        throw EShellBrowserError(QStringLiteral("Shell Components: Cannot open Shell!"));
}

void TZavDesktopFolder::setSlowVolumeAnswers(SlowVolumeAnswers answers)
{
    ShellFolder2::setSlowVolumeAnswers(answers);
    // The base records the setting first. A new desktop is made only when the current one answers
    // otherwise, so a repeated call with the same setting keeps the desktop it has.
    if (m_desktop->slowVolumeAnswers() != answers)
        m_desktop = createDesktopFolder(answers);
}

int TZavDesktopFolder::parseDisplayName(const QString& name, IdListPtr& result)
{
    return m_desktop->parseDisplayName(name, result);
}

int TZavDesktopFolder::bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result)
{
    return m_desktop->bindToObject(relative, result);
}

int TZavDesktopFolder::enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result)
{
    // Cleared first so that the caller starts from an empty result whatever the desktop does on
    // failure.
    result.reset();
    return m_desktop->enumObjects(flags, result);
}

std::uint32_t TZavDesktopFolder::attributesOf(const ItemIdList* child, std::uint32_t mask)
{
    return m_desktop->attributesOf(child, mask);
}

int TZavDesktopFolder::displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result)
{
    return m_desktop->displayNameOf(child, flags, result);
}

int TZavDesktopFolder::setNameOf(const ItemIdList* child, const QString& name, std::uint32_t flags,
                                 IdListPtr* newItem)
{
    return m_desktop->setNameOf(child, name, flags, newItem);
}

int TZavDesktopFolder::compareIds(int column, const ItemIdList* a, const ItemIdList* b)
{
    return m_desktop->compareIds(column, a, b);
}

const ItemIdList* TZavDesktopFolder::absoluteIdList() const { return m_desktop->absoluteIdList(); }

int TZavDesktopFolder::detailsOf(const ItemIdList* child, int column, ShellDetails& result)
{
    return m_desktop->detailsOf(child, column, result);
}

int TZavDesktopFolder::defaultColumnState(int column, std::uint32_t& state)
{
    return m_desktop->defaultColumnState(column, state);
}

int TZavDesktopFolder::detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result)
{
    return m_desktop->detailsEx(child, id, result);
}

int TZavDesktopFolder::mapColumnToId(int column, ColumnId& result)
{
    return m_desktop->mapColumnToId(column, result);
}

int TZavDesktopFolder::defaultColumn(int& sortColumn, int& displayColumn)
{
    return m_desktop->defaultColumn(sortColumn, displayColumn);
}

int TZavDesktopFolder::uiObjectOf(QWidget* owner, const std::vector<const ItemIdList*>& children, const QUuid& iid,
                                  RefPtr<RefCounted>& result)
{
    if (iid == IID_IDataObject && m_dataObject) {
        result = m_dataObject;
        return 0;
    }
    // The desktop is asked for its UI-object source at run time. A desktop without one gives
    // ENOTSUP and an empty result.
    const auto source = queryInterface<ShellUIObjectSource>(m_desktop);
    if (!source) {
        result.reset();
        return ENOTSUP;
    }
    return source->uiObjectOf(owner, children, iid, result);
}

}  // namespace shell
