#include "system_io.h"

#include <cstring>

#include <unistd.h>

namespace salary::model {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool writeAll(int fd, QByteArrayView bytes) {
    const char* at = bytes.data();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {  // no progress and no reason: take it as a full disk
            errno = ENOSPC;
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace salary::model
