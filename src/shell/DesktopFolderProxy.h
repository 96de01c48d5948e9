#pragma once

#include "platform/namespace/ShellFolder.h"
#include "platform/uiobjects/ShellUIObjects.h"

namespace shell {

// A stand-in for the desktop folder that forwards every request to it,
// except that it hands out a prepared data object: used to build one context
// menu for items that lie in several folders, so that whatever the menu asks
// the folder about "these objects" is answered from the one data object made
// for all of them. Used on the thread that made it; failures are the
// desktop's.
class TZavDesktopFolder final : public platform::ShellFolder2, public platform::ShellUIObjectSource {
public:
    // Takes its own reference to the desktop folder; raises
    // EShellBrowserError "Shell Components: Cannot open Shell!" when there is none.
    explicit TZavDesktopFolder(platform::RefPtr<platform::DataObject> dataObject = {});

    // The prepared data object, or none.
    const platform::RefPtr<platform::DataObject>& dataObject() const { return m_dataObject; }

    // IID_IDataObject with a prepared data object: that object, without
    // asking the desktop. Anything else goes to the desktop.
    int uiObjectOf(QWidget* owner, const std::vector<const platform::ItemIdList*>& children, const QUuid& iid,
                   platform::RefPtr<platform::RefCounted>& result) override;

    int parseDisplayName(const QString& name, platform::IdListPtr& result) override;
    int bindToObject(const platform::ItemIdList* relative, platform::RefPtr<platform::ShellFolder>& result) override;
    int enumObjects(std::uint32_t flags, platform::RefPtr<platform::IdListEnumerator>& result) override;
    std::uint32_t attributesOf(const platform::ItemIdList* child, std::uint32_t mask) override;
    int displayNameOf(const platform::ItemIdList* child, std::uint32_t flags, platform::StrRet& result) override;
    int setNameOf(const platform::ItemIdList* child, const QString& name, std::uint32_t flags,
                  platform::IdListPtr* newItem) override;
    int compareIds(int column, const platform::ItemIdList* a, const platform::ItemIdList* b) override;
    const platform::ItemIdList* absoluteIdList() const override;
    // The process's desktop is shared: answering from memory takes a desktop
    // of the proxy's own.
    void setSlowVolumeAnswers(platform::SlowVolumeAnswers answers) override;
    int detailsOf(const platform::ItemIdList* child, int column, platform::ShellDetails& result) override;
    int defaultColumnState(int column, std::uint32_t& state) override;
    int detailsEx(const platform::ItemIdList* child, const platform::ColumnId& id, QVariant& result) override;
    int mapColumnToId(int column, platform::ColumnId& result) override;
    int defaultColumn(int& sortColumn, int& displayColumn) override;

private:
    platform::RefPtr<platform::ShellFolder2> m_desktop;
    platform::RefPtr<platform::DataObject> m_dataObject;
};

}  // namespace shell
