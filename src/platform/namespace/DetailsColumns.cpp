/*
 * Holds the column tables of the file, Computer and Trash views and the index checks the folders
 * share over them. The file table's location title can change at run time: the title sits behind a
 * mutex, and a generation counter lets each thread's cached copy of the table see that it is stale
 * without locking. Also formats mode bits as ls-style text and counts a folder's columns by asking
 * for headers until one fails.
 */
#include "platform/namespace/DetailsColumns.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {

// Guards g_inFolderTitle; readers copy the title while holding it.
std::mutex g_titleMutex;
QString g_inFolderTitle = QStringLiteral("In Folder");
// Counts title changes, so that the column tables (asked for once per cell)
// learn of a change without taking the lock.
std::atomic<int> g_titleGeneration{1};

QString inFolderTitle()
{
    std::lock_guard lock(g_titleMutex);
    return g_inFolderTitle;
}

}  // namespace

// Property-set ids used by the tables below; the header lists which property numbers pair with
// each.
QUuid storageFormatId() { return QUuid(QStringLiteral("{B725F130-47EF-101A-A5F1-02608C9EEBAC}")); }
QUuid summaryFormatId() { return QUuid(QStringLiteral("{9B174B34-40FF-11D2-A27E-00C04FC30871}")); }
QUuid displacedFormatId() { return QUuid(QStringLiteral("{9B174B33-40FF-11D2-A27E-00C04FC30871}")); }
QUuid volumeFormatId() { return QUuid(QStringLiteral("{9B174B35-40FF-11D2-A27E-00C04FC30871}")); }

// An empty id, which matches no column in the tables here.
ColumnId nullColumnId() { return {}; }
ColumnId sizeColumnId() { return {storageFormatId(), 12}; }
ColumnId inFolderColumnId() { return {QUuid(QStringLiteral("{E3E0584C-B788-4A5A-BB20-7F5A44C9ACDD}")), 6}; }

// Stores the title, then bumps the generation with release order, pairing with the acquire load in
// fileColumns.
void setInFolderTitle(const QString& title)
{
    std::lock_guard lock(g_titleMutex);
    g_inFolderTitle = title;
    g_titleGeneration.fetch_add(1, std::memory_order_release);
}

// Each thread keeps its own table, so returning a reference needs no lock; the reference stays
// valid on that thread until a title change makes it rebuild. builtWith starts at 0 while the
// generation starts at 1, so the first call on any thread builds.
const QList<ColumnDef>& fileColumns()
{
    // The location title can change at start-up; the table is rebuilt when it does.
    static thread_local int builtWith = 0;
    static thread_local QList<ColumnDef> columns;
    const int generation = g_titleGeneration.load(std::memory_order_acquire);
    if (columns.isEmpty() || builtWith != generation) {
        // The only lock taken here, and only while rebuilding.
        const QString location = inFolderTitle();
        const auto on = SHCOLSTATE_ONBYDEFAULT;
        columns = {
            {QStringLiteral("Name"), LVCFMT_LEFT, 30, SHCOLSTATE_TYPE_STR | on, {storageFormatId(), 10}},
            {QStringLiteral("Size"), LVCFMT_RIGHT, 10, SHCOLSTATE_TYPE_INT | on, sizeColumnId()},
            {QStringLiteral("Type"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_STR | on, {storageFormatId(), 4}},
            {QStringLiteral("Date modified"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_DATE | on, {storageFormatId(), 14}},
            {QStringLiteral("Date created"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_DATE | SHCOLSTATE_SECONDARYUI, {storageFormatId(), 15}},
            {QStringLiteral("Date accessed"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_DATE | SHCOLSTATE_SECONDARYUI, {storageFormatId(), 16}},
            {QStringLiteral("Permissions"), LVCFMT_LEFT, 10, SHCOLSTATE_TYPE_STR | SHCOLSTATE_SECONDARYUI, {storageFormatId(), 13}},
            {QStringLiteral("Owner"), LVCFMT_LEFT, 12, SHCOLSTATE_TYPE_STR | SHCOLSTATE_SECONDARYUI | SHCOLSTATE_SLOW, {summaryFormatId(), 4}},
            {location, LVCFMT_LEFT, 30, SHCOLSTATE_TYPE_STR | SHCOLSTATE_SECONDARYUI, inFolderColumnId()},
        };
        builtWith = generation;
    }
    return columns;
}

const QList<ColumnDef>& computerColumns()
{
    static const QList<ColumnDef> columns = {
        {QStringLiteral("Name"), LVCFMT_LEFT, 25, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT, {storageFormatId(), 10}},
        {QStringLiteral("Type"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT, {storageFormatId(), 4}},
        {QStringLiteral("Total Size"), LVCFMT_RIGHT, 12, SHCOLSTATE_TYPE_INT | SHCOLSTATE_ONBYDEFAULT | SHCOLSTATE_SLOW, {volumeFormatId(), 3}},
        {QStringLiteral("Free Space"), LVCFMT_RIGHT, 12, SHCOLSTATE_TYPE_INT | SHCOLSTATE_ONBYDEFAULT | SHCOLSTATE_SLOW, {volumeFormatId(), 2}},
    };
    return columns;
}

const QList<ColumnDef>& trashColumns()
{
    static const QList<ColumnDef> columns = {
        {QStringLiteral("Name"), LVCFMT_LEFT, 25, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT, {storageFormatId(), 10}},
        {QStringLiteral("Original Location"), LVCFMT_LEFT, 30, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT, {displacedFormatId(), 2}},
        {QStringLiteral("Date Deleted"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_DATE | SHCOLSTATE_ONBYDEFAULT, {displacedFormatId(), 3}},
        {QStringLiteral("Size"), LVCFMT_RIGHT, 10, SHCOLSTATE_TYPE_INT | SHCOLSTATE_ONBYDEFAULT, sizeColumnId()},
        {QStringLiteral("Type"), LVCFMT_LEFT, 20, SHCOLSTATE_TYPE_STR | SHCOLSTATE_ONBYDEFAULT, {storageFormatId(), 4}},
    };
    return columns;
}

// All three index helpers reject a column outside the table with EINVAL and leave the out value
// untouched.
int columnHeader(const QList<ColumnDef>& columns, int column, ShellDetails& result)
{
    if (column < 0 || column >= columns.size())
        return EINVAL;
    result.format = columns[column].format;
    result.widthInChars = columns[column].widthInChars;
    result.text.text = columns[column].title;
    return 0;
}

int columnState(const QList<ColumnDef>& columns, int column, std::uint32_t& state)
{
    if (column < 0 || column >= columns.size())
        return EINVAL;
    state = columns[column].state;
    return 0;
}

int columnToId(const QList<ColumnDef>& columns, int column, ColumnId& result)
{
    if (column < 0 || column >= columns.size())
        return EINVAL;
    result = columns[column].id;
    return 0;
}

// Linear search for the first column with an equal id; -1 when none matches, which the folders'
// switch statements send to their error or default case.
int columnOfId(const QList<ColumnDef>& columns, const ColumnId& id)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].id == id)
            return i;
    return -1;
}

// Starts from ten dashes, so an unknown file type keeps the first dash. The nine permission bits
// are tested from 0400 down to 0001. Special bits overwrite the execute slots, lowercase when that
// execute bit is set: mode 0104755 gives -rwsr-xr-x and 041777 gives drwxrwxrwt.
QString permissionsText(std::uint32_t mode)
{
    QString text(10, QLatin1Char('-'));
    if (S_ISDIR(mode)) text[0] = QLatin1Char('d');
    else if (S_ISLNK(mode)) text[0] = QLatin1Char('l');
    else if (S_ISFIFO(mode)) text[0] = QLatin1Char('p');
    else if (S_ISSOCK(mode)) text[0] = QLatin1Char('s');
    else if (S_ISCHR(mode)) text[0] = QLatin1Char('c');
    else if (S_ISBLK(mode)) text[0] = QLatin1Char('b');
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (mode & (0400u >> i))
            text[i + 1] = QLatin1Char(letters[i]);
    if (mode & S_ISUID) text[3] = (mode & S_IXUSR) ? QLatin1Char('s') : QLatin1Char('S');
    if (mode & S_ISGID) text[6] = (mode & S_IXGRP) ? QLatin1Char('s') : QLatin1Char('S');
    if (mode & S_ISVTX) text[9] = (mode & S_IXOTH) ? QLatin1Char('t') : QLatin1Char('T');
    return text;
}

// Counts columns by asking for headers with a null child until detailsOf fails; the loop ends only
// because each folder returns the header alone for a null child and an error past its last column.
int ShellFolder2::columnCount()
{
    int count = 0;
    ShellDetails details;
    while (detailsOf(nullptr, count, details) == 0)
        ++count;
    return count;
}

}  // namespace platform
