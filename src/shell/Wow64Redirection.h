#pragma once

// The bracket that switched file-system redirection off for 32-bit programs
// on 64-bit Windows. Linux has no such redirection: the token is always
// false and restoring does nothing, but callers keep the bracket so that the
// code reads as the rules are written.

namespace shell {
bool Wow64RedirectionOff();
bool Wow64RedirectionRestore(bool token);

}  // namespace shell
