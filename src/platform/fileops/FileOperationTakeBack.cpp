/*
 * Takes back an earlier operation's steps in two passes. run plans each step with where its object
 * is now and, for moved or trashed ones, where it goes back to. check tests every plan before
 * anything changes; the first refusal reports an error, marks the result aborted and ends the run.
 * The second pass moves objects back by rename, or by scan and MoveStep across volumes. It
 * restores trashed objects and trashes copied, created or restored ones, appending each reverse
 * step to the result. Folders are opened once per parent path and shared by all plans.
 */
#include "platform/fileops/FileOperationTakeBack_p.h"

#include "platform/fileops/FileOperationSteps_p.h"
#include "platform/fileops/Trash.h"
#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"

namespace platform::fileops {

namespace {

// From this many places in one folder on, its names are read once instead
// of a stat per place: a folder of a million entries that one object goes
// back to is not read whole.
constexpr int kPlacesForListing = 64;

// Only these two kinds have a place to return to; the others go to the trash.
bool goesBack(FileOperationStepKind kind)
{
    return kind == FileOperationStepKind::Moved || kind == FileOperationStepKind::Trashed;
}

}  // namespace

FolderRef& TakeBackStep::folderOf(const QByteArray& path)
{
    const QByteArray parent = posix::parentPath(path);
    // Held by shared_ptr, so the FolderRef& handed out stays valid when the hash grows, and later
    // plans in the same parent reuse the open folder.
    std::shared_ptr<FolderRef>& folder = m_folders[parent];
    if (!folder)
        folder = std::make_shared<FolderRef>(parent);
    return *folder;
}

void TakeBackStep::run(const QList<FileOperationStep>& steps)
{
    std::vector<Planned> plan;
    plan.reserve(steps.size());
    for (const FileOperationStep& step : steps)
        plan.push_back({&step, encodeFileName(step.to), goesBack(step.kind) ? encodeFileName(step.from) : QByteArray(),
                        {}});
    // Counts how many places each parent folder receives before any check, so placeTaken knows
    // which folders to list whole.
    for (const Planned& planned : plan)
        if (!planned.place.isEmpty())
            ++m_placesPerFolder[posix::parentPath(planned.place)];
    // All checked before the first is touched: a refusal leaves everything
    // as it was.
    for (Planned& planned : plan)
        if (!check(planned))
            return;
    // Totals are set only once every check has passed: one item per step.
    m_run.progress().itemsTotal = int(plan.size());
    for (const Planned& planned : plan) {
        // A cancel stops between objects; those already done stay done and are listed in
        // result().done.
        if (m_run.cancelled())
            return;
        switch (planned.step->kind) {
        case FileOperationStepKind::Moved:
            moveBack(planned);
            break;
        case FileOperationStepKind::Trashed:
            restore(planned);
            break;
        case FileOperationStepKind::Copied:
        case FileOperationStepKind::Created:
        case FileOperationStepKind::Restored:
            trash(planned);
            break;
        }
        // Counted even when the step failed and its error was reported.
        m_run.itemDone(planned.object);
    }
}

void TakeBackStep::refuse(const QByteArray& path, const QString& why, int error)
{
    m_run.askError(path, why.arg(RunState::shown(path)), error, false);
    // aborted marks the whole run, not only this object.
    m_run.result().aborted = true;
}

bool TakeBackStep::check(Planned& planned)
{
    FolderRef& folder = folderOf(planned.object);
    const QByteArray name = posix::lastComponent(planned.object);
    // Either failure is told apart by errno: ENOENT means the object is gone, anything else that
    // it cannot be read.
    if (folder.fd() < 0 || ::fstatat(folder.fd(), name.constData(), &planned.st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        refuse(planned.object, error == ENOENT ? QStringLiteral("Nothing was done: \"%1\" is no longer there.")
                                               : QStringLiteral("Nothing was done: \"%1\" cannot be read."),
               error);
        return false;
    }
    if (!unchangedSince(*planned.step, planned.st, planned.object)) {
        refuse(planned.object, QStringLiteral("Nothing was done: \"%1\" has changed since."), EBUSY);
        return false;
    }
    if (planned.place.isEmpty())
        return true;
    FolderRef& into = folderOf(planned.place);
    // A trashed object's folder is made again when it went meanwhile.
    if (into.fd() < 0) {
        if (planned.step->kind == FileOperationStepKind::Trashed && errno == ENOENT)
            return true;
        refuse(posix::parentPath(planned.place), QStringLiteral("Nothing was done: the folder \"%1\" is no longer there."),
               errno);
        return false;
    }
    bool taken = false;
    if (const int error = placeTaken(planned.place, into, taken)) {
        refuse(posix::parentPath(planned.place), QStringLiteral("Nothing was done: the folder \"%1\" cannot be read."),
               error);
        return false;
    }
    if (taken) {
        refuse(planned.place, QStringLiteral("Nothing was done: \"%1\" is taken by another object."), EEXIST);
        return false;
    }
    return true;
}

int TakeBackStep::placeTaken(const QByteArray& path, FolderRef& folder, bool& taken)
{
    const QByteArray name = posix::lastComponent(path);
    // e.g. a folder receiving 3 objects costs 3 stats; one receiving 64 is listed once and each
    // name is looked up in the set.
    if (m_placesPerFolder.value(folder.path()) < kPlacesForListing) {
        struct stat st;
        if (::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            taken = true;
            return 0;
        }
        taken = false;
        // A missing name means the place is free; any other stat failure is returned as the error.
        return errno == ENOENT ? 0 : errno;
    }
    auto names = m_namesOf.find(folder.path());
    if (names == m_namesOf.end()) {
        DirectoryReader reader(folder.path());
        QSet<QByteArray> read;
        while (const DirectoryEntry* entry = reader.next())
            read.insert(entry->nameBytes());
        if (reader.error())
            return reader.error();
        // Cached per folder, so every later check into it uses the same listing.
        names = m_namesOf.insert(folder.path(), read);
    }
    taken = names->contains(name);
    return 0;
}

void TakeBackStep::moveBack(const Planned& planned)
{
    const FileOperationStep& step = *planned.step;
    // done records the reverse move, so it can itself be taken back.
    FileOperationStep done = step;
    done.from = step.to;
    done.to = step.from;
    FolderRef& from = folderOf(planned.object);
    FolderRef& into = folderOf(planned.place);
    const QByteArray name = posix::lastComponent(planned.object);
    const QByteArray placeName = posix::lastComponent(planned.place);
    const int error = renameNoReplace(from.fd(), name.constData(), into.fd(), placeName.constData());
    if (!error) {
        // A rename keeps the object as it was: what was checked is what is there.
        m_run.result().done.append(done);
        return;
    }
    // EXDEV means the place is on another volume; any other error is reported and the object
    // stays.
    if (error != EXDEV) {
        m_run.askError(planned.object, QStringLiteral("Cannot move \"%1\" back: %2.")
                                           .arg(RunState::shown(planned.object), errorText(error)),
                       error, false);
        return;
    }
    // Across volumes the object is scanned and moved by MoveStep, which may give it another name;
    // its identity is then read anew, since a copy has a new inode.
    Node node;
    if (!m_scanner.scan(planned.object, node)) {
        const int scanError = errno;
        m_run.askError(planned.object, QStringLiteral("Cannot move \"%1\" back: %2.")
                                           .arg(RunState::shown(planned.object), errorText(scanError)),
                       scanError, false);
        return;
    }
    QByteArray finalName;
    if (m_move.moveNode(node, into, placeName, &finalName) != Status::Ok)
        return;
    done.to = RunState::shown(posix::joinPath(into.path(), finalName));
    if (readIdentity(done))
        m_run.result().done.append(done);
}

void TakeBackStep::restore(const Planned& planned)
{
    // The trash entry, planned.object, is what is restored; the message names the place it returns
    // to.
    if (const int error = restoreFromTrash(planned.object)) {
        m_run.askError(planned.object, QStringLiteral("Cannot restore \"%1\" from the trash: %2.")
                                           .arg(RunState::shown(planned.place), errorText(error)),
                       error, false);
        return;
    }
    FileOperationStep done = *planned.step;
    done.kind = FileOperationStepKind::Restored;
    done.from = planned.step->to;
    done.to = planned.step->from;
    // A restored object has no trash info; trashing it again sets a new one.
    done.trashInfo.clear();
    m_run.result().done.append(done);
}

void TakeBackStep::trash(const Planned& planned)
{
    QByteArray entry;
    QString message;
    // moveToTrash may give its own message; the generic one is used only when it gave none.
    if (const int error = moveToTrash(planned.object, &entry, &message)) {
        if (message.isEmpty())
            message = QStringLiteral("Cannot move \"%1\" to the trash: %2.")
                          .arg(RunState::shown(planned.object), errorText(error));
        m_run.askError(planned.object, message, error, false);
        return;
    }
    FileOperationStep done = *planned.step;
    done.kind = FileOperationStepKind::Trashed;
    done.from = planned.step->to;
    done.to = RunState::shown(entry);
    done.trashInfo = RunState::shown(trashInfoPathOf(entry));
    m_run.result().done.append(done);
}

}  // namespace platform::fileops
