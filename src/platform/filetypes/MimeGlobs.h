#pragma once

#include <QByteArray>
#include <QList>

namespace platform {

// The name patterns of the shared-mime-info globs2 files (one
// "weight:type:pattern[:flags]" a line), as bytes, in file order. Read once
// per process on first use; empty when no such file exists.
const QList<QByteArray>& mimeGlobPatterns();

// The patterns of the text of one globs2 file: comment lines and lines with
// fewer than three fields are skipped.
QList<QByteArray> parseGlobPatterns(const QByteArray& text);

}  // namespace platform
