#include "platform/documents/WordMatcher_p.h"

#include "platform/documents/DocumentText.h"
#include "platform/text/TextServices.h"

#include <algorithm>

namespace platform {

namespace {

// Folding keeps a map from each folded character to the one it came from,
// so long parts are folded a chunk at a time.
constexpr qsizetype kChunkChars = qsizetype(256) << 10;

bool isBlank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// The foldings of the Latin letters Western documents are full of (up to
// Latin Extended-B), made once: folding one character costs a
// normalisation and two allocations, more than the rest of the matching.
constexpr char16_t kTableEnd = 0x0250;

const QString& foldedLatin(char16_t c)
{
    static const std::vector<QString> table = [] {
        std::vector<QString> folded(kTableEnd);
        for (char16_t u = 0; u < kTableEnd; ++u) {
            const QChar ch(u);
            folded[u] = foldForMatch(QStringView(&ch, 1));
        }
        return folded;
    }();
    return table[c];
}

}  // namespace

WordMatcher::WordMatcher(const QStringList& words, const std::atomic_bool* cancel) : m_cancel(cancel)
{
    for (const QString& word : words) {
        const QString folded = foldForMatch(word).simplified();
        if (folded.isEmpty())
            continue;
        m_words.push_back({folded, false});
        // Folding can shorten text ("ﬁ" is one character, its folding two;
        // a letter and its mark become one), so chunks overlap by more than
        // the longest word takes in the original.
        m_overlap = std::max(m_overlap, 4 * folded.size() + 8);
    }
    // Chunks must move on: a word longer than this (pasted, not typed) is
    // only found inside one chunk.
    m_overlap = std::min(m_overlap, kChunkChars / 4);
    m_missing = qsizetype(m_words.size());
}

bool WordMatcher::feed(QStringView text, int page)
{
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size && !allFound()) {
        if (isCancelled(m_cancel))
            return false;
        qsizetype end = std::min(size, start + kChunkChars);
        if (end < size) {
            // Cut at a blank, so that no word is split by the cut.
            qsizetype blank = end;
            while (blank > start + kChunkChars / 2 && !isBlank(text[blank]))
                --blank;
            if (blank > start + kChunkChars / 2)
                end = blank;
        }
        feedChunk(text, start, end, page);
        if (end >= size)
            break;
        start = std::max(start + 1, end - m_overlap);
    }
    return allFound();
}

bool WordMatcher::feedChunk(QStringView text, qsizetype from, qsizetype to, int page)
{
    QString folded;
    std::vector<qsizetype> origin;
    folded.reserve(to - from);
    origin.reserve(size_t(to - from));
    bool lastBlank = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (isBlank(c)) {
            if (!lastBlank) {
                folded += u' ';
                origin.push_back(i);
            }
            lastBlank = true;
            continue;
        }
        lastBlank = false;
        if (c.unicode() < 0x80) {
            folded += c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() + 32) : c;
            origin.push_back(i);
            continue;
        }
        if (c.unicode() < kTableEnd) {
            for (QChar f : foldedLatin(c.unicode())) {
                folded += f;
                origin.push_back(i);
            }
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < to && text[i + 1].isLowSurrogate() ? 2 : 1;
        for (QChar f : foldForMatch(text.mid(i, length))) {
            folded += f;
            origin.push_back(i);
        }
        i += length - 1;
    }
    for (size_t w = 0; w < m_words.size(); ++w) {
        Word& word = m_words[w];
        if (word.seen)
            continue;
        const qsizetype at = folded.indexOf(word.folded);
        if (at < 0)
            continue;
        word.seen = true;
        --m_missing;
        if (w == 0) {
            const qsizetype last = origin[size_t(at + word.folded.size() - 1)];
            const qsizetype end = last + (text[last].isHighSurrogate() && last + 1 < text.size() ? 2 : 1);
            m_context = contextAround(text, origin[size_t(at)], end);
            m_page = page;
        }
    }
    return allFound();
}

QString WordMatcher::contextAround(QStringView text, qsizetype start, qsizetype end)
{
    const qsizetype from = std::max<qsizetype>(0, start - 2 * kContextChars);
    const qsizetype to = std::min(text.size(), end + 2 * kContextChars);
    QString line;
    qsizetype matchAt = 0;
    qsizetype matchEnd = 0;
    bool lastBlank = true;  // leading blanks are dropped
    for (qsizetype i = from; i < to; ++i) {
        if (i == start)
            matchAt = line.size();
        if (isBlank(text[i])) {
            if (!lastBlank)
                line += u' ';
            lastBlank = true;
        } else {
            line += text[i];
            lastBlank = false;
        }
        if (i + 1 == end)
            matchEnd = line.size();
    }
    while (line.endsWith(u' '))
        line.chop(1);
    auto moreBefore = [&] {
        for (qsizetype i = from - 1; i >= 0; --i)
            if (!isBlank(text[i]))
                return true;
        return false;
    };
    auto moreAfter = [&] {
        for (qsizetype i = to; i < text.size(); ++i)
            if (!isBlank(text[i]))
                return true;
        return false;
    };
    // The match a third of the way in, the cuts at blanks where one is near;
    // near the end of the text the line starts earlier, so it stays full.
    qsizetype begin = std::max<qsizetype>(0, std::min(matchAt - kContextChars / 3, line.size() - kContextChars));
    if (begin > 0) {
        const qsizetype blank = line.indexOf(u' ', begin);
        if (blank >= 0 && blank < matchAt)
            begin = blank + 1;
    }
    qsizetype stop = std::min(line.size(), begin + kContextChars);
    if (stop < line.size()) {
        const qsizetype blank = line.lastIndexOf(u' ', stop);
        if (blank > std::max(matchEnd, begin + kContextChars / 2))
            stop = blank;
    }
    QString context = line.mid(begin, stop - begin);
    if (begin > 0 || moreBefore())
        context.prepend(u'…');
    if (stop < line.size() || moreAfter())
        context.append(u'…');
    return context;
}

}  // namespace platform
