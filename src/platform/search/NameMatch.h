#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The words a user typed to find documents, and whether a name holds them.
// Every word must be found (in any order). A plain word is found anywhere
// in the name ("cran" finds "Crane report.pdf"); a word with '*' or '?' is
// a mask (docs/platform.md, "Search"): anchored where it starts or ends
// with '*' ("*.pdf" wants the name to end in .pdf), otherwise found
// anywhere ("cr?ne"). Case and accents never count (foldForMatch): only a
// filter, never a decision of which object is meant. Any thread.
namespace platform {

class SearchWords {
public:
    explicit SearchWords(const QString& typed);

    bool isEmpty() const { return m_plain.isEmpty() && m_masks.isEmpty(); }
    bool matchesName(QStringView name) const;
    // The same answer for a name as the kernel's bytes; a name in plain
    // ASCII is matched without being decoded when every word is ASCII too,
    // which is most of a large tree.
    bool matchesRawName(const char* name, qsizetype size) const;
    // The plain words, folded, for the readers of contents; masks are
    // matched against names only.
    const QStringList& foldedWords() const { return m_plain; }
    bool hasMasks() const { return !m_masks.isEmpty(); }

private:
    QStringList m_plain;  // folded
    QStringList m_masks;  // folded, made ready for matchSpec
    std::vector<QByteArray> m_asciiPlain;  // the plain words, when all are ASCII and no mask is given
    bool m_ascii = false;
};

}  // namespace platform
