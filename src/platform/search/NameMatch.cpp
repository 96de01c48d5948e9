/*
 * Parses the typed text into folded plain words and wildcard masks, and tests names against all of
 * them. matchesRawName takes a byte-level shortcut when every word is plain ASCII and the name is
 * ASCII too. Every other case decodes the name and goes through matchesName, which folds it and
 * needs each plain word as a substring and each mask to match.
 */
#include "platform/search/NameMatch.h"

#include "platform/posix/FileNameCodec.h"
#include "platform/text/TextServices.h"

namespace platform {

SearchWords::SearchWords(const QString& typed)
{
    // Only spaces split words; other whitespace at a word's ends is removed by trimmed().
    const QStringList words = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QString folded = foldForMatch(word.trimmed());
        if (folded.isEmpty())
            continue;
        if (!folded.contains(QLatin1Char('*')) && !folded.contains(QLatin1Char('?'))) {
            m_plain.append(folded);
            continue;
        }
        // ';' separates masks for matchSpec: inside one typed word it is
        // an ordinary character, which only a mask-free word could mean.
        QString mask = folded;
        mask.replace(QLatin1Char(';'), QLatin1Char('?'));
        // A mask with no star at either end is wrapped in stars so it can match anywhere: "cr?ne"
        // becomes "*cr?ne*", while "*.pdf" stays anchored at the end.
        if (!mask.startsWith(QLatin1Char('*')) && !mask.endsWith(QLatin1Char('*')))
            mask = QLatin1Char('*') + mask + QLatin1Char('*');
        m_masks.append(mask);
    }
    // Folding leaves ASCII lower case as it is: an ASCII name can be
    // compared byte by byte, case aside.
    m_ascii = m_masks.isEmpty() && !m_plain.isEmpty();
    for (const QString& word : m_plain) {
        bool ascii = true;
        for (QChar c : word)
            ascii = ascii && c.unicode() < 0x80;
        m_ascii = m_ascii && ascii;
        if (m_ascii)
            m_asciiPlain.push_back(word.toLatin1());
    }
}

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

bool containsAsciiFolded(const char* name, qsizetype size, const QByteArray& word)
{
    const qsizetype length = word.size();
    // The word is never empty here, because empty folded words are dropped before they reach
    // m_asciiPlain.
    const char first = word.at(0);
    for (qsizetype at = 0; at + length <= size; ++at) {
        if (lowerAscii(name[at]) != first)
            continue;
        qsizetype i = 1;
        while (i < length && lowerAscii(name[at + i]) == word.at(i))
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

}  // namespace

bool SearchWords::matchesRawName(const char* name, qsizetype size) const
{
    if (m_ascii) {
        bool ascii = true;
        // A single byte of 0x80 or above sends the name through decoding and folding.
        for (qsizetype i = 0; i < size && ascii; ++i)
            ascii = static_cast<unsigned char>(name[i]) < 0x80;
        if (ascii) {
            for (const QByteArray& word : m_asciiPlain)
                if (!containsAsciiFolded(name, size, word))
                    return false;
            return true;
        }
    }
    return matchesName(decodeFileName(name, size));
}

bool SearchWords::matchesName(QStringView name) const
{
    if (isEmpty())
        return false;
    const QString folded = foldForMatch(name);
    for (const QString& word : m_plain)
        if (!folded.contains(word))
            return false;
    for (const QString& mask : m_masks)
        if (!matchSpec(QStringView(folded), QStringView(mask)))
            return false;
    return true;
}

}  // namespace platform
