#include "platform/filetypes/ListingTypeNames.h"

#include "platform/filetypes/FileTypes.h"
#include "platform/filetypes/MimeGlobs.h"
#include "platform/posix/FileNameCodec.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

namespace {

// What the patterns other than "*.ext" need a name to look like before they
// can match it; a name that looks like none of it is typed by its suffix.
class NamePatterns {
public:
    static const NamePatterns& instance()
    {
        static const NamePatterns patterns;
        return patterns;
    }

    bool usable() const { return m_usable; }

    // Whether a pattern could match the name for reasons outside the text
    // from its first dot (`name`: ASCII). Most names are ruled out by their
    // length and first letter before they are put in lower case.
    bool mayMatchName(std::string_view name) const
    {
        const bool literalOfThisLength =
            name.size() < 64 ? ((m_literalLengths >> name.size()) & 1) != 0 : m_longLiterals;
        const bool prefixMayStart = m_prefixStarts[std::uint8_t(asciiLower(name[0]))];
        if (!literalOfThisLength && !prefixMayStart && m_nameRuns.isEmpty())
            return false;
        char buffer[256];
        for (std::size_t i = 0; i < name.size(); ++i)
            buffer[i] = asciiLower(name[i]);
        const std::string_view lower(buffer, name.size());
        if (literalOfThisLength) {
            for (const QByteArray& literal : m_literals)
                if (lower == view(literal))
                    return true;
        }
        for (const QByteArray& prefix : m_prefixes)
            if (lower.substr(0, std::size_t(prefix.size())) == view(prefix))
                return true;
        for (const QByteArray& run : m_nameRuns)
            if (lower.find(view(run)) != std::string_view::npos)
                return true;
        return false;
    }

    // The same for what the text from the first dot alone decides (`key`:
    // that text in ASCII lower case).
    bool mayMatchKey(std::string_view key) const
    {
        if (qsizetype(key.size()) < m_endLength)
            return true;
        for (const QByteArray& run : m_keyRuns)
            if (key.find(view(run)) != std::string_view::npos)
                return true;
        return false;
    }

private:
    NamePatterns()
    {
        // The same patterns the MIME database reads.
        for (const QByteArray& pattern : mimeGlobPatterns()) {
            if (!pattern.isEmpty()) {
                m_usable = true;
                classify(pattern.toLower());
            }
        }
        if (m_blocked)
            m_usable = false;
        for (const QByteArray& prefix : std::as_const(m_prefixes))
            m_prefixStarts[prefix.isEmpty() ? 0 : std::uint8_t(prefix[0])] = true;
        if (m_prefixes.contains(QByteArray()))
            m_prefixStarts.fill(true);
        for (const QByteArray& literal : std::as_const(m_literals)) {
            if (literal.size() < 64)
                m_literalLengths |= quint64(1) << literal.size();
            else
                m_longLiterals = true;
        }
    }

    static char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

    static std::string_view view(const QByteArray& bytes)
    {
        return std::string_view(bytes.constData(), std::size_t(bytes.size()));
    }

    // Length of the text a pattern without '*' matches ('?' and a class
    // stand for one character); -1 when it has a '*'.
    static qsizetype fixedLength(const QByteArray& pattern)
    {
        qsizetype length = 0;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const char c = pattern[i];
            if (c == '*')
                return -1;
            if (c == '[') {
                const qsizetype close = pattern.indexOf(']', i + 2);
                if (close < 0)
                    return -1;
                i = close;
            }
            ++length;
        }
        return length;
    }

    static QByteArray longestLiteral(const QByteArray& pattern)
    {
        QByteArray best, run;
        bool inClass = false;
        for (const char c : pattern) {
            if (inClass) {
                inClass = c != ']';
                continue;
            }
            if (c == '*' || c == '?' || c == '[') {
                if (run.size() > best.size())
                    best = run;
                run.clear();
                inClass = c == '[';
                continue;
            }
            run += c;
        }
        return run.size() > best.size() ? run : best;
    }

    void classify(const QByteArray& pattern)
    {
        const bool wild = pattern.contains('?') || pattern.contains('[');
        if (pattern.startsWith('*')) {
            const qsizetype tail = fixedLength(pattern.mid(1));
            // "*.ext", "*.[1-9]": the matched text starts at a dot of the
            // name, so it lies inside the text from the first dot.
            if (tail > 0 && pattern.size() > 1 && pattern[1] == '.')
                return;
            // "*~", "*,v": the last few characters, inside the text from
            // the first dot when that is at least as long.
            if (tail > 0) {
                m_endLength = std::max(m_endLength, tail);
                return;
            }
        }
        if (!wild && !pattern.contains('*')) {
            m_literals.append(pattern);
            return;
        }
        if (!wild && pattern.count('*') == 1 && pattern.endsWith('*')) {
            m_prefixes.append(pattern.left(pattern.size() - 1));
            return;
        }
        // Anything else can only match a name that holds its longest plain
        // run; a pattern without one could match any name.
        // A run that starts with a dot can only occur from a dot of the
        // name on, inside the text from its first dot.
        const QByteArray run = longestLiteral(pattern);
        if (run.isEmpty())
            m_blocked = true;
        else if (run.startsWith('.'))
            m_keyRuns.append(run);
        else
            m_nameRuns.append(run);
    }

    bool m_usable = false;
    bool m_blocked = false;
    qsizetype m_endLength = 0;
    QList<QByteArray> m_literals;
    quint64 m_literalLengths = 0;  // bit n: a literal of n characters
    bool m_longLiterals = false;
    QList<QByteArray> m_prefixes;
    std::array<bool, 256> m_prefixStarts{};  // first letters of the prefixes
    QList<QByteArray> m_nameRuns;
    QList<QByteArray> m_keyRuns;
};

// A listing asks once per row: Qt's seeded byte-array hash costs more than
// the rest of the lookup, and suffixes are a few bytes.
struct SuffixHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : text)
            hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
        return std::size_t(hash);
    }
};

QString fullTypeName(const char* name, int size)
{
    return FileTypes::ofName(decodeFileName(name, size)).typeName;
}

}  // namespace

QString listingTypeName(const char* name, int size)
{
    constexpr int kMaxName = 256;
    // Hidden names are matched differently by the MIME database: typed in full.
    if (size <= 0 || size > kMaxName || name[0] == '.')
        return fullTypeName(name, size);
    // So are names with other than ASCII bytes, which could meet a pattern
    // through Unicode case folding.
    unsigned char bits = 0;
    for (int i = 0; i < size; ++i)
        bits |= static_cast<unsigned char>(name[i]);
    if (bits & 0x80)
        return fullTypeName(name, size);
    const char* dot = static_cast<const char*>(std::memchr(name, '.', std::size_t(size)));
    const NamePatterns& patterns = NamePatterns::instance();
    const int keySize = dot ? int(name + size - dot) : 0;
    if (!patterns.usable() || patterns.mayMatchName(std::string_view(name, std::size_t(size))))
        return fullTypeName(name, size);

    // One answer per suffix, exactly as written ("x.C" and "x.c" may differ).
    struct Answer {
        QString text;
        bool typedInFull = false;  // a pattern may match: no shared answer
    };
    constexpr std::size_t kRemembered = 4096;
    thread_local std::unordered_map<std::string, Answer, SuffixHash, std::equal_to<>> bySuffix;
    const std::string_view key(name + (size - keySize), std::size_t(keySize));
    auto found = bySuffix.find(key);
    if (found == bySuffix.end()) {
        Answer answer;
        std::string lowerKey(key);
        for (char& c : lowerKey)
            c = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
        answer.typedInFull = patterns.mayMatchKey(lowerKey);
        if (!answer.typedInFull)
            answer.text = fullTypeName(name, size);
        if (bySuffix.size() >= kRemembered)
            bySuffix.clear();
        found = bySuffix.emplace(std::string(key), std::move(answer)).first;
    }
    return found->second.typedInFull ? fullTypeName(name, size) : found->second.text;
}

}  // namespace platform
