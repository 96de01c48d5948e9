#pragma once

// Making a new folder under a name nobody has: one mkdir a candidate name,
// so that a name another program makes meanwhile is never taken for ours,
// and the views of the parent folder hear of the new folder at once,
// whatever their watches see. Any thread; the announcement reaches the
// views on the user-interface thread.

#include <QString>
#include <QStringList>

namespace shell {

// Makes the folder under the first free name of "base", "base (2)",
// "base (3)", ... in `parent`. 0 with the name in `made`, or the errno.
int makeNewFolder(const QString& parent, const QString& base, QString& made);

// The same with the names to try given in order. On an error other than
// EEXIST `made` names the candidate that failed; EEXIST when every name
// was taken.
int makeNewFolder(const QString& parent, const QStringList& candidates, QString& made);

}  // namespace shell
