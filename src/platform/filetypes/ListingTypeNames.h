#pragma once

#include <QString>

// The Type column of file listings, fast. The MIME database types a name by
// its glob patterns; almost all of them are "*.ext", which only look at the
// text from the name's first dot on. For a name that none of the other
// patterns (literal names such as "Makefile", prefixes such as "README*",
// "*~", and the like) could match, that text decides the type, so one answer
// per suffix serves a whole folder. Every other name is typed in full by
// FileTypes, as are all names when the patterns cannot be read.
namespace platform {

// The type name FileTypes::ofName gives the file name `name` (raw bytes as
// the kernel gave them). Safe on any thread.
QString listingTypeName(const char* name, int size);

}  // namespace platform
