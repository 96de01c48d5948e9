#include "platform/base/UniqueName.h"

#include <cerrno>
#include <climits>

namespace platform {

int makeUnderFreeName(const QByteArray& base, const std::function<int(const QByteArray&)>& make, QByteArray& made)
{
    for (int n = 1; n < 10000; ++n) {
        QByteArray name = base;
        if (n > 1)
            name += " (" + QByteArray::number(n) + ")";
        if (name.size() > NAME_MAX)
            return ENAMETOOLONG;
        const int error = make(name);
        if (error == 0) {
            made = name;
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

}  // namespace platform
