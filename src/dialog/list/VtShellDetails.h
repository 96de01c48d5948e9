#pragma once

// The details interface of a folder for the dialog's list: column headers
// (child none) and cells. A folder with details columns is presented
// through TShellFolder2ToShellDetailsAdapter, which shows only the columns
// the folder shows by default. Any thread, for a folder of that thread.
// Failures answer errno codes; nothing raises.

#include "dialog/common/VtShellUtils.h"

namespace dialog {

class IShellDetails : public virtual platform::RefCounted {
public:
    virtual int GetDetailsOf(PCItemIDList child, int column, platform::ShellDetails& details) = 0;
    virtual int ColumnClick(int column) = 0;
};

class TShellFolder2ToShellDetailsAdapter : public IShellDetails {
public:
    explicit TShellFolder2ToShellDetailsAdapter(platform::RefPtr<platform::ShellFolder2> folder)
        : m_folder(std::move(folder))
    {
    }
    // A column whose default state cannot be read, or that is on by
    // default, is forwarded; any other is EINVAL.
    int GetDetailsOf(PCItemIDList child, int column, platform::ShellDetails& details) override;
    int ColumnClick(int) override { return ENOTSUP; }

private:
    platform::RefPtr<platform::ShellFolder2> m_folder;
};

// The details of a folder: its own when it has columns (the header of
// column 0 answers), else none.
platform::RefPtr<IShellDetails> GetShellDetails(const ShellFolderPtr& folder);

}  // namespace dialog
