/*
 * Presents one directory on disk as a namespace folder whose children are file items built from
 * its entries. enumObjects opens the directory into a shared ListingDir, records it weakly on the
 * folder and gives it to a FileSystemEnumerator, which stats an entry only when its type is
 * unknown, it is a link, or facts were asked for. While that listing lives, findDataOf stats
 * entries relative to its descriptor, asking the read-ahead first. Attributes, details, sorting
 * and find data otherwise stat the disk on demand, unless the folder answers from memory on a slow
 * volume, where the facts carried in the item bytes stand in. Writability and slowness are each
 * cached in an atomic once probed.
 */
#include "platform/folders/FileSystemFolder.h"

#include "platform/filetypes/FileTypes.h"
#include "platform/filetypes/ListingTypeNames.h"
#include "platform/namespace/DetailsColumns.h"
#include "platform/namespace/FileItems.h"
#include "platform/posix/DirectoryReader.h"
#include "platform/posix/FileNameCodec.h"
#include "platform/posix/ListingReadAhead.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/PosixPath.h"
#include "platform/text/DateText.h"
#include "platform/text/TextServices.h"

#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kLinkOverlay = "emblem-symbolic-link";

}  // namespace

// The open directory stream of one listing. The enumerator reads it; the
// folder stats relative to its descriptor while the listing lives. Shared,
// so that a stat on another thread never meets a descriptor closed (or
// reused) under it.
struct FileSystemFolder::ListingDir {
    // The reader is declared before readAhead, so it is moved in first and its descriptor is
    // already valid when the read-ahead is built on it.
    explicit ListingDir(DirectoryReader opened)
        : reader(std::move(opened)), readAhead(std::make_unique<ListingReadAhead>(reader.fd()))
    {
    }
    // Reverse declaration order would also destroy readAhead before reader; the explicit reset
    // keeps that order from depending on how the members are declared.
    ~ListingDir()
    {
        readAhead.reset();  // its thread stats in the directory: gone first
    }
    // Not copyable: a copy would give two owners to one descriptor and one read-ahead thread.
    ListingDir(const ListingDir&) = delete;
    ListingDir& operator=(const ListingDir&) = delete;
    // The descriptor against which the enumerator and findDataOf resolve entry names, with no walk
    // along the folder's path.
    int fd() const { return reader.fd(); }
    DirectoryReader reader;
    std::unique_ptr<ListingReadAhead> readAhead;
};

namespace {

// Lists one directory; made on one thread and used there, like every
// enumerator.
class FileSystemEnumerator final : public IdListEnumerator {
public:
    // A null listing means the directory could not be opened: m_dir stays null and next() returns
    // nullptr at once, so the listing is empty. Hidden names are read once here from the same
    // descriptor.
    FileSystemEnumerator(std::shared_ptr<FileSystemFolder::ListingDir> listing, std::uint32_t flags)
        : m_listing(std::move(listing)), m_dir(m_listing ? &m_listing->reader : nullptr), m_flags(flags)
    {
        if (m_dir)
            m_hidden = posix::readHiddenNames(m_dir->fd());
    }

    // Loops past entries that itemOf filters out. In batched mode nextEntry has already advanced
    // m_index, so the entry handed out is m_index - 1: the first entry of a batch leaves m_index
    // at 1 and reports index 0 to the read-ahead.
    IdListPtr next() override
    {
        if (!m_dir)
            return nullptr;
        const char* name = nullptr;
        std::uint8_t dtype = DT_UNKNOWN;
        while (nextEntry(name, dtype)) {
            if (IdListPtr item = itemOf(name, dtype)) {
                if (m_batched)
                    m_listing->readAhead->setCurrent(m_batch, m_index - 1);
                return item;
            }
        }
        return nullptr;
    }

private:
    // One batch is handed out while a second is read ahead, so at most two batches of names are
    // held at a time.
    static constexpr std::size_t kBatchSize = 256;

    // The next directory entry other than "." and "..". Once someone asks
    // for facts during the listing, entries come from batches read ahead,
    // which the read-ahead stats meanwhile.
    bool nextEntry(const char*& name, std::uint8_t& dtype)
    {
        // Switches to batches the first time the read-ahead reports that facts are wanted, and
        // never back. Two batches are read, the one handed out next and the one after it, so the
        // read-ahead has entries to stat beyond the current row.
        if (!m_batched && m_listing->readAhead->wanted()) {
            m_batched = true;
            m_batch = readBatch();
            m_next = readBatch();
        }
        // Until then entries come straight from the reader, without copies.
        if (!m_batched) {
            const DirectoryEntry* entry = m_dir->next();
            if (!entry)
                return false;
            name = entry->name;
            dtype = entry->type;
            return true;
        }
        // Moves to the next batch once the current one is used up, and reads a new one behind it.
        // When m_next is null, m_batch becomes null and the loop ends, which nextEntry reports as
        // the end of the listing.
        while (m_batch && m_index >= m_batch->count) {
            m_batch = std::move(m_next);
            m_index = 0;
            if (m_batch)
                m_next = readBatch();
        }
        if (!m_batch)
            return false;
        // The name points into a string owned by the batch, which m_batch keeps alive while itemOf
        // builds the item.
        const ListingReadAhead::Entry& entry = m_batch->entries[m_index++];
        name = entry.name.c_str();
        dtype = entry.dtype;
        return true;
    }

    // Up to kBatchSize entries, queued for the read-ahead; none at the end.
    std::shared_ptr<ListingReadAhead::Batch> readBatch()
    {
        // The batch is sized for kBatchSize entries and filled in place; count is a reference to
        // its own counter.
        auto batch = std::make_shared<ListingReadAhead::Batch>(kBatchSize);
        std::size_t& count = batch->count;
        while (count < kBatchSize) {
            const DirectoryEntry* entry = m_dir->next();
            if (!entry)
                break;
            ListingReadAhead::Entry& slot = batch->entries[count++];
            // Copied with the reader's own length, so the string does not depend on a terminator.
            slot.name.assign(entry->name, std::size_t(entry->nameSize));
            slot.dtype = entry->type;
        }
        // An empty batch becomes null, which nextEntry takes as the end; the read-ahead never
        // receives an empty batch.
        if (count == 0)
            return nullptr;
        // Queued before it is returned, so the read-ahead can stat these names while the
        // enumerator still hands out the earlier batch.
        m_listing->readAhead->queue(batch);
        return batch;
    }

    // Builds the item for one entry, or returns null when the flags exclude it. A stat is made
    // only when the type is unknown or facts are wanted, and it does not follow links, so a link
    // shows as a link and dtype is refined from its mode.
    IdListPtr itemOf(const char* name, std::uint8_t dtype)
    {
        const int nameSize = int(std::strlen(name));
        std::uint8_t flags = 0;
        FileFacts facts;
        bool haveFacts = false;
        struct stat st;
        // If this stat fails, dtype stays DT_UNKNOWN and the entry is listed as a plain non-folder
        // without facts.
        if ((dtype == DT_UNKNOWN || (m_flags & SHCONTF_WITHFACTS))
            && ::fstatat(m_dir->fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // IFTODT turns the mode's file type into the matching d_type value.
            dtype = IFTODT(st.st_mode);
            if (!S_ISLNK(st.st_mode)) {
                facts = fileFactsOf(st);
                haveFacts = true;
            }
        }
        if (dtype == DT_DIR) {
            flags |= fileflag::Folder;
        } else if (dtype == DT_LNK) {
            // A link that leads to a folder is entered like one, as in
            // other Linux file managers; the one stat tells us. A loop
            // or a dangling link is simply no folder.
            flags |= fileflag::Link;
            // This stat follows the link. If it fails, the item keeps Link but gets neither Folder
            // nor facts.
            if (::fstatat(m_dir->fd(), name, &st, 0) == 0) {
                if (S_ISDIR(st.st_mode))
                    flags |= fileflag::Folder;
                if (m_flags & SHCONTF_WITHFACTS) {
                    // Sizes and dates are the target's, as the details show them.
                    facts = fileFactsOf(st);
                    haveFacts = true;
                }
            }
        }
        // Hidden when the name starts with a dot or is among the names read as hidden. fromRawData
        // looks the name up without copying it, and the isEmpty check skips the lookup when no
        // names are hidden.
        if (name[0] == '.' || (!m_hidden.isEmpty() && m_hidden.contains(QByteArray::fromRawData(name, nameSize))))
            flags |= fileflag::Hidden;

        // Hidden entries are dropped before folder and non-folder are checked. A link to a folder
        // counts as a folder here, so SHCONTF_FOLDERS governs it; a dot-named folder listed with
        // SHCONTF_FOLDERS but without SHCONTF_INCLUDEHIDDEN returns null.
        if ((flags & fileflag::Hidden) && !(m_flags & SHCONTF_INCLUDEHIDDEN))
            return nullptr;
        const bool folder = flags & fileflag::Folder;
        if (folder && !(m_flags & SHCONTF_FOLDERS))
            return nullptr;
        if (!folder && !(m_flags & SHCONTF_NONFOLDERS))
            return nullptr;
        // Facts go into the item only when a stat of a non-link, or of a link's target, succeeded.
        return makeFileItem(name, nameSize, flags, dtype, haveFacts ? &facts : nullptr);
    }

    std::shared_ptr<FileSystemFolder::ListingDir> m_listing;
    // Points into m_listing's reader, which stays alive because m_listing is held for the
    // enumerator's whole life.
    DirectoryReader* m_dir;  // the listing's
    std::uint32_t m_flags;
    QSet<QByteArray> m_hidden;
    // Set once in nextEntry; from then on every entry comes from a batch.
    bool m_batched = false;
    std::shared_ptr<ListingReadAhead::Batch> m_batch;  // the entries being handed out
    std::size_t m_index = 0;                            // the next of them
    std::shared_ptr<ListingReadAhead::Batch> m_next;    // read ahead after them
};

// Checks the encoded bytes: empty names, "." and "..", and any slash or NUL byte are refused.
// Length is checked separately by the caller against NAME_MAX.
bool validNewName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// Looks up the owner with a fixed 4096-byte buffer. On any failure, no such user or a result that
// does not fit, it shows the number: uid 1000 with no entry gives "1000".
QString ownerName(uid_t uid)
{
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// Converts to milliseconds and drops what is below a millisecond: tv_sec 2 with tv_nsec 999999999
// gives 2999.
QDateTime fromTimespec(const struct timespec& ts)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000, Qt::UTC);
}

// Birth time where the file system keeps one; invalid otherwise.
QDateTime birthTime(const QByteArray& dir, const QByteArray& name)
{
    // Uses a full path, not a directory descriptor, so a path near PATH_MAX is not tried and the
    // time stays invalid.
    const QByteArray full = posix::joinPath(dir, name);
    if (full.size() >= PATH_MAX - 16)
        return {};
    struct statx sx;
    // Flags 0 follow links. A successful statx can still leave STATX_BTIME out of the mask when
    // the file system keeps no birth time.
    if (::statx(AT_FDCWD, full.constData(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000,
                                          Qt::UTC);
}

}  // namespace

// A null absolute list becomes the empty list, so absoluteIdList never returns null and
// bindToObject can append to it.
FileSystemFolder::FileSystemFolder(QByteArray path, IdListPtr absolute)
    : m_path(std::move(path)), m_absolute(std::move(absolute))
{
    if (!m_absolute)
        m_absolute.reset(idListEmpty());
}

// Stops at the first folder it finds. Entries of unknown type and links are stat'ed following
// links, so a link to a directory counts as a subfolder.
bool FileSystemFolder::hasSubfolder(const QByteArray& path)
{
    DirectoryReader dir(path);
    while (const DirectoryEntry* entry = dir.next()) {
        if (entry->type == DT_DIR)
            return true;
        struct stat st;
        if ((entry->type == DT_UNKNOWN || entry->type == DT_LNK) && ::fstatat(dir.fd(), entry->name, &st, 0) == 0
            && S_ISDIR(st.st_mode))
            return true;
    }
    return false;
}

// Converts the text into file-name bytes before it is parsed against this directory.
int FileSystemFolder::parseDisplayName(const QString& name, IdListPtr& result)
{
    return parseFileItems(m_path, encodeFileName(name), result);
}

// Binds several levels in one step: each item of the relative list must read as a folder file
// item, and its name is appended to the path. An empty list gives EINVAL and a non-folder gives
// ENOTDIR; result stays null on every failure. The child folder inherits this folder's slow-volume
// mode.
int FileSystemFolder::bindToObject(const ItemIdList* relative, RefPtr<ShellFolder>& result)
{
    result.reset();
    if (idListCount(relative) == 0)
        return EINVAL;
    QByteArray path = m_path;
    for (const ItemIdList* item = relative; item; item = idListNext(item)) {
        FileItemView view;
        if (!readFileItem(item, view))
            return EINVAL;
        if (!view.isFolder())
            return ENOTDIR;
        path = posix::joinPath(path, view.nameBytes());
    }
    IdListPtr absolute(idListConcat(m_absolute.get(), relative));
    if (!absolute)
        return ENOMEM;
    result = RefPtr<ShellFolder>(new FileSystemFolder(path, std::move(absolute)));
    result->setSlowVolumeAnswers(slowVolumeAnswers());
    return 0;
}

// An enumerator is returned even when the directory cannot be opened, so callers always get one,
// and the error comes back alongside it. The folder keeps only a weak pointer, so the descriptor
// closes once the enumerator and any findDataOf call drop their references; a newer listing
// replaces the older one here.
int FileSystemFolder::enumObjects(std::uint32_t flags, RefPtr<IdListEnumerator>& result)
{
    // An unreadable folder lists as empty; the error still says why.
    DirectoryReader dir(m_path);
    const int error = dir.error();
    std::shared_ptr<ListingDir> listing;
    if (dir.isOpen()) {
        listing = std::make_shared<ListingDir>(std::move(dir));
        std::lock_guard lock(m_listingLock);
        m_listing = listing;
    }
    result = RefPtr<IdListEnumerator>(new FileSystemEnumerator(std::move(listing), flags));
    return error;
}

// Under the lock, because enumObjects may assign m_listing on another thread. Null when no listing
// of this folder is alive.
std::shared_ptr<FileSystemFolder::ListingDir> FileSystemFolder::listingDir()
{
    std::lock_guard lock(m_listingLock);
    return m_listing.lock();
}

// Only in FromMemory mode is the mount table asked, once, for whether m_path lies on a slow
// volume. Relaxed order suffices: a race at worst makes the probe twice and stores its result
// twice.
bool FileSystemFolder::answersFromMemory()
{
    if (slowVolumeAnswers() != SlowVolumeAnswers::FromMemory)
        return false;
    int slow = m_slow.load(std::memory_order_relaxed);
    if (slow < 0) {
        slow = MountTable::slowVolumeOf(decodeFileName(m_path)).isEmpty() ? 0 : 1;
        m_slow.store(slow, std::memory_order_relaxed);
    }
    return slow == 1;
}

// Not cached: the mount table is asked for each folder child of a local folder.
bool FileSystemFolder::answersFromMemory(const FileItemView& child)
{
    if (answersFromMemory())
        return true;
    // The mount point of a slow volume right below a local folder lies on
    // that volume itself.
    return child.isFolder() && slowVolumeAnswers() == SlowVolumeAnswers::FromMemory
           && !MountTable::slowVolumeOf(decodeFileName(posix::joinPath(m_path, child.nameBytes()))).isEmpty();
}

// While the answer is unknown on a slow volume, reports writable without probing and without
// caching, so a later call outside FromMemory mode still probes. Creating or removing an entry
// needs both write and search permission on the directory.
bool FileSystemFolder::parentWritable()
{
    int known = m_writable.load(std::memory_order_relaxed);
    if (known < 0 && answersFromMemory())
        return true;  // the server refuses what it must when it is asked
    if (known < 0) {
        known = posix::accessPath(m_path, W_OK | X_OK) ? 1 : 0;
        m_writable.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

// Every readable item gets the file-system, link and property-sheet bits, plus folder or stream
// bits by kind. The rename, delete and move bits are set only when asked for and the directory is
// writable. Bits that need the disk are probed only when the mask asks for one of them.
std::uint32_t FileSystemFolder::attributesOf(const ItemIdList* child, std::uint32_t mask)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return 0;
    std::uint32_t attributes = SFGAO_FILESYSTEM | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    if (view.isFolder())
        attributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_DROPTARGET;
    else
        attributes |= SFGAO_STREAM;
    if (view.flags & fileflag::Link)
        attributes |= SFGAO_LINK;
    if (view.flags & fileflag::Hidden)
        attributes |= SFGAO_HIDDEN | SFGAO_GHOSTED;
    if ((mask & (SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE)) && parentWritable())
        attributes |= SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE;

    // SFGAO_VALIDATE is among these, so asking for it alone forces the existence check below.
    const std::uint32_t needsDisk = SFGAO_READONLY | SFGAO_CANCOPY | SFGAO_HASSUBFOLDER | SFGAO_COMPRESSED
                                    | SFGAO_ENCRYPTED | SFGAO_VALIDATE;
    // On a slow volume the early return leaves read-only, compressed and encrypted unset, and
    // claims subfolders for every folder without looking.
    if ((mask & needsDisk) && answersFromMemory(view)) {
        // Without the server: what needs the file stays unsaid, except that
        // items may be copied and a folder may hold folders.
        if (mask & SFGAO_CANCOPY)
            attributes |= SFGAO_CANCOPY;
        if ((mask & SFGAO_HASSUBFOLDER) && view.isFolder())
            attributes |= SFGAO_HASSUBFOLDER;
        return attributes;
    }
    if (mask & needsDisk) {
        const QByteArray name = view.nameBytes();
        struct stat st;
        // Two tries that differ only in the last flag; the object counts as gone only when both
        // fail, and then the result is 0 with bits already set dropped too.
        if (posix::statAt(m_path, name, st, true) != 0 && posix::statAt(m_path, name, st, false) != 0)
            return 0;  // gone: a vanished object has no attributes
        if ((mask & SFGAO_READONLY) && !posix::accessAt(m_path, name, W_OK))
            attributes |= SFGAO_READONLY;
        if ((mask & SFGAO_CANCOPY) && posix::copyableAt(m_path, name) == 0)
            attributes |= SFGAO_CANCOPY;
        if ((mask & SFGAO_HASSUBFOLDER) && view.isFolder() && hasSubfolder(posix::joinPath(m_path, name)))
            attributes |= SFGAO_HASSUBFOLDER;
        if (mask & (SFGAO_COMPRESSED | SFGAO_ENCRYPTED)) {
            // The inode flags are tested against FS_COMPR_FL and FS_ENCRYPT_FL from linux/fs.h.
            const unsigned inode = posix::inodeFlagsAt(m_path, name);
            if (inode & FS_COMPR_FL)
                attributes |= SFGAO_COMPRESSED;
            if (inode & FS_ENCRYPT_FL)
                attributes |= SFGAO_ENCRYPTED;
        }
    }
    return attributes;
}

// Only SHGDN_FORPARSING without SHGDN_INFOLDER gives the full path. For m_path "/home/a" and name
// "b.txt", FORPARSING gives "/home/a/b.txt" and FORPARSING|INFOLDER gives "b.txt".
int FileSystemFolder::displayNameOf(const ItemIdList* child, std::uint32_t flags, StrRet& result)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return EINVAL;
    if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER))
        result.text = decodeFileName(posix::joinPath(m_path, view.nameBytes()));
    else
        result.text = decodeFileName(view.name, view.nameSize);
    return 0;
}

// The flags are ignored. The length limit applies to the encoded bytes, so a name can be refused
// for being too long even with fewer than NAME_MAX characters. An unchanged name skips the rename
// but still builds newItem.
int FileSystemFolder::setNameOf(const ItemIdList* child, const QString& name, std::uint32_t, IdListPtr* newItem)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return EINVAL;
    const QByteArray newName = encodeFileName(name);
    if (!validNewName(newName))
        return EINVAL;
    if (newName.size() > NAME_MAX)
        return ENAMETOOLONG;
    const QByteArray oldName = view.nameBytes();
    if (newName != oldName) {
        if (const int error = posix::renameNoReplace(m_path, oldName, newName))
            return error;
    }
    if (newItem) {
        QSet<QByteArray> hidden;
        // Hidden names are read again so the new item is marked hidden when its new name is listed
        // as hidden; if the directory cannot be opened, it is not.
        if (posix::Fd fd = posix::openDirectory(m_path))
            hidden = posix::readHiddenNames(fd.get());
        int error = 0;
        *newItem = makeFileItemFromDisk(m_path, newName, hidden.contains(newName), error);
        if (!*newItem)
            return error;
    }
    return 0;
}

// Folders come before files in every column. Then the column decides, then the natural order of
// the decoded names, then the raw bytes, so 0 means the same name.
int FileSystemFolder::compareColumn(int column, const FileItemView& a, const FileItemView& b)
{
    if (a.isFolder() != b.isFolder())
        return a.isFolder() ? -1 : 1;
    // On a slow volume the item's facts fill the stat; access time is never filled and stays 0.
    // The return value is ignored, so an item without facts sorts with zeros.
    auto statOf = [this](const FileItemView& v, struct stat& st) {
        if (answersFromMemory(v)) {
            st.st_size = v.facts.size;
            st.st_mode = v.facts.mode;
            st.st_mtim.tv_sec = time_t(v.facts.modifiedSeconds);
            st.st_mtim.tv_nsec = long(v.facts.modifiedNanoseconds);
            return v.hasFacts;
        }
        return posix::statAt(m_path, v.nameBytes(), st, true) == 0 || posix::statAt(m_path, v.nameBytes(), st, false) == 0;
    };
    int order = 0;
    switch (column) {
    case fcSize:
    case fcModified:
    case fcAccessed: {
        struct stat sa{}, sb{};
        statOf(a, sa);
        statOf(b, sb);
        qint64 va = 0, vb = 0;
        if (column == fcSize) {
            // Folders count as size 0, so their sizes never change their order.
            va = S_ISDIR(sa.st_mode) ? 0 : sa.st_size;
            vb = S_ISDIR(sb.st_mode) ? 0 : sb.st_size;
        } else {
            const struct timespec& ta = column == fcModified ? sa.st_mtim : sa.st_atim;
            const struct timespec& tb = column == fcModified ? sb.st_mtim : sb.st_atim;
            // Seconds and nanoseconds combined into one 64-bit count, so times differing only in
            // nanoseconds still order.
            va = qint64(ta.tv_sec) * 1000000000 + ta.tv_nsec;
            vb = qint64(tb.tv_sec) * 1000000000 + tb.tv_nsec;
        }
        order = va < vb ? -1 : (va > vb ? 1 : 0);
        break;
    }
    case fcName:
        // Left at 0 so that the name comparisons below decide.
        break;
    default: {
        // Text columns compare by their text.
        ShellDetails da, db;
        // The temporary items are built from name, flags and type only, without facts; if either
        // one fails or has no details, order stays 0 and names decide.
        IdListPtr ia = makeFileItem(a.name, a.nameSize, a.flags, a.dtype);
        IdListPtr ib = makeFileItem(b.name, b.nameSize, b.flags, b.dtype);
        if (ia && ib && detailsOf(ia.get(), column, da) == 0 && detailsOf(ib.get(), column, db) == 0)
            order = compareNatural(da.text.text, db.text.text);
        break;
    }
    }
    if (order != 0)
        return order;
    order = compareNatural(decodeFileName(a.name, a.nameSize), decodeFileName(b.name, b.nameSize));
    if (order != 0)
        return order;
    // Names that differ only in case or leading zeros are still different
    // objects: the bytes decide, so that 0 means the same entry.
    const int common = std::min(a.nameSize, b.nameSize);
    order = std::memcmp(a.name, b.name, std::size_t(common));
    if (order != 0)
        return order < 0 ? -1 : 1;
    return a.nameSize < b.nameSize ? -1 : (a.nameSize > b.nameSize ? 1 : 0);
}

// Empty lists sort first; an unreadable item sorts after a readable one. When the first levels
// compare equal, a list that ends comes first, and two lists that both go on are compared inside
// the folder of their shared first item.
int FileSystemFolder::compareIds(int column, const ItemIdList* a, const ItemIdList* b)
{
    const int countA = idListCount(a);
    const int countB = idListCount(b);
    if (countA == 0 || countB == 0)
        return countA == countB ? 0 : (countA == 0 ? -1 : 1);
    FileItemView va, vb;
    const bool okA = readFileItem(a, va);
    const bool okB = readFileItem(b, vb);
    if (!okA || !okB) {
        // Foreign bytes: a stable order that is 0 only for identical items.
        if (okA != okB)
            return okA ? -1 : 1;
        // Only the first item's bytes are compared: its size, then its content.
        const int sa = idItemSize(a), sb = idItemSize(b);
        const int order = std::memcmp(a, b, std::size_t(std::min(sa, sb)));
        return order != 0 ? (order < 0 ? -1 : 1) : (sa < sb ? -1 : (sa > sb ? 1 : 0));
    }
    // Entries are equal when their names are; facts cached in the bytes do not count.
    const int order = compareColumn(column, va, vb);
    if (order != 0)
        return order;
    const ItemIdList* nextA = idListNext(a);
    const ItemIdList* nextB = idListNext(b);
    if (!nextA || !nextB)
        return nextA == nextB ? 0 : (nextA ? 1 : -1);
    // The first items compared equal, so both lists lead into the folder bound from a's first
    // item. If binding fails, the lists count as equal.
    IdListPtr first(idListCloneFirst(a, 1));
    RefPtr<ShellFolder> sub;
    if (bindToObject(first.get(), sub) != 0)
        return 0;
    return sub->compareIds(column, nextA, nextB);
}

// The header is filled first; a null child asks for the header alone. A value that cannot be read
// shows as an empty cell and still returns 0.
int FileSystemFolder::detailsOf(const ItemIdList* child, int column, ShellDetails& result)
{
    const QList<ColumnDef>& columns = fileColumns();
    if (const int error = columnHeader(columns, column, result))
        return error;
    if (!child)
        return 0;
    // Clears the header's title, so a cell without a value stays empty.
    result.text.text.clear();
    FileItemView view;
    if (!readFileItem(child, view))
        return EINVAL;
    QVariant value;
    if (detailsEx(child, columns[column].id, value) != 0)
        return 0;  // a vanished object shows empty cells
    switch (column) {
    case fcSize:
        if (!view.isFolder())
            result.text.text = formatKBSize(value.toLongLong());
        break;
    case fcModified:
    case fcCreated:
    case fcAccessed:
        result.text.text = dateText(value.toDateTime());
        break;
    default:
        result.text.text = value.toString();
        break;
    }
    return 0;
}

// Column states come from the shared file column table.
int FileSystemFolder::defaultColumnState(int column, std::uint32_t& state)
{
    return columnState(fileColumns(), column, state);
}

int FileSystemFolder::detailsEx(const ItemIdList* child, const ColumnId& id, QVariant& result)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return EINVAL;
    const int column = columnOfId(fileColumns(), id);
    const QByteArray name = view.nameBytes();
    // Name, type and location need no stat and are answered from the item bytes and m_path even on
    // a slow volume.
    if (answersFromMemory(view) && column != fcName && column != fcType && column != fcLocation)
        return detailsFromFacts(view, column, result);
    switch (column) {
    case fcName:
        result = decodeFileName(name);
        return 0;
    case fcType:
        result = typeNameOf(child);
        return 0;
    case fcLocation:
        result = decodeFileName(m_path);
        return 0;
    case fcCreated: {
        // May be an invalid date when the file system keeps no birth time; still a success.
        result = birthTime(m_path, name);
        return 0;
    }
    case -1:
        // The id names no column of this folder.
        return EINVAL;
    default:
        break;
    }
    struct stat st;
    if (column == fcPermissions) {
        // Permissions take a single stat with the last flag false and no fallback.
        if (const int error = posix::statAt(m_path, name, st, false))
            return error;
        result = permissionsText(st.st_mode);
        return 0;
    }
    // The other columns try the first flag, then the second, as attributesOf does.
    if (posix::statAt(m_path, name, st, true) != 0) {
        if (const int error = posix::statAt(m_path, name, st, false))
            return error;
    }
    switch (column) {
    case fcSize:
        result = S_ISDIR(st.st_mode) ? qint64(0) : qint64(st.st_size);
        return 0;
    case fcModified:
        result = fromTimespec(st.st_mtim);
        return 0;
    case fcAccessed:
        result = fromTimespec(st.st_atim);
        return 0;
    case fcOwner:
        result = ownerName(st.st_uid);
        return 0;
    default:
        return EINVAL;
    }
}

// EAGAIN when the item was listed without facts, or when the column is not among them.
int FileSystemFolder::detailsFromFacts(const FileItemView& view, int column, QVariant& result)
{
    if (!view.hasFacts)
        return EAGAIN;
    switch (column) {
    case fcSize:
        // Folders count as size 0, as with a stat.
        result = S_ISDIR(view.facts.mode) ? qint64(0) : view.facts.size;
        return 0;
    case fcModified:
        result = modifiedTimeOf(view.facts);
        return 0;
    case fcPermissions:
        result = permissionsText(mode_t(view.facts.mode));
        return 0;
    default:
        return EAGAIN;  // created, accessed and the owner are not in the listing
    }
}

int FileSystemFolder::mapColumnToId(int column, ColumnId& result)
{
    return columnToId(fileColumns(), column, result);
}

int FileSystemFolder::defaultColumn(int& sortColumn, int& displayColumn)
{
    // Sorts and shows by name first.
    sortColumn = fcName;
    displayColumn = fcName;
    return 0;
}

// Folders take the folder icon for the open or closed state; any other item takes the icon of the
// type its decoded name's extension maps to.
QString FileSystemFolder::iconKeyOf(const ItemIdList* child, bool open)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return {};
    if (view.isFolder())
        return FileTypes::folderIconKey(open);
    return FileTypes::ofNameByExtension(decodeFileName(view.name, view.nameSize)).iconKey;
}

// Only links get an overlay.
QString FileSystemFolder::overlayKeyOf(const ItemIdList* child)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return {};
    return (view.flags & fileflag::Link) ? QString::fromLatin1(kLinkOverlay) : QString();
}

QString FileSystemFolder::typeNameOf(const ItemIdList* child)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return {};
    if (view.isFolder())
        return FileTypes::folder().typeName;
    // Worked out from the raw name bytes.
    return listingTypeName(view.name, view.nameSize);
}

// Fills the record from the item's facts on a slow volume; else from one statx relative to a live
// listing; else by full path; else by statAt when the path is too long.
int FileSystemFolder::findDataOf(const ItemIdList* child, FindData& result)
{
    FileItemView view;
    if (!readFileItem(child, view))
        return EINVAL;
    // A listing fills one record per row: its buffers are reused.
    result.rawName.resize(view.nameSize);
    // Copied only after resize, so a reused record holds exactly this name.
    std::memcpy(result.rawName.data(), view.name, std::size_t(view.nameSize));
    decodeFileNameInto(view.name, view.nameSize, result.name);
    const QByteArray& name = result.rawName;
    result.isLink = view.flags & fileflag::Link;
    if (answersFromMemory(view)) {
        if (!view.hasFacts)
            return EAGAIN;
        result.isFolder = view.isFolder();
        result.size = result.isFolder ? 0 : view.facts.size;
        // Milliseconds from seconds and nanoseconds: 10 s and 500000000 ns give 10500. Accessed
        // and created times stay unknown.
        result.modifiedMSecs = view.facts.modifiedSeconds * 1000 + view.facts.modifiedNanoseconds / 1000000;
        result.accessedMSecs = FindData::kNoTime;
        result.createdMSecs = FindData::kNoTime;
        result.mode = view.facts.mode;
        return 0;
    }
    // One statx gives every fact, the birth time included: listings with
    // details ask this once per entry. During a listing it is relative to
    // the directory being read, which spares the walk along the path, and
    // mostly made ahead on the listing's read-ahead thread.
    const auto fill = [&result](const struct statx& sx) {
        auto msecsOf = [](const struct statx_timestamp& ts) { return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000; };
        const bool folder = S_ISDIR(sx.stx_mode);
        result.size = folder ? 0 : qint64(sx.stx_size);
        result.modifiedMSecs = msecsOf(sx.stx_mtime);
        result.accessedMSecs = msecsOf(sx.stx_atime);
        result.createdMSecs = (sx.stx_mask & STATX_BTIME) ? msecsOf(sx.stx_btime) : FindData::kNoTime;
        result.mode = sx.stx_mode;
        result.isFolder = folder;
    };
    // The local shared pointer keeps the descriptor open for the whole call, even if the
    // enumerator ends meanwhile.
    if (const std::shared_ptr<ListingDir> listing = listingDir()) {
        EntryStat stat;
        // The read-ahead may already hold this entry's result; otherwise it is stat'ed now against
        // the same descriptor.
        if (!listing->readAhead->statOf(name.constData(), std::size_t(name.size()), stat))
            stat = statEntry(listing->fd(), name.constData());
        if (stat.error)
            return stat.error;
        fill(stat.sx);
        return 0;
    }
    const QByteArray full = posix::joinPath(m_path, name);
    // The margin keeps the joined path clear of PATH_MAX. ENAMETOOLONG falls through to statAt;
    // any other error is returned.
    if (full.size() < PATH_MAX - 16) {
        const EntryStat stat = statEntry(AT_FDCWD, full.constData());
        if (!stat.error) {
            fill(stat.sx);
            return 0;
        }
        if (stat.error != ENAMETOOLONG)
            return stat.error;
    }
    struct stat st;
    if (posix::statAt(m_path, name, st, true) != 0) {
        if (const int error = posix::statAt(m_path, name, st, false))
            return error;
    }
    // Folders report size 0 here as well.
    result.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    result.modifiedMSecs = FindData::msecsOf(fromTimespec(st.st_mtim));
    result.accessedMSecs = FindData::msecsOf(fromTimespec(st.st_atim));
    result.createdMSecs = FindData::msecsOf(birthTime(m_path, name));
    result.mode = std::uint32_t(st.st_mode);
    result.isFolder = S_ISDIR(st.st_mode);
    return 0;
}

// Gives the same texts as detailsOf, from facts the caller already holds. The bounds check comes
// before columns is indexed; format and width come from the column definition, and the title is
// left alone.
int FileSystemFolder::detailsOfFacts(const ItemIdList* child, int column, const FindData& facts,
                                     ShellDetails& result)
{
    (void)child;  // the facts are the child's own: its name and kind come from them
    // Asked once per cell of every listed row: the header's title is not
    // copied in only to be replaced.
    const QList<ColumnDef>& columns = fileColumns();
    if (column < 0 || column >= columns.size())
        return EINVAL;
    result.format = columns[column].format;
    result.widthInChars = columns[column].widthInChars;
    QString& text = result.text.text;
    // The same texts detailsOf gives, from the caller's facts.
    switch (column) {
    case fcName: text = facts.name; return 0;
    case fcSize: text = facts.isFolder ? QString() : formatKBSize(facts.size); return 0;
    case fcType:
        text = facts.isFolder ? FileTypes::folder().typeName
                              : listingTypeName(facts.rawName.constData(), int(facts.rawName.size()));
        return 0;
    case fcModified: text = dateTextOfMSecs(facts.modifiedMSecs); return 0;
    case fcCreated: text = dateTextOfMSecs(facts.createdMSecs); return 0;
    case fcAccessed: text = dateTextOfMSecs(facts.accessedMSecs); return 0;
    case fcLocation: text = decodeFileName(m_path); return 0;
    // Columns without a case, permissions and owner among them, return ENOTSUP.
    default: return ENOTSUP;  // permissions of a link and the owner need their own stat
    }
}

}  // namespace platform
