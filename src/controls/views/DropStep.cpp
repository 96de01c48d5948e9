/*
 * Carries out drops for the shell views. chooseDropAction picks the effect. DropStep sorts the
 * dropped names into those to carry out, those skipped and those refused, and its Run performs the
 * effect. CarryOutDrop strings these together for a view. Links are made synchronously, while
 * copies and moves go to the file-operation runner, whose callback reports the effect.
 */
#include "controls/views/DropStep.h"

#include "framework/ErrorBox.h"
#include "shell/PathShape.h"
#include "platform/fileops/FileOperationRunner.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/uiobjects/ShellContextMenu.h"
#include "platform/uiobjects/ShellTransferFormats.h"

#include <QMimeData>

#include <memory>

namespace controls {

Qt::DropActions CopyModeEffects(TZavCopyMode mode)
{
    switch (mode) {
    case cmCopy: return Qt::CopyAction;
    case cmMove: return Qt::MoveAction;
    case cmLink: return Qt::LinkAction;
    case cmDefault: break;
    }
    // cmDefault, and any value outside the enumeration, offer all three effects.
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropAction chooseDropAction(Qt::DropActions allowed, Qt::DropAction proposed, Qt::KeyboardModifiers modifiers)
{
    Qt::DropAction wanted = proposed;
    // Ctrl+Shift is tested first; otherwise Ctrl alone would turn it into a copy.
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier))
        wanted = Qt::LinkAction;
    else if (modifiers & Qt::AltModifier)
        wanted = Qt::LinkAction;
    else if (modifiers & Qt::ControlModifier)
        wanted = Qt::CopyAction;
    else if (modifiers & Qt::ShiftModifier)
        wanted = Qt::MoveAction;
    if (allowed & wanted)
        return wanted;
    // In the fallback, with Copy|Move allowed and Alt held, Link is not allowed, so Copy is
    // returned.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (allowed & action)
            return action;
    return Qt::IgnoreAction;
}

bool MakeDroppedLinks(const QList<QByteArray>& sources, const QString& destination)
{
    const QByteArray folder = platform::encodeFileName(destination);
    bool made = false;
    for (const QByteArray& source : sources)
        made = platform::createLinkIn(folder, source) == 0 || made;
    return made;
}

TZavShellOperations DropOperations(Qt::DropAction done)
{
    TZavShellOperations operations = OperationBit(sopDrop);
    if (done == Qt::MoveAction)
        operations |= OperationBit(sopMove);
    else if (done == Qt::CopyAction)
        operations |= OperationBit(sopCopy);
    return operations;
}

namespace {

using shell::ParentFolderOf;
using shell::WithoutTrailingSlash;

// "/a/b" gives "b"; a name with no slash comes back whole, since lastIndexOf gives -1.
QString lastName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// Whether `inner` is `outer` itself or lies below it. Exact: on a
// case-sensitive file system "/a/B" is not below "/a/b".
bool isBelow(const QString& inner, const QString& outer)
{
    if (outer == QLatin1String("/"))
        return true;
    // The slash check keeps "/a/bc" from counting as below "/a/b". Equal paths return false here;
    // the constructor catches those before calling.
    return inner.size() > outer.size() && inner.startsWith(outer) && inner.at(outer.size()) == QLatin1Char('/');
}

}  // namespace

DropStep::DropStep(const QMimeData& data, const QString& destination, Qt::DropAction action)
    : m_destination(WithoutTrailingSlash(destination)), m_action(action)
{
    const platform::TransferredFiles transferred = platform::readTransferredFiles(data);
    const bool transfer = action == Qt::MoveAction || action == Qt::CopyAction;
    for (const QByteArray& path : transferred.paths) {
        const QString name = WithoutTrailingSlash(platform::decodeFileName(path));
        if (name == m_destination) {
            // Dropped back where it was picked up (as a link, a loop).
            m_skipped.append(name);
            continue;
        }
        // Moving "/x/docs/a.txt" into "/x/docs" has nothing to do. A copy there is kept, and the
        // runner is asked to rename on collision.
        if (action == Qt::MoveAction && ParentFolderOf(name) == m_destination) {
            m_skipped.append(name);
            continue;
        }
        // A copy would go on copying itself, a move cannot happen at all.
        if (transfer && isBelow(m_destination, name)) {
            m_refused.append(name);
            continue;
        }
        // The raw bytes are kept for links and the decoded name for the file operation, so the two
        // lists stay in step.
        m_sources.append(path);
        m_names.append(name);
    }
}

Qt::DropAction CarryOutDrop(const QMimeData& data, const QString& destination, Qt::DropAction action,
                            QWidget* owner, const std::function<bool(const QStringList& names)>& mayGo,
                            std::function<void(Qt::DropAction done, const QStringList& names)> done)
{
    if (destination.isEmpty() || action == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    const DropStep step(data, destination, action);
    // Refusals are reported before mayGo, so the user hears of them even when the drop is then
    // stopped.
    step.ReportRefused();
    if (step.Names().isEmpty() || (mayGo && !mayGo(step.Names())))
        return Qt::IgnoreAction;
    if (!done)
        return step.Run(owner);
    // The names are copied into the callback because step is destroyed when this function returns,
    // which may be before a background operation finishes.
    return step.Run(owner, [done = std::move(done), names = step.Names()](Qt::DropAction effect) { done(effect, names); });
}

void DropStep::ReportRefused() const
{
    if (m_refused.isEmpty())
        return;
    // Any action but a move reads as "copy" here; the constructor refuses only copies and moves.
    const QString verb = m_action == Qt::MoveAction ? QStringLiteral("move") : QStringLiteral("copy");
    QStringList lines;
    for (const QString& name : m_refused)
        lines.append(QStringLiteral("Cannot %1 \"%2\" into its own subfolder \"%3\"")
                         .arg(verb, lastName(name), lastName(m_destination)));
    framework::showErrorBox(lines.join(QStringLiteral(".\n")));
}

Qt::DropAction DropStep::Run(QWidget* owner, std::function<void(Qt::DropAction)> done) const
{
    if (m_names.isEmpty())
        return Qt::IgnoreAction;
    // Links are made at once, so done hears the result before Run returns.
    if (m_action == Qt::LinkAction) {
        const Qt::DropAction made = MakeDroppedLinks(m_sources, m_destination) ? Qt::LinkAction : Qt::IgnoreAction;
        if (done)
            done(made);
        return made;
    }
    if (m_action != Qt::MoveAction && m_action != Qt::CopyAction)
        return Qt::IgnoreAction;
    platform::FileOperationRequest request;
    request.kind = m_action == Qt::MoveAction ? platform::FileOperationKind::Move : platform::FileOperationKind::Copy;
    request.sources = m_names;
    request.destination = m_destination;
    request.flags.literalNames = true;
    request.flags.renameOnCollision = true;
    // The shared outcome starts as the action started, and the callback copies the action instead
    // of reading this step, which CarryOutDrop destroys on return. If the runner calls back at
    // once, Run returns the finished effect.
    auto outcome = std::make_shared<Qt::DropAction>(m_action);
    const Qt::DropAction action = m_action;
    platform::startFileOperation(owner, request, [outcome, action, done](const platform::FileOperationResult& result) {
        // Part of a drop that went ahead counts as done: what was made is shown.
        *outcome = result.resultCode == 0 || !result.created.isEmpty() ? action : Qt::IgnoreAction;
        if (done)
            done(*outcome);
    });
    return *outcome;
}

}  // namespace controls
