#pragma once

#include "platform/fileops/FileOperationRunState_p.h"
#include "platform/posix/DirectoryReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

//
//  W A R N I N G: not part of the API; used inside src/platform/fileops only.
//
// The first step of a file operation: the request's sources as absolute
// byte paths (masks expanded), and for copies and moves each source read
// into a tree with its facts, counted into the progress totals. Runs on
// the operation's thread; a large folder's entries are stated by the run's
// helper threads too.
namespace platform::fileops {

class FileScanner {
public:
    explicit FileScanner(RunState& run) : m_run(run) {}

    // The sources of the request, in order; a mask ("*", "?" in the last
    // component, unless the names are literal) becomes the matching
    // entries, sorted. A relative path is reported and left out.
    QList<QByteArray> expandSources();

    // Reads a source and everything below it into `node`; counts items and
    // bytes. False (errno set) when the source itself cannot be read; a
    // folder below it that cannot be listed keeps its errno in listError.
    bool scan(QByteArray path, Node& node);

private:
    void expandMask(const QByteArray& dir, const QString& mask, QList<QByteArray>& out);
    void count(const Node& node);
    void listFolder(DirectoryReader dir, Node& node, int depth);

    RunState& m_run;
};

}  // namespace platform::fileops
