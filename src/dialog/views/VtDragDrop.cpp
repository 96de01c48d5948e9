/*
 * Turns shell ability bits into Qt drop actions, works out what dropped objects allow, builds drag
 * data from a folder's UI object and runs drops through the shared drop step. It also keeps one
 * control's drag state. As a source, press arms a drag, dragStarts checks moves against the drag
 * distance, and release disarms. As a target, enter records the dropped paths and allowed effects,
 * moved tracks the mouse's rest, action decides each drop, and leave clears it all. action relies
 * on enter having filled the dropped paths.
 */
#include "dialog/views/VtDragDrop_p.h"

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

#include <cstdlib>

namespace dialog {

namespace {

// The three abilities a transfer uses: the mask for attribute queries and the answer when nothing
// narrows it.
constexpr std::uint32_t kTransferAttributes =
    platform::SFGAO_CANCOPY | platform::SFGAO_CANMOVE | platform::SFGAO_CANLINK;
// The dialog family's number of the desktop directory.
constexpr int kDesktopDirectoryNumber = 16;

using shell::ParentFolderOf;
using shell::WithoutTrailingSlash;

using framework::BusyCursor;

}  // namespace

// Each bit maps on its own, e.g. copy plus link gives CopyAction|LinkAction; zero gives an empty
// set.
Qt::DropActions EffectsOfAttributes(std::uint32_t attributes)
{
    Qt::DropActions effects;
    if (attributes & platform::SFGAO_CANCOPY)
        effects |= Qt::CopyAction;
    if (attributes & platform::SFGAO_CANMOVE)
        effects |= Qt::MoveAction;
    if (attributes & platform::SFGAO_CANLINK)
        effects |= Qt::LinkAction;
    return effects;
}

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
    // A parent that does not bind, or binds to nothing, allows no effect.
    ShellFolderPtr folder;
    if (BindToFolder(parent.get(), folder) != 0 || !folder)
        return {};
    // Starts from all three and removes what any child lacks: a child with copy and move plus one
    // with copy only leaves Copy. With no children all three stay.
    std::uint32_t allowed = kTransferAttributes;
    for (const platform::IdListPtr& child : children)
        allowed &= folder->attributesOf(child.get(), kTransferAttributes);
    return EffectsOfAttributes(allowed);
}

std::unique_ptr<QMimeData> DragDataOf(const ShellFolderPtr& folder, const std::vector<PCItemIDList>& children,
                                      QWidget* owner)
{
    const auto source = platform::queryInterface<platform::ShellUIObjectSource>(folder);
    platform::RefPtr<platform::RefCounted> object;
    // Null when the folder has no UI object source, no children are given, or the data object is
    // refused.
    if (!source || children.empty() || source->uiObjectOf(owner, children, platform::IID_IDataObject, object) != 0)
        return nullptr;
    const auto data = platform::queryInterface<platform::DataObject>(object);
    return data ? data->mimeData(false) : nullptr;
}

Qt::DropAction RunDrop(const QMimeData& data, const QString& destination, Qt::DropAction action, QWidget* owner)
{
    // Nothing is read or run for an empty destination or an ignored action.
    if (destination.isEmpty() || action == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    const controls::DropStep step(data, destination, action);
    // Refusals are reported before the busy cursor goes up; the cursor lasts until Run returns.
    step.ReportRefused();
    BusyCursor busy;
    return step.Run(owner);
}

QString DropPathOf(PCItemIDList absolute)
{
    // A list of no items is the desktop root, which has no path of its own.
    if (shell::IDListCount(absolute) == 0)
        return SpecialFolderLocationPath(kDesktopDirectoryNumber);
    return IdListToPath(absolute);
}

// ---- Source -------------------------------------------------------------------------

void VtDragDropState::press(const QPoint& pos, Qt::MouseButton button, bool onObject)
{
    m_pressPos = pos;
    m_pressButton = button;
    // m_holding is cleared so a new press does not keep the hold of an earlier drag.
    m_armed = onObject && (button == Qt::LeftButton || button == Qt::RightButton);
    m_holding = false;
}

void VtDragDropState::release()
{
    m_armed = false;
    m_holding = false;
}

Qt::MouseButton VtDragDropState::dragStarts(const QMouseEvent& move)
{
    const Qt::MouseButtons held = move.buttons() & (Qt::LeftButton | Qt::RightButton);
    // No button held means the release never reached this control, so the press is dropped.
    if (!held) {
        // The release went to the drag loop or elsewhere.
        release();
        return Qt::NoButton;
    }
    // With a drag distance of 10, a move from (10,10) to (13,12) goes 5 and starts nothing; one to
    // (16,15) goes 11 and starts.
    if (!m_armed || (move.position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return Qt::NoButton;
    // Disarming allows one start per press; holding keeps moves taken until the release.
    m_armed = false;
    m_holding = true;
    // The pressed button when still held, else left if held, else right.
    if (held & m_pressButton)
        return m_pressButton;
    return held & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;
}

// ---- Target -------------------------------------------------------------------------

bool VtDragDropState::enter(const QMimeData& data, const QPoint& pos)
{
    m_dropped.clear();
    // Trailing slashes go so that the paths compare with destinations, which action strips the
    // same way.
    for (const QByteArray& path : platform::readTransferredFiles(data).paths)
        m_dropped.append(WithoutTrailingSlash(platform::decodeFileName(path)));
    if (m_dropped.isEmpty())
        return false;
    m_allowed = EffectsDroppedObjectsAllow(data);
    // Scroll and rest both start fresh at the entry point.
    scroll.restart();
    m_lastPos = m_restPos = pos;
    m_rest.restart();
    return true;
}

void VtDragDropState::leave()
{
    tick.stop();
    m_dropped.clear();
    m_allowed = {};
    // An invalid rest timer keeps rested false until the next enter.
    m_rest.invalidate();
}

bool VtDragDropState::fromFolder(const QString& folder) const
{
    // For example, "/a/x" and "/a/y" come from "/a"; "/a/x" with "/b/y" come from no one folder.
    // An empty list comes from none.
    for (const QString& path : m_dropped)
        if (ParentFolderOf(path) != folder)
            return false;
    return !m_dropped.isEmpty();
}

Qt::DropAction VtDragDropState::action(const QDropEvent& event, const QString& destination) const
{
    if (destination.isEmpty())
        return Qt::IgnoreAction;
    // Paths compare exactly: on a case-sensitive file system "/a/B" is
    // another folder than "/a/b".
    const QString target = WithoutTrailingSlash(destination);
    if (m_dropped.contains(target))
        return Qt::IgnoreAction;
    const Qt::DropActions allowed = event.possibleActions() & m_allowed;
    // For example, a left drag of "/a/x" back onto "/a" does nothing; a right drag there copies
    // when copy is allowed.
    if (dragging != Qt::NoButton && fromFolder(target)) {
        // Back where it came from: a left drag has nothing to do there; a
        // right drag makes copies beside the originals.
        return dragging == Qt::RightButton && (allowed & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
    }
    return controls::chooseDropAction(allowed, event.proposedAction(), event.modifiers());
}

void VtDragDropState::moved(const QPoint& pos)
{
    // The last point is always kept for the tick, which has no event to read it from.
    m_lastPos = pos;
    // The hover rectangle is centred on the rest point: with width 2, a move of 1 (1*2 = 2) keeps
    // the rest and a move of 2 (4 > 2) restarts it.
    if (std::abs(pos.x() - m_restPos.x()) * 2 > kHoverWidth || std::abs(pos.y() - m_restPos.y()) * 2 > kHoverHeight) {
        m_restPos = pos;
        m_rest.restart();
    }
}

}  // namespace dialog
