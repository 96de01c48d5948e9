#include "dialog/list/VtShellDetails.h"

#include "platform/namespace/ShellConstants.h"

namespace dialog {

int TShellFolder2ToShellDetailsAdapter::GetDetailsOf(PCItemIDList child, int column,
                                                     platform::ShellDetails& details)
{
    std::uint32_t state = 0;
    if (m_folder->defaultColumnState(column, state) != 0 || (state & platform::SHCOLSTATE_ONBYDEFAULT))
        return m_folder->detailsOf(child, column, details);
    return EINVAL;
}

platform::RefPtr<IShellDetails> GetShellDetails(const ShellFolderPtr& folder)
{
    // The engine's folders have no separate details object nor a view object
    // that offers one: a folder either has columns or has none.
    const auto folder2 = platform::queryInterface<platform::ShellFolder2>(folder);
    if (!folder2)
        return {};
    platform::ShellDetails header;
    if (folder2->detailsOf(nullptr, 0, header) != 0)
        return {};
    return platform::RefPtr<IShellDetails>(new TShellFolder2ToShellDetailsAdapter(folder2));
}

}  // namespace dialog
