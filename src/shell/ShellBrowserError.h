#pragma once

#include "framework/Exceptions.h"

namespace shell {

// Failures of the shell engine and its browser.
class EShellBrowserError : public framework::Exception {
    using framework::Exception::Exception;
};

}  // namespace shell
