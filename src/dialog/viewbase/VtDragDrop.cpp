/*
 * Holds the shared drag-and-drop helpers for the dialog's shell views, plus VtDragDropState, which
 * follows a drag from both ends. As source, a left or right press on an object arms a drag.
 * dragStarts fires once the mouse passes the drag distance, and drag records the button for the
 * length of ExecDrag. As target, enter collects the dropped paths and the effects the objects
 * allow, and starts the tick. action then judges each hover, drop runs the transfer through
 * RunDrop, and leave resets the state.
 */
#include "dialog/viewbase/VtDragDrop_p.h"

#include "controls/views/DropStep.h"
#include "framework/BusyCursor.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellTransferFormats.h"
#include "platform/uiobjects/ShellUIObjects.h"
#include "shell/PathShape.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>

#include <optional>

namespace dialog {

namespace {

// The dialog family's number of the desktop directory.
constexpr int kDesktopDirectoryNumber = 16;

using shell::ParentFolderOf;
using shell::WithoutTrailingSlash;

using controls::EffectsOfAttributes;
using controls::kTransferAttributes;
using framework::BusyCursor;

}  // namespace

// Without a decodable shell ID list, every transfer effect is offered. If the parent cannot be
// bound, none is offered. Otherwise the result is the intersection of each child's attributes: for
// example, a child allowing copy and move together with a child allowing only copy yields copy
// only. With no children, everything stays allowed.
Qt::DropActions EffectsDroppedObjectsAllow(const QMimeData& data)
{
    platform::IdListPtr parent;
    std::vector<platform::IdListPtr> children;
    // Lists that do not decode are not read for names either: the drop
    // takes the URIs, which carry no abilities.
    if (!data.hasFormat(QString::fromLatin1(platform::kShellIdListMime))
        || !platform::decodeShellIdListArray(data.data(QString::fromLatin1(platform::kShellIdListMime)), parent,
                                             children))
        return EffectsOfAttributes(kTransferAttributes);
    ShellFolderPtr folder;
    if (BindToFolder(parent.get(), folder) != 0 || !folder)
        return {};
    std::uint32_t allowed = kTransferAttributes;
    for (const platform::IdListPtr& child : children)
        allowed &= folder->attributesOf(child.get(), kTransferAttributes);
    return EffectsOfAttributes(allowed);
}

// Returns null when the folder offers no UI object source, when there are no children, or when the
// data object query returns nonzero.
std::unique_ptr<QMimeData> DragDataOf(const ShellFolderPtr& folder, const std::vector<PCItemIDList>& children,
                                      QWidget* owner)
{
    const auto source = platform::queryInterface<platform::ShellUIObjectSource>(folder);
    platform::RefPtr<platform::RefCounted> object;
    if (!source || children.empty() || source->uiObjectOf(owner, children, platform::IID_IDataObject, object) != 0)
        return nullptr;
    const auto data = platform::queryInterface<platform::DataObject>(object);
    return data ? data->mimeData(false) : nullptr;
}

// The busy cursor is created inside the callback, when the work starts, and lasts until RunDrop
// returns. The callback returns true, so the drop goes on.
Qt::DropAction RunDrop(const QMimeData& data, const QString& destination, Qt::DropAction action, QWidget* owner)
{
    // The hourglass from when the work starts: not over the error box that
    // names refused folders.
    std::optional<BusyCursor> busy;
    return controls::CarryOutDrop(data, destination, action, owner, [&busy](const QStringList&) {
        busy.emplace();
        return true;
    });
}

// An empty ID list, the namespace root, drops into the desktop directory's path.
QString DropPathOf(PCItemIDList absolute)
{
    if (shell::IDListCount(absolute) == 0)
        return SpecialFolderLocationPath(kDesktopDirectoryNumber);
    return IdListToPath(absolute);
}

// ---- Source -------------------------------------------------------------------------

void VtDragDropState::press(const QPoint& pos, Qt::MouseButton button, bool onObject)
{
    m_pressPos = pos;
    m_pressButton = button;
    // Only a left or right press on an object arms a drag.
    m_armed = onObject && (button == Qt::LeftButton || button == Qt::RightButton);
    m_holding = false;
}

void VtDragDropState::release()
{
    m_armed = false;
    m_holding = false;
}

// Once no left or right button is held, the state is released. When a drag starts, the pressed
// button wins if it is still held, otherwise left beats right. For example, a right press followed
// by a move with only left held starts a left drag.
Qt::MouseButton VtDragDropState::dragStarts(const QMouseEvent& move)
{
    const Qt::MouseButtons held = move.buttons() & (Qt::LeftButton | Qt::RightButton);
    if (!held) {
        // The release went to the drag loop or elsewhere.
        release();
        return Qt::NoButton;
    }
    if (!m_armed || !controls::PastDragDistance(m_pressPos, move.position().toPoint()))
        return Qt::NoButton;
    m_armed = false;
    m_holding = true;
    if (held & m_pressButton)
        return m_pressButton;
    return held & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;
}

Qt::DropAction VtDragDropState::drag(QWidget& source, Qt::MouseButton button, std::unique_ptr<QMimeData> data,
                                     Qt::DropActions effects, const controls::DragPicture& picture,
                                     const controls::DragLoopFunction& loop)
{
    // The scope guard resets dragging even if ExecDrag throws. action reads dragging to recognise
    // a drag that came from this view.
    dragging = button;
    const auto over = qScopeGuard([this] { dragging = Qt::NoButton; });
    return controls::ExecDrag(source, std::move(data), effects, picture, loop);
}

bool VtDragDropState::mouseEvent(QEvent& event, bool mayDrag, const std::function<bool(const QPoint&)>& onObject,
                                 const std::function<void(Qt::MouseButton)>& start)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        const QPoint pos = mouse.position().toPoint();
        press(pos, mouse.button(), onObject(pos));
        return false;
    }
    case QEvent::MouseButtonRelease:
        release();
        return false;
    case QEvent::MouseMove: {
        if (!mayDrag)
            return false;
        const Qt::MouseButton button = dragStarts(static_cast<const QMouseEvent&>(event));
        if (button != Qt::NoButton)
            start(button);
        return holdsMoves();
    }
    default:
        return false;
    }
}

// ---- Target -------------------------------------------------------------------------

bool VtDragDropState::enter(const QMimeData& data, const QPoint& pos)
{
    // Trailing slashes are stripped so that the exact comparisons in action and fromFolder match.
    // Data carrying no transferred files is refused.
    m_dropped.clear();
    for (const QByteArray& path : platform::readTransferredFiles(data).paths)
        m_dropped.append(WithoutTrailingSlash(platform::decodeFileName(path)));
    if (m_dropped.isEmpty())
        return false;
    m_allowed = EffectsDroppedObjectsAllow(data);
    hover.enter(pos);
    return true;
}

bool VtDragDropState::enter(QDragEnterEvent& event, bool takesDrops)
{
    if (!takesDrops || !event.mimeData() || !enter(*event.mimeData(), event.position().toPoint())) {
        event.ignore();
        return false;
    }
    // The tick runs only after an accepted enter; leave stops it.
    tick.start(kTickMs);
    return true;
}

void VtDragDropState::leave()
{
    tick.stop();
    m_dropped.clear();
    m_allowed = {};
    hover.leave();
}

// True only when at least one path was dropped and every dropped path's parent equals folder.
bool VtDragDropState::fromFolder(const QString& folder) const
{
    for (const QString& path : m_dropped)
        if (ParentFolderOf(path) != folder)
            return false;
    return !m_dropped.isEmpty();
}

// There are three cases. An empty destination, or a destination that is one of the dropped items,
// yields no action. A drag of this view back into its own folder can only copy, and only with the
// right button. Anything else goes to DropActionFor, limited to the allowed effects.
Qt::DropAction VtDragDropState::action(const QDropEvent& event, const QString& destination) const
{
    if (destination.isEmpty())
        return Qt::IgnoreAction;
    // Paths compare exactly: on a case-sensitive file system "/a/B" is
    // another folder than "/a/b".
    const QString target = WithoutTrailingSlash(destination);
    if (m_dropped.contains(target))
        return Qt::IgnoreAction;
    if (dragging != Qt::NoButton && fromFolder(target)) {
        // Back where it came from: a left drag has nothing to do there; a
        // right drag makes copies beside the originals.
        const Qt::DropActions allowed = event.possibleActions() & m_allowed;
        return dragging == Qt::RightButton && (allowed & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    return controls::DropActionFor(event, m_allowed);
}

bool VtDragDropState::drop(QDropEvent& event, const QString& destination, bool takesDrops, QWidget* owner)
{
    // The event is accepted even when nothing is done, with the drop action set to IgnoreAction.
    // On a drop, the action RunDrop reports replaces the one chosen. True means a transfer ran and
    // the caller should read its folders again.
    const Qt::DropAction wanted = takesDrops && event.mimeData() ? action(event, destination) : Qt::IgnoreAction;
    event.setDropAction(wanted);
    event.accept();
    if (wanted == Qt::IgnoreAction)
        return false;
    event.setDropAction(RunDrop(*event.mimeData(), destination, wanted, owner));
    return true;
}

}  // namespace dialog
