#pragma once

#include <QByteArray>

namespace platform {

// The whole content of an open file from its start, read again on every call:
// for kernel tables such as /proc/self/mounts that are polled through one
// descriptor. Empty when the descriptor cannot be rewound.
QByteArray readAllFromStart(int fd);

}  // namespace platform
