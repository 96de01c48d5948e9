#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Whether a document's words hold what a search looks for, through the
// document readers (platform/documents: text, mail, PDF, office). Readers
// set with setDocumentReaders go first for the names they take (tests, and
// types the program adds). Any thread.
namespace platform {

struct ContentFind {
    enum class Outcome { NotFound, Found, Unreadable, NoReader };
    Outcome outcome = Outcome::NotFound;
    // A line around the first match ("p. 3: …" for a paged document).
    QString context;
    int error = 0;  // why it could not be read
};

// `foldedWords` are SearchWords::foldedWords(): every one must be in the
// document. Stops early, NotFound, once `cancelled` is set.
using DocumentReader = std::function<ContentFind(const QByteArray& path, const QStringList& foldedWords,
                                                 const std::atomic<bool>& cancelled)>;
// Readers of types beyond plain text; `handles` says which files they take
// by name, without opening them. Set once at start-up, before any search.
void setDocumentReaders(std::function<bool(const QString& fileName)> handles, DocumentReader reader);

// Whether a reader exists for a file of that name.
bool hasContentReader(const QString& fileName);
ContentFind findInContents(const QByteArray& path, const QStringList& foldedWords,
                           const std::atomic<bool>& cancelled);

}  // namespace platform
