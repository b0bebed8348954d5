#pragma once

#include <QByteArrayView>
#include <QString>

#include <cerrno>

namespace salary::model {

// The system's own words for an error number.
QString systemText(int error = errno);

// Writes every byte to fd, going on after a short write; false, with errno set, when
// the system refuses the rest.
bool writeAll(int fd, QByteArrayView bytes);

}  // namespace salary::model
