#pragma once

#include "platform/namespace/ShellFolder.h"

#include <cerrno>

// Shared answers of the folders that are no directory (Desktop, Computer,
// Network, Trash): no renaming, and the enumerator over a prepared list.
namespace platform {

class VirtualFolder : public ShellFolder2, public ShellIconSource {
public:
    int setNameOf(const ItemIdList*, const QString&, std::uint32_t, IdListPtr*) override { return EPERM; }
    int defaultColumn(int& sortColumn, int& displayColumn) override
    {
        sortColumn = displayColumn = 0;
        return 0;
    }
    QString overlayKeyOf(const ItemIdList*) override { return {}; }
};

// Hands out prepared items one by one.
class ListEnumerator final : public IdListEnumerator {
public:
    explicit ListEnumerator(std::vector<IdListPtr> items) : m_items(std::move(items)) {}
    IdListPtr next() override
    {
        return m_next < m_items.size() ? std::move(m_items[m_next++]) : nullptr;
    }

private:
    std::vector<IdListPtr> m_items;
    std::size_t m_next = 0;
};

}  // namespace platform
