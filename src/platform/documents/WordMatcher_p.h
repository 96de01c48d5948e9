#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace platform {

// Finds a set of folded words in text handed over part by part, and keeps
// the line around the first occurrence of the first word.
class WordMatcher {
public:
    // `cancel` (may be null) is checked between chunks of a long part.
    WordMatcher(const QStringList& words, const std::atomic_bool* cancel);

    bool isEmpty() const { return m_words.empty(); }
    // Looks for the missing words in one part; true once every word has
    // been seen in it or an earlier part.
    bool feed(QStringView text, int page);
    bool allFound() const { return m_missing == 0; }
    QString context() const { return m_context; }
    int page() const { return m_page; }

    // The line shown around text[start, end) of `text`: about
    // kContextChars characters, blanks collapsed, "…" at a cut.
    static QString contextAround(QStringView text, qsizetype start, qsizetype end);
    static constexpr qsizetype kContextChars = 80;

private:
    bool feedChunk(QStringView text, qsizetype from, qsizetype to, int page);

    struct Word {
        QString folded;
        bool seen = false;
    };
    std::vector<Word> m_words;
    qsizetype m_missing = 0;
    qsizetype m_overlap = 0;
    const std::atomic_bool* m_cancel = nullptr;
    QString m_context;
    int m_page = 0;
};

}  // namespace platform
