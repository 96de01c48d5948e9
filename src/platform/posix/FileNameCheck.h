#pragma once

#include <QString>

namespace platform {

// Why `name` cannot name an object inside a folder, as a sentence for the
// user ("" when it can): empty, "." or "..", a '/' or a NUL byte, or longer
// than the kernel's NAME_MAX (255 bytes, counted as the bytes written to
// the disk). Anything else is a legal Linux name, '*', '?', '\\' and
// newlines included.
QString fileNameProblem(const QString& name);

}  // namespace platform
