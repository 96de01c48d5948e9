// Details columns of the bound folder and their texts for the current object.
#include "shell/ShellBrowser.h"

#include "platform/text/DateText.h"
#include "shell/PathHelpers.h"

#include <QDateTime>

#include <cerrno>

namespace shell {

using namespace platform;

const RefPtr<ShellFolder2>& TShellBrowser::detailsFolder()
{
    // Asked once per folder binding; installFolder forgets the answer.
    if (m_detailsFolderState < 0) {
        m_detailsFolderState = 0;
        if (m_folder) {
            try {
                m_detailsFolder = queryInterface<ShellFolder2>(m_folder);
                m_detailsFacts = queryInterface<ShellFileFacts>(m_folder);
            } catch (...) {
                m_detailsFolder.reset();
                m_detailsFacts.reset();
            }
            m_detailsFolderState = m_detailsFolder ? 1 : 0;
        }
    }
    return m_detailsFolder;
}

bool TShellBrowser::HasDetails()
{
    return m_folder && detailsFolder();
}

QString TShellBrowser::DetailsText(int column, bool header)
{
    if (column == 0 && !header)
        return DisplayName(true);
    if (column == InFolderColumn && !IsVistaOrLater)
        return header ? InFolderText : Folder();
    if (column < 0 || !HasDetails())
        return {};
    // A cell needs an object; without one the folder would answer the header.
    if (!header && !m_objectList)
        return {};
    ShellDetails details;
    // A row of cells is asked one cell at a time: the folder makes what it
    // can from the object's find data (one stat, kept until the object
    // changes) and is asked directly for the rest.
    int error = ENOTSUP;
    if (!header && m_detailsFacts && FindData())
        error = m_detailsFacts->detailsOfFacts(m_objectList, column, m_findData, details);
    if (error == ENOTSUP)
        error = m_detailsFolder->detailsOf(header ? nullptr : m_objectList, column, details);
    if (error == 0) {
        // The text is kept as it is: the Windows rule that strips '?' left by
        // a code-page conversion has nothing to strip in UTF-8, and '?' is a
        // legal character of Linux names.
        return StrRetToText(m_objectList, details.text);
    }
    // A header the folder cannot give is not looked up again by its id: that
    // lookup ends in the same call.
    if (header)
        return {};
    const platform::ColumnId id = ColumnId(column);
    return id.isNull() ? QString() : DetailsTextById(id, false);
}

QString TShellBrowser::DetailsTextById(const platform::ColumnId& id, bool header)
{
    if (!HasDetails())
        return {};
    if (!IsVistaOrLater && id == inFolderColumnId())
        return DetailsText(InFolderColumn, header);
    if (header) {
        const int column = ColumnIndexOfId(id);
        return column >= 0 ? DetailsText(column, true) : QString();
    }
    if (!m_objectList)
        return {};
    QVariant value;
    if (m_detailsFolder->detailsEx(m_objectList, id, value) != 0)
        return {};
    if (id == sizeColumnId())
        return FormatFileSize(true, value.toLongLong());
    if (value.typeId() == QMetaType::QDateTime)
        return dateText(value.toDateTime());
    return value.toString();
}

TColumnInfo TShellBrowser::ColumnInfo(int column)
{
    TColumnInfo info;
    if (!HasDetails())
        return info;
    ShellDetails details;
    if (m_detailsFolder->detailsOf(nullptr, column, details) == 0) {
        switch (details.format) {
        case LVCFMT_RIGHT: info.alignment = TColumnAlignment::Right; break;
        case LVCFMT_CENTER: info.alignment = TColumnAlignment::Center; break;
        default: info.alignment = TColumnAlignment::Left; break;
        }
        info.width = details.widthInChars * 7;
    }
    std::uint32_t state = 0;
    if (m_detailsFolder->defaultColumnState(column, state) == 0
        && (!(state & SHCOLSTATE_ONBYDEFAULT) || (state & SHCOLSTATE_HIDDEN)))
        info.width = 0;
    return info;
}

std::uint32_t TShellBrowser::ColumnState(int column)
{
    std::uint32_t state = 0;
    if (!HasDetails() || m_detailsFolder->defaultColumnState(column, state) != 0)
        return 0;
    return state;
}

int TShellBrowser::DefaultSortColumn()
{
    int sortColumn = 0, displayColumn = 0;
    if (!HasDetails() || m_detailsFolder->defaultColumn(sortColumn, displayColumn) != 0)
        return 0;
    return sortColumn;
}

platform::ColumnId TShellBrowser::ColumnId(int column)
{
    if (column == InFolderColumn && !IsVistaOrLater)
        return inFolderColumnId();
    platform::ColumnId id;
    if (!HasDetails() || m_detailsFolder->mapColumnToId(column, id) != 0)
        return nullColumnId();
    return id;
}

int TShellBrowser::ColumnIndexOfId(const platform::ColumnId& id)
{
    if (!IsVistaOrLater && id == inFolderColumnId())
        return InFolderColumn;
    for (int column = 0; column < InFolderColumn; ++column)
        if (ColumnId(column) == id)
            return column;
    return -1;
}

}  // namespace shell
