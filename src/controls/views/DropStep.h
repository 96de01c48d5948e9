#pragma once

// The drop step that the shell list and the shell tree share: the dropped
// names are read with the platform's transfer-format reader (which leaves
// out names that could leave the destination), names with nothing to do are
// set aside, folders that would land in themselves are refused, and what is
// left is carried out once: links through MakeDroppedLinks, copies and moves
// through the file-operation runner with literal names.
//
// User-interface thread only. A refusal loses nothing: the refused folder
// stays where it is, the other names go ahead, and ReportRefused tells the
// user in the error box. Paths compare exactly (docs/platform.md, "Drops").

#include "controls/views/BaseShellListView.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QMimeData;
class QWidget;

namespace controls {

// Which drop effects a drag from a control offers and a drop onto it takes.
enum TZavCopyMode { cmDefault, cmCopy, cmMove, cmLink };
// The effects of a copy mode as a Qt drop-action set (copy, move, link).
Qt::DropActions CopyModeEffects(TZavCopyMode mode);
// The action of a drop: the modifiers as file managers read them (Ctrl
// copies, Shift moves, both or Alt link), else what the source proposed,
// else the first allowed effect.
Qt::DropAction chooseDropAction(Qt::DropActions allowed, Qt::DropAction proposed, Qt::KeyboardModifiers modifiers);
// Symbolic links to each dropped source inside `destination`, under the
// source's name or the first free "stem (2).ext"; never over an existing
// object. True when one was made.
bool MakeDroppedLinks(const QList<QByteArray>& sources, const QString& destination);
// What a control reports for a drop done with `done`: sopDrop, with
// sopMove or sopCopy for those effects.
TZavShellOperations DropOperations(Qt::DropAction done);

// A drop into `destination` as every view carries it out: the drop step
// reads and sorts the names and tells of refused folders; `mayGo`, when
// set, sees the names that will be carried out and may stop the drop
// there; `done` hears the effect done with those names once the work has
// finished (see DropStep::Run). The effect started or done; IgnoreAction
// when nothing was.
Qt::DropAction CarryOutDrop(const QMimeData& data, const QString& destination, Qt::DropAction action,
                            QWidget* owner, const std::function<bool(const QStringList& names)>& mayGo = {},
                            std::function<void(Qt::DropAction done, const QStringList& names)> done = {});

class DropStep {
public:
    // Reads and sorts the names of `data` for a drop into the folder
    // `destination` with `action`.
    DropStep(const QMimeData& data, const QString& destination, Qt::DropAction action);

    // The names that will be carried out, in the order they were dropped.
    const QStringList& Names() const { return m_names; }
    // Names with nothing to do: an object moved onto the folder it is in,
    // a folder dropped onto itself.
    const QStringList& Skipped() const { return m_skipped; }
    // Folders refused because the destination lies below them.
    const QStringList& Refused() const { return m_refused; }
    // Tells the user which folders were refused (one error box); nothing
    // when none was.
    void ReportRefused() const;
    // Carries the names out. A copy or move goes on in the background:
    // `done` gets the effect once it has finished (IgnoreAction when it
    // made nothing), and Run returns the effect started, or the one done
    // when the work finished at once. IgnoreAction when nothing was
    // started (no names, an effect that is no transfer).
    Qt::DropAction Run(QWidget* owner, std::function<void(Qt::DropAction)> done = {}) const;

private:
    QString m_destination;
    Qt::DropAction m_action;
    QList<QByteArray> m_sources;
    QStringList m_names;
    QStringList m_skipped;
    QStringList m_refused;
};

}  // namespace controls
