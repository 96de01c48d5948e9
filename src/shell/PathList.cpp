#include "shell/PathList.h"

#include "framework/Exceptions.h"
#include "shell/FileFacts.h"
#include "shell/PathShape.h"

namespace shell {

namespace {

// Case-insensitive order with an exact tie-break: a total order in which
// only exactly equal paths compare equal.
int comparePaths(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive);
}

}  // namespace

TZavPathList::TZavPathList() = default;

TZavPathList::TZavPathList(const QStringList& paths)
{
    AddStrings(paths);
}

TZavPathList::TZavPathList(const QString& delimitedText)
{
    // Only ';' splits: "/data/My Files/a.txt" is one path.
    for (const QString& piece : delimitedText.split(Delimiter))
        Add(piece);
}

TZavPathList::~TZavPathList() = default;

bool TZavPathList::Find(const QString& path, int* index) const
{
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = comparePaths(m_entries[mid], path);
        if (c == 0) {
            *index = mid;
            return true;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    *index = low;
    return false;
}

int TZavPathList::Add(const QString& path)
{
    return AddObject(path, 0);
}

int TZavPathList::AddObject(const QString& path, quintptr object)
{
    const QString normalized = NormalizePath(path);
    if (!AcceptPath(normalized))
        return -1;
    int index = 0;
    if (!Find(normalized, &index)) {
        m_entries.insert(index, normalized);
        m_objects.insert(index, object);
        if (IsNetworkPath(normalized))
            m_hasNetworkPath = true;
        Changed();
    }
    // The hook also runs for a path that was already there: callers use it
    // to learn the index of every path they offered.
    if (OnPathAdded)
        OnPathAdded(normalized, index);
    return index;
}

void TZavPathList::AddStrings(const QStringList& paths)
{
    for (const QString& path : paths)
        Add(path);
}

void TZavPathList::Assign(const QStringList& paths)
{
    Clear();
    AddStrings(paths);
}

void TZavPathList::Delete(int index)
{
    CheckIndex(index);
    if (OnPathRemoving)
        OnPathRemoving(m_entries[index], index);
    // The hook may have changed the list; look again before removing.
    CheckIndex(index);
    m_entries.removeAt(index);
    m_objects.removeAt(index);
    Changed();
}

void TZavPathList::Clear()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    m_objects.clear();
    Changed();
}

void TZavPathList::Put(int index, const QString& path)
{
    Q_UNUSED(path);
    CheckIndex(index);
    if (OnPathRemoving)
        OnPathRemoving(m_entries[index], index);
    throw framework::EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TZavPathList::InsertObject(int index, const QString& path, quintptr object)
{
    Q_UNUSED(index);
    Q_UNUSED(path);
    Q_UNUSED(object);
    throw framework::EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TZavPathList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw framework::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString& TZavPathList::Strings(int index) const
{
    CheckIndex(index);
    return m_entries[index];
}

quintptr TZavPathList::Objects(int index) const
{
    CheckIndex(index);
    return m_objects[index];
}

void TZavPathList::PutObject(int index, quintptr object)
{
    CheckIndex(index);
    m_objects[index] = object;
    Changed();
}

int TZavPathList::IndexOf(const QString& path) const
{
    int index = 0;
    return Find(NormalizePath(path), &index) ? index : -1;
}

QString TZavPathList::DelimitedText() const
{
    return m_entries.join(Delimiter);
}

QStringView TZavPathList::ZeroSeparatedText()
{
    if (!m_block) {
        auto block = std::make_unique<TWideStringBuilder>();
        block->SetIncludeTerminators(true);
        block->AppendList(m_entries);
        block->Append(QStringView());
        m_block = std::move(block);
    }
    return m_block->Text();
}

QString TZavPathList::NormalizePath(const QString& path) const
{
    // The Windows rule gives a drive root its trailing backslash ("C:" alone
    // means the drive's current folder) and strips it elsewhere. Linux has
    // no such ambiguity: only "/" keeps its slash.
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    return end == path.size() ? path : path.left(end);
}

bool TZavPathList::AcceptPath(const QString& path) const
{
    if (path.isEmpty())
        return false;
    return !m_onlyExisting || PathExists(path);
}

void TZavPathList::Changed()
{
    m_block.reset();
}

}  // namespace shell
