/*
 * Names a folder either by a special folder number or by an owned copy of an identifier list, and
 * calls OnChange when a setter finds that what it names has changed. In special-folder mode the
 * list is resolved on the first IdList call and cached until dropList frees it. WritePidl and
 * ReadPidl store the locator as bytes: a flag byte of 1 and one number byte for a special folder,
 * or a 0 flag, a little-endian 32-bit byte count and the list bytes. ReadPidl checks every length
 * before copying and throws a framework::Exception on damaged data.
 */
#include "dialog/locator/VtShellLocator.h"

#include "framework/Exceptions.h"

#include <QtEndian>

#include <cstring>

namespace dialog {

TVtShellLocator::~TVtShellLocator()
{
    dropList();
}

void TVtShellLocator::dropList()
{
    // exchange nulls the member before the free, so a later dropList cannot free the same list
    // twice.
    shell::IDListFree(std::exchange(m_list, nullptr));
    // Clearing the flag makes a special folder's list resolve again on the next IdList.
    m_cached = false;
}

void TVtShellLocator::changed()
{
    if (OnChange)
        OnChange();
}

PCItemIDList TVtShellLocator::IdList()
{
    // Only special-folder mode resolves; in list mode the stored copy, possibly null, is returned.
    if (m_mode == lmSpecialFolder && !m_cached) {
        m_list = SpecialFolderLocation(m_specialFolder);
        m_cached = true;
    }
    return m_list;
}

void TVtShellLocator::SetIdList(PCItemIDList list)
{
    bool isChanged;
    // Leaving special-folder mode always counts as a change.
    if (m_mode == lmSpecialFolder)
        isChanged = true;
    else if (m_list)
        // A comparison that fails counts as a change unless the bytes are
        // the same: a folder the desktop cannot compare is still new.
        isChanged = CompareIdLists(m_list, list) != 0
                    && !(list && platform::idListBytesEqual(m_list, list));
    else
        isChanged = list && shell::IDListCount(list) > 0;
    // A list holding only its terminator is stored as null. The copy is made before dropList, so
    // passing this locator's own list in still works.
    PItemIDList copy = IdListSize(list) > platform::kIdListTerminatorSize ? shell::IDListClone(list) : nullptr;
    dropList();
    m_list = copy;
    m_mode = lmIdList;
    m_specialFolder = kNoSpecialFolder;
    if (isChanged)
        changed();
}

void TVtShellLocator::SetSpecialFolder(int number)
{
    // Setting the same number again fires no OnChange, but the cached list is still dropped.
    const bool isChanged = m_mode != lmSpecialFolder || m_specialFolder != number;
    dropList();
    m_mode = lmSpecialFolder;
    m_specialFolder = number;
    if (isChanged)
        changed();
}

QString TVtShellLocator::Path()
{
    PCItemIDList list = IdList();
    return list ? IdListToPath(list) : QString();
}

void TVtShellLocator::SetPath(const QString& path)
{
    PItemIDList list = nullptr;
    // A path that cannot be parsed calls Clear instead.
    if (PathToIdList(path, list) != 0) {
        Clear();
        return;
    }
    // The parsed list is freed on return; SetIdList keeps its own copy.
    platform::IdListPtr parsed(list);
    SetIdList(parsed.get());
}

bool TVtShellLocator::Equals(const TVtShellLocator& other) const
{
    if (&other == this)
        return true;
    // Locators in different modes are never equal, even when both name the same folder.
    if (m_mode != other.m_mode)
        return false;
    if (m_mode == lmSpecialFolder)
        return m_specialFolder == other.m_specialFolder;
    return CompareIdLists(m_list, other.m_list) == 0;
}

void TVtShellLocator::Assign(const TVtShellLocator* source)
{
    if (!source) {
        // OnChange fires only if a list was held in list mode; clearing a special folder does not
        // fire it.
        const bool held = m_list && m_mode == lmIdList;
        dropList();
        m_mode = lmIdList;
        m_specialFolder = kNoSpecialFolder;
        if (held)
            changed();
        return;
    }
    if (Equals(*source))
        return;
    dropList();
    m_mode = source->m_mode;
    m_specialFolder = source->m_specialFolder;
    // A special folder copies only its number; its list resolves again on demand.
    if (m_mode == lmIdList && source->m_list)
        m_list = shell::IDListClone(source->m_list);
    changed();
}

QByteArray TVtShellLocator::WritePidl() const
{
    QByteArray data;
    if (m_mode == lmSpecialFolder) {
        // Only the low eight bits of the number are written: 300 is stored as 44.
        data.append(char(1));
        data.append(char(quint8(m_specialFolder)));
        return data;
    }
    // A size of 0 is written with no list bytes; ReadPidl reads that zero count back as the
    // desktop special folder.
    const std::size_t size = IdListSize(m_list);
    data.append(char(0));
    char count[4];
    // The list starts at offset 5, after the flag and the count: a 20-byte list gives 25 bytes in
    // all.
    qToLittleEndian<qint32>(qint32(size), count);
    data.append(count, 4);
    if (size)
        data.append(reinterpret_cast<const char*>(m_list), qsizetype(size));
    return data;
}

namespace {

[[noreturn]] void refuse(const QString& why)
{
    throw framework::Exception(QStringLiteral("The folder locator's \"Pidl\" value is damaged: ") + why);
}

// The list's own walk must end with its terminator exactly at the end of
// the bytes given, without any item reaching past them.
void checkListBytes(const char* bytes, qint32 count)
{
    qint32 offset = 0;
    for (;;) {
        // Fewer than two bytes left cannot hold an item size, so the walk has run out without a
        // terminator.
        if (count - offset < 2)
            refuse(QStringLiteral("the identifier list has no terminator"));
        const quint16 itemSize = qFromLittleEndian<quint16>(bytes + offset);
        // A zero size is the terminator and must fill the last two bytes exactly.
        if (itemSize == 0) {
            if (offset + 2 != count)
                refuse(QStringLiteral("bytes follow the identifier list's terminator"));
            return;
        }
        // A size below 2 would not move past its own size field and the walk would never end; a
        // size above the bytes left reaches past the end.
        if (itemSize < 2 || itemSize > count - offset)
            refuse(QStringLiteral("an item of the identifier list reaches past its end"));
        offset += itemSize;
    }
}

}  // namespace

void TVtShellLocator::ReadPidl(const QByteArray& data)
{
    if (data.isEmpty())
        refuse(QStringLiteral("it is empty"));
    // Any nonzero flag byte means a special folder, not only 1.
    if (data.at(0) != 0) {
        if (data.size() != 2)
            refuse(QStringLiteral("a special folder takes exactly one number byte"));
        SetSpecialFolder(quint8(data.at(1)));
        return;
    }
    if (data.size() < 5)
        refuse(QStringLiteral("the byte count is missing"));
    // Example: 00 0C 00 00 00 followed by 12 list bytes gives count 12 and 17 bytes in all.
    const qint32 count = qFromLittleEndian<qint32>(data.constData() + 1);
    if (count == 0) {
        if (data.size() != 5)
            refuse(QStringLiteral("bytes follow a zero byte count"));
        SetSpecialFolder(kDesktopFolderNumber);
        return;
    }
    if (count < 0)
        refuse(QStringLiteral("the byte count %1 is negative").arg(count));
    if (count > data.size() - 5)
        refuse(QStringLiteral("the byte count %1 exceeds the %2 bytes present").arg(count).arg(data.size() - 5));
    if (count < qint32(platform::kIdListTerminatorSize))
        refuse(QStringLiteral("the byte count %1 is too short for an identifier list").arg(count));
    // With the check above, the count must equal the bytes present exactly.
    if (count != data.size() - 5)
        refuse(QStringLiteral("bytes follow the identifier list"));
    // Item sizes are checked before any memory is allocated.
    checkListBytes(data.constData() + 5, count);
    PItemIDList list = platform::idListAlloc(std::size_t(count));
    if (!list)
        refuse(QStringLiteral("no memory for %1 bytes").arg(count));
    std::memcpy(list, data.constData() + 5, std::size_t(count));
    // The allocation is freed on return or on a throw; SetIdList keeps its own copy.
    platform::IdListPtr owned(list);
    SetIdList(owned.get());
}

}  // namespace dialog
