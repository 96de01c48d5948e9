/*
 * Keeps a list of shell controls under a mutex and passes each notification from one control on to
 * the others. Registration records whether a control is also a QObject. Such entries carry a
 * QPointer and a destroyed connection, so a dead control is skipped by Receivers, StillRegistered
 * and ControlCount, and Forget then erases it. Every Notify method first checks Enabled. Folder
 * and selection news are forwarded with the hub disabled, which drops any news the receivers send
 * back while they react. The selection list, a child of the hub, turns its own changes into
 * refreshes of every control.
 */
#include "controls/hub/ShellLink.h"

#include "controls/selection/SelectionList.h"

#include <QMetaObject>

#include <algorithm>

namespace controls {

using namespace shell;

QString TZavBaseComponent::Version() const
{
    // The published class name, without the namespace the class lives in.
    const QString name = QString::fromLatin1(metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1) + QStringLiteral(" V7.3.0.579");
}

TZavShellLink::TZavShellLink(QObject* owner)
    : TZavBaseComponent(owner)
    , m_selectionList(new TZavSelectionList(this))
{
    // The controls show check states: a change of the selection redraws
    // them, and an emptied selection reloads them.
    connect(m_selectionList, &TZavSelectionList::Changed, this, [this] {
        // The sender is nullptr, so Forward leaves no control out.
        if (m_selectionList->Count() > 0)
            NotifyIncrementalRefresh(nullptr);
        else
            NotifyFullRefresh(nullptr);
    });
}

TZavShellLink::~TZavShellLink()
{
    // The entries are moved out under the lock, and the lock is released before any control is
    // called. A control whose SetShellLink unregisters it then does not try to take the
    // non-recursive mutex while it is held.
    std::vector<Entry> controls;
    {
        std::lock_guard lock(m_mutex);
        controls.swap(m_controls);
    }
    // From the last registered to the first: the reverse of how they joined.
    for (auto entry = controls.rbegin(); entry != controls.rend(); ++entry) {
        // This is a QObject control that is already destroyed, so its pointer may not be used.
        if (entry->isObject && !entry->object)
            continue;
        // Only a control that still points at this hub is detached; one that moved to another hub
        // keeps it.
        if (entry->control->ShellLink() == this)
            entry->control->SetShellLink(nullptr);
    }
    // The selection list is a child; it tells no hub about its own end.
    delete m_selectionList;
    m_selectionList = nullptr;
}

void TZavShellLink::RegisterControl(IZavShellControl* control)
{
    // A null control is ignored.
    if (!control)
        return;
    // This is null when the control is not a QObject. Such a control has no destroyed signal, so
    // it stays listed until UnregisterControl.
    QObject* object = dynamic_cast<QObject*>(control);
    {
        std::lock_guard lock(m_mutex);
        // Duplicates are refused, so each control is listed once and told each notification once.
        for (const Entry& entry : m_controls)
            if (entry.control == control)
                return;
        m_controls.push_back({control, object, object != nullptr});
    }
    // The connection is made outside the lock. UniqueConnection stops a control that registers
    // again after unregistering from getting a second connection to Forget.
    if (object)
        connect(object, &QObject::destroyed, this, &TZavShellLink::Forget, Qt::UniqueConnection);
}

void TZavShellLink::UnregisterControl(IZavShellControl* control)
{
    std::lock_guard lock(m_mutex);
    // Erase-remove drops every entry of the control; a control that is not listed leaves the
    // vector unchanged.
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                    [&](const Entry& entry) { return entry.control == control; }),
                     m_controls.end());
}

void TZavShellLink::Forget(QObject* object)
{
    std::lock_guard lock(m_mutex);
    // The pointer is only compared: the object is being destroyed.
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                    [&](const Entry& entry) {
                                        // This matches whether or not the QPointer is already
                                        // cleared when destroyed arrives, and it also drops any
                                        // other QObject entry gone null. Entries for controls that
                                        // are not QObjects are never touched here.
                                        return entry.isObject && (!entry.object || entry.object == object);
                                    }),
                     m_controls.end());
}

bool TZavShellLink::IsRegistered(const IZavShellControl* control) const
{
    return StillRegistered(control);
}

int TZavShellLink::ControlCount() const
{
    std::lock_guard lock(m_mutex);
    // Only live entries are counted: a destroyed QObject control that Forget has not erased yet is
    // left out.
    return int(std::count_if(m_controls.begin(), m_controls.end(),
                             [](const Entry& entry) { return !entry.isObject || entry.object; }));
}

std::vector<IZavShellControl*> TZavShellLink::Receivers(const IZavShellControl* sender) const
{
    // This is a copy in registration order, which the caller walks after the lock is released.
    std::vector<IZavShellControl*> receivers;
    std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_controls)
        if (entry.control != sender && (!entry.isObject || entry.object))
            receivers.push_back(entry.control);
    return receivers;
}

bool TZavShellLink::StillRegistered(const IZavShellControl* control) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_controls.begin(), m_controls.end(), [&](const Entry& entry) {
        return entry.control == control && (!entry.isObject || entry.object);
    });
}

template <class Call>
void TZavShellLink::Forward(IZavShellControl* sender, Call call)
{
    // Receivers returns a copy, so a control that registers during this loop is not told this
    // time.
    for (IZavShellControl* control : Receivers(sender))
        // A receiver may have removed another while it was told.
        if (StillRegistered(control))
            call(control);
}

template <class Call>
void TZavShellLink::ForwardDisabled(IZavShellControl* sender, Call call)
{
    // The destructor puts back the state read before disabling, also when a receiver throws.
    struct EnabledRestore {
        TZavShellLink& link;
        bool was;
        ~EnabledRestore() { link.SetEnabled(was); }
    } restore{*this, Enabled()};
    // While the hub is disabled, every Notify call a receiver makes returns at once, so folder and
    // selection news do not bounce between controls.
    SetEnabled(false);
    Forward(sender, call);
}

void TZavShellLink::NotifyFolderChanged(IZavShellControl* sender, PCItemIDList folder)
{
    if (!Enabled())
        return;
    ForwardDisabled(sender, [&](IZavShellControl* control) { control->FolderChanged(folder); });
    // OnChange runs after the enabled state is restored. It runs only for folder changes, and not
    // when a receiver threw.
    if (OnChange)
        OnChange(this);
}

void TZavShellLink::NotifySelectionChanged(IZavShellControl* sender, PCItemIDList folder, PCItemIDList item)
{
    if (!Enabled())
        return;
    ForwardDisabled(sender, [&](IZavShellControl* control) { control->SelectionChanged(folder, item); });
}

void TZavShellLink::NotifySelectAll(IZavShellControl* sender)
{
    if (!Enabled())
        return;
    // This is forwarded with the hub still enabled, so news a receiver sends meanwhile is passed
    // on as well.
    Forward(sender, [](IZavShellControl* control) { control->SelectAllItems(); });
}

void TZavShellLink::NotifyFullRefresh(IZavShellControl* sender)
{
    if (!Enabled())
        return;
    Forward(sender, [](IZavShellControl* control) { control->FullRefresh(); });
}

void TZavShellLink::NotifyIncrementalRefresh(IZavShellControl* sender)
{
    if (!Enabled())
        return;
    Forward(sender, [](IZavShellControl* control) { control->IncrementalRefresh(); });
}

void TZavShellLinkSlot::Set(TZavShellLink* link)
{
    // The same hub, including null to null, changes nothing.
    if (link == m_link.data())
        return;
    if (TZavShellLink* old = m_link.data())
        old->UnregisterControl(m_owner);
    m_link = link;
    // A null link only detaches.
    if (link)
        link->RegisterControl(m_owner);
}

}  // namespace controls
