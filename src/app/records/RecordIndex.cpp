/*
 * Keeps the visible subfolder names of one root folder, prepared for matching, and keeps them
 * current as folders come and go. setRoot clears all state, registers a change watch on the root
 * and calls list, which gathers folder items batch by batch into m_reading and swaps them into
 * m_names and m_known when the lister reports done. Change reports then reach heard, which adds or
 * removes single names, or reads the whole folder again for any other event. Reports that arrive
 * while a listing runs only mark it for one fresh re-read afterwards. readLastChanges stats the
 * asked names on a volume worker thread and hands the times back through m_relay to changesRead.
 */
#include "app/records/RecordIndex.h"

#include "framework/ErrorBox.h"
#include "platform/base/CrossThreadRelay.h"
#include "platform/changes/ChangeService.h"
#include "platform/namespace/ItemPayload.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/PosixPath.h"
#include "platform/posix/VolumeWorkers.h"
#include "shell/FolderLister.h"
#include "shell/PathShape.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace app {

using namespace platform;

// The relay is shared so that worker tasks can hold only a weak_ptr to it and post back while the
// index still owns it.
RecordIndex::RecordIndex(QObject* parent) : QObject(parent), m_relay(std::make_shared<ClosableRelay>()) {}

RecordIndex::~RecordIndex()
{
    // The watch goes first so no further report reaches heard, then the relay that carries stat
    // results back to changesRead is closed.
    ChangeService::instance().deregister(m_watch);
    m_relay->close();
}

void RecordIndex::setRoot(const QString& root)
{
    const QString folder = shell::WithoutTrailingSlash(root);
    // The same root already read or being read keeps everything; a root that failed to resolve
    // also counts as listed, so it is not tried again here.
    if (folder == m_root && (m_listed || m_listing))
        return;
    // std::exchange hands the old id to deregister and leaves 0 behind, so the destructor never
    // deregisters it a second time.
    ChangeService::instance().deregister(std::exchange(m_watch, 0));
    // Dropping the lister abandons a listing still running for the old root; list makes a new one
    // when it needs it.
    m_lister.reset();
    m_root = folder;
    m_names.clear();
    m_known.clear();
    m_lastChange.clear();
    m_pendingTimes.clear();
    m_listed = false;
    m_error = 0;
    // An empty root leaves the index empty and unwatched, with listed() false.
    if (m_root.isEmpty()) {
        emit changed();
        return;
    }
    // Watched before the first reading, so nothing made meanwhile is missed.
    constexpr std::uint32_t kinds = shcne::MKDIR | shcne::RMDIR | shcne::RENAMEFOLDER | shcne::UPDATEDIR;
    m_watch = ChangeService::instance().registerWatch(this, m_root, false, kinds, [this](const ChangeReportPtr& r) {
        // The INTERRUPT bit is masked off so that the switch in heard sees the plain kind of
        // event.
        framework::guarded([&] { heard(r->event & ~shcne::INTERRUPT, r->path1, r->path2); });
    });
    list(false);
}

void RecordIndex::list(bool fresh)
{
    int error = 0;
    IdListPtr folder(shell::FolderIDListFromPath(m_root, SlowVolumeAnswers::FromMemory, &error));
    if (!folder) {
        // A failed lookup that gives no error code is reported as ENOENT; the root is then marked
        // listed with no names, so callers stop waiting for it.
        m_error = error ? error : ENOENT;
        m_listed = true;
        emit changed();
        return;
    }
    if (!m_lister)
        m_lister = std::make_unique<shell::FolderLister>();
    // The new listing is gathered apart from m_names, so matching keeps using the old names until
    // the new list is complete.
    m_reading.clear();
    m_listing = true;
    m_changedWhileListing = false;
    shell::FolderLister::Handlers handlers;
    handlers.items = [this](shell::FolderLister::Batch& batch) {
        for (const IdListPtr& item : batch) {
            FileItemView view;
            // Only folders without the hidden flag become records; each name is decoded from its
            // bytes and prepared for matching as its batch arrives.
            if (readFileItem(item.get(), view) && view.isFolder() && !(view.flags & fileflag::Hidden))
                m_reading.push_back(prepareRecordName(decodeFileName(view.name, view.nameSize)));
        }
    };
    handlers.done = [this](int error) {
        m_listing = false;
        m_error = error;
        // The whole list is replaced at once and m_known is rebuilt from it, so the two always
        // hold the same names.
        m_names = std::move(m_reading);
        m_reading = {};
        m_known.clear();
        m_known.reserve(qsizetype(m_names.size()));
        for (const RecordName& name : m_names)
            m_known.insert(name.name);
        m_listed = true;
        emit changed();
        // What was heard during the reading may have come after its look at
        // that name.
        if (std::exchange(m_changedWhileListing, false))
            QMetaObject::invokeMethod(this, [this] { framework::guarded([this] { list(true); }); }, Qt::QueuedConnection);
    };
    // A fresh read is queued on the event loop, so it starts after the lister's own handler has
    // returned.
    handlers.outdated = [this] {
        QMetaObject::invokeMethod(this, [this] { framework::guarded([this] { list(true); }); }, Qt::QueuedConnection);
    };
    // Re-reads after changes ask for a fresh reading; only the first read of a root may take a
    // shared one.
    m_lister->List(folder.get(), SHCONTF_FOLDERS, std::move(handlers),
                   fresh ? shell::FolderLister::Reading::Fresh : shell::FolderLister::Reading::Shared);
}

QString RecordIndex::childName(const QString& path) const
{
    // Only direct children of the root give a name: with root "/w", "/w/A/" gives "A" and "/w/A/B"
    // gives an empty name, which add and remove ignore.
    if (path.isEmpty() || shell::ParentFolderOf(path) != m_root)
        return {};
    return shell::WithoutTrailingSlash(path).section(QLatin1Char('/'), -1);
}

void RecordIndex::heard(std::uint32_t event, const QString& path1, const QString& path2)
{
    // During a listing, a report only raises the flag; done then queues one fresh read for all of
    // them.
    if (m_listing) {
        m_changedWhileListing = true;
        return;
    }
    const QString first = childName(path1);
    const QString second = childName(path2);
    switch (event) {
    case shcne::MKDIR:
        // Names starting with a dot are never added.
        if (!first.isEmpty() && !first.startsWith(QLatin1Char('.')))
            add(first);
        break;
    case shcne::RMDIR:
        remove(first);
        break;
    // A rename out of the root gives an empty second name, so only the removal happens; a rename
    // in from elsewhere gives an empty first name, so only the addition happens.
    case shcne::RENAMEFOLDER:
        remove(first);
        if (!second.isEmpty() && !second.startsWith(QLatin1Char('.')))
            add(second);
        break;
    default:
        // The folder as a whole: read it again.
        list(true);
        return;
    }
    emit changed();
}

void RecordIndex::add(const QString& name)
{
    // m_known keeps m_names free of duplicates, for example when a MKDIR report names a folder the
    // listing already found.
    if (m_known.contains(name))
        return;
    m_known.insert(name);
    m_names.push_back(prepareRecordName(name));
}

void RecordIndex::remove(const QString& name)
{
    // QSet::remove returns false for a name it does not hold, so an unknown name changes nothing.
    if (name.isEmpty() || !m_known.remove(name))
        return;
    m_lastChange.remove(name);
    const auto it = std::find_if(m_names.begin(), m_names.end(), [&](const RecordName& n) { return n.name == name; });
    if (it != m_names.end()) {
        *it = std::move(m_names.back());
        m_names.pop_back();
    }
}

QStringList RecordIndex::match(QStringView query, int limit) const
{
    QStringList found;
    // matchRecords returns indexes into m_names, valid only until m_names changes.
    for (int index : matchRecords(m_names, query, limit))
        found << m_names[size_t(index)].name;
    return found;
}

void RecordIndex::readLastChanges(const QStringList& names)
{
    QStringList wanted;
    // Names already being read or no longer known are skipped, so one name is never stat'ed twice
    // at a time.
    for (const QString& name : names)
        if (!m_pendingTimes.contains(name) && m_known.contains(name))
            wanted << name;
    if (wanted.isEmpty())
        return;
    for (const QString& name : wanted)
        m_pendingTimes.insert(name);
    // The stats run on the workers of the slow volume that holds the root, or on those of "/" when
    // the root is on none.
    const QString slow = shell::FolderLister::SlowVolumeOf(m_root);
    const std::weak_ptr<ClosableRelay> relay = m_relay;
    // Paths are turned into bytes here, on the index's thread, so the worker only joins root,
    // slash and name.
    const QByteArray root = encodeFileName(m_root) + '/';
    QList<QByteArray> raw;
    for (const QString& name : wanted)
        raw << encodeFileName(name);
    // A stat can wait on a server: on the volume's threads, never here.
    VolumeWorkers::post(slow.isEmpty() ? QStringLiteral("/") : slow, [relay, root, raw, wanted, self = this,
                                                                       folder = m_root] {
        QHash<QString, QDateTime> times;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            struct stat st {};
            // A failed stat stores an invalid time, so the name still leaves the pending set and
            // lastChange returns invalid; only whole seconds are kept.
            times.insert(wanted[i], posix::statPath(root + raw[i], st, true) == 0
                                        ? QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)
                                        : QDateTime());
        }
        // If the index is gone, the lock fails and nothing is posted.
        if (const auto r = relay.lock())
            r->post([self, times, folder] {
                // Read for a root the index has left since.
                if (self->m_root == folder)
                    framework::guarded([&] { self->changesRead(times); });
            });
    });
}

void RecordIndex::changesRead(const QHash<QString, QDateTime>& times)
{
    for (auto it = times.begin(); it != times.end(); ++it) {
        // Each name leaves the pending set even if its record was removed meanwhile; only names
        // still known get a time.
        m_pendingTimes.remove(it.key());
        if (m_known.contains(it.key()))
            m_lastChange.insert(it.key(), it.value());
    }
    emit lastChangesRead();
}

}  // namespace app
