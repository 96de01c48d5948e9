#pragma once

#include <QByteArray>

#include <functional>

namespace platform {

// Makes a new object under the first free name of "base", "base (2)",
// "base (3)", ...: `make` tries one name and answers 0 or an errno value;
// EEXIST moves on to the next name. 0 and the name used in `made`, or the
// error (ENAMETOOLONG once the name outgrows NAME_MAX).
int makeUnderFreeName(const QByteArray& base, const std::function<int(const QByteArray&)>& make, QByteArray& made);

}  // namespace platform
