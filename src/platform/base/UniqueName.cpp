#include "platform/base/UniqueName.h"

#include <cerrno>
#include <climits>

namespace platform {

namespace {

// Where to cut `text` at or before `at` without splitting a UTF-8 sequence:
// continuation bytes (10xxxxxx) are stepped back over, at most three of
// them (the longest sequence has four bytes). A name that is no UTF-8 is
// cut where the limit falls after those steps.
qsizetype characterBoundary(const QByteArray& text, qsizetype at)
{
    qsizetype cut = at;
    for (int step = 0; step < 3 && cut > 0 && cut < text.size() && (uchar(text.at(cut)) & 0xC0) == 0x80; ++step)
        --cut;
    if (cut > 0 && cut < text.size() && (uchar(text.at(cut)) & 0xC0) == 0x80)
        return at;
    return cut;
}

}  // namespace

QByteArray numberedName(const QByteArray& stem, const QByteArray& extension, int n)
{
    const QByteArray suffix = n > 1 ? " (" + QByteArray::number(n) + ")" : QByteArray();
    QByteArray head = stem, tail = extension;
    // An extension that leaves no room for a stem of its own is no
    // extension to keep: the whole name is shortened instead.
    if (tail.size() + suffix.size() >= NAME_MAX) {
        head += tail;
        tail.clear();
    }
    const qsizetype room = NAME_MAX - suffix.size() - tail.size();
    if (head.size() > room)
        head.truncate(characterBoundary(head, room));
    return head + suffix + tail;
}

int firstFreeName(const QByteArray& stem, const QByteArray& extension, int first,
                  const std::function<int(const QByteArray&)>& attempt, QByteArray& chosen)
{
    for (int n = first; n < first + kMaxFreeNameTries; ++n) {
        const QByteArray name = numberedName(stem, extension, n);
        const int error = attempt(name);
        if (error == 0) {
            chosen = name;
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int makeUnderFreeName(const QByteArray& base, const std::function<int(const QByteArray&)>& make, QByteArray& made)
{
    return firstFreeName(base, {}, 1, make, made);
}

}  // namespace platform
