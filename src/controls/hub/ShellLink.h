#pragma once

// The link hub: several shell controls (a tree, a list, a thumbnail
// preview) registered with one TZavShellLink stay on the same place. When
// one moves to another folder, selects an item, selects everything or
// refreshes, it tells the hub, which passes the news to every other control.

#include "shell/IdList.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace controls {

using TNotifyEvent = std::function<void(QObject* sender)>;

class TZavShellLink;
class TZavSelectionList;

// Base of the non-visual shell components.
class TZavBaseComponent : public QObject {
    Q_OBJECT
public:
    explicit TZavBaseComponent(QObject* owner = nullptr) : QObject(owner) {}

    // Whether the component acts; each subclass decides what disabled means.
    virtual bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool value) { m_enabled = value; }
    // The class name followed by " V7.3.0.579".
    QString Version() const;

private:
    bool m_enabled = true;
};

// What every linkable shell control implements. Identifier lists passed in
// remain the caller's; a receiver copies what it keeps.
class IZavShellControl {
public:
    // Registers with the new hub (see TZavShellLinkSlot for the usual way).
    virtual void SetShellLink(TZavShellLink* link) = 0;
    virtual TZavShellLink* ShellLink() const = 0;
    virtual void FolderChanged(shell::PCItemIDList folder) = 0;
    // Folder and item, or none and none when nothing is selected.
    virtual void SelectionChanged(shell::PCItemIDList folder, shell::PCItemIDList item) = 0;
    virtual void SelectAllItems() = 0;
    virtual void FullRefresh() = 0;
    virtual void IncrementalRefresh() = 0;
    // True when the control moved to its parent folder.
    virtual bool GoUp() = 0;

protected:
    ~IZavShellControl() = default;
};

class TZavShellLink : public TZavBaseComponent {
    Q_OBJECT
public:
    explicit TZavShellLink(QObject* owner = nullptr);
    // Every control still registered is told that it has no hub any more,
    // from the last registered to the first.
    ~TZavShellLink() override;

    // Appends the control unless it is registered already. A control that is
    // a QObject is dropped by itself when it is destroyed; one that is not
    // must unregister before it goes away.
    void RegisterControl(IZavShellControl* control);
    void UnregisterControl(IZavShellControl* control);
    bool IsRegistered(const IZavShellControl* control) const;
    int ControlCount() const;

    // FolderChanged on every other control; the hub stays disabled while it
    // forwards, so a receiver's own news do not echo back. OnChange follows
    // when every receiver took it.
    void NotifyFolderChanged(IZavShellControl* sender, shell::PCItemIDList folder);
    void NotifySelectionChanged(IZavShellControl* sender, shell::PCItemIDList folder, shell::PCItemIDList item);
    void NotifySelectAll(IZavShellControl* sender);
    // No sender (none) reaches every control.
    void NotifyFullRefresh(IZavShellControl* sender);
    void NotifyIncrementalRefresh(IZavShellControl* sender);

    TZavSelectionList* SelectionList() const { return m_selectionList; }
    // Written by a linked tree: whether its lists may go above the folder shown.
    bool ParentFolderAllowed() const { return m_parentFolderAllowed; }
    void SetParentFolderAllowed(bool value) { m_parentFolderAllowed = value; }
    // Asked before a control moves to another folder of its own accord (the
    // user entering a folder, its history, a path given): false keeps every
    // control where it is. News from the hub are not asked again. Without a
    // handler every folder may be shown.
    std::function<bool(shell::PCItemIDList folder)> OnMayShowFolder;
    bool MayShowFolder(shell::PCItemIDList folder) const { return !OnMayShowFolder || OnMayShowFolder(folder); }

    TNotifyEvent OnChange;

private:
    struct Entry {
        IZavShellControl* control;
        QPointer<QObject> object;  // the control as a QObject, when it is one
        bool isObject;
    };
    // The controls still registered and alive, in registration order; taken
    // under the lock, called outside it, so a receiver may (un)register.
    std::vector<IZavShellControl*> Receivers(const IZavShellControl* sender) const;
    bool StillRegistered(const IZavShellControl* control) const;
    void Forget(QObject* object);
    // Tells every registered control other than `sender`.
    template <class Call>
    void Forward(IZavShellControl* sender, Call call);
    template <class Call>
    void ForwardDisabled(IZavShellControl* sender, Call call);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_controls;
    TZavSelectionList* m_selectionList;
    bool m_parentFolderAllowed = true;
};

// The ShellLink property of a control: holds the hub weakly and follows the
// registration rules (same hub: nothing; else leave the old, join the new).
// Destroying the slot unregisters the control.
class TZavShellLinkSlot {
public:
    explicit TZavShellLinkSlot(IZavShellControl* owner) : m_owner(owner) {}
    ~TZavShellLinkSlot() { Set(nullptr); }
    TZavShellLinkSlot(const TZavShellLinkSlot&) = delete;
    TZavShellLinkSlot& operator=(const TZavShellLinkSlot&) = delete;

    void Set(TZavShellLink* link);
    TZavShellLink* Get() const { return m_link.data(); }

private:
    IZavShellControl* m_owner;
    QPointer<TZavShellLink> m_link;
};

}  // namespace controls
