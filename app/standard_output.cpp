/*
 * Sends writes to the process's standard output; once a failure's text is kept in failure_, later
 * writes return -1 without trying again.
 */
#include "standard_output.h"

#include "model/system_io.h"

#include <unistd.h>

namespace salary::app {

StandardOutput::StandardOutput() { open(QIODevice::WriteOnly); }

qint64 StandardOutput::writeData(const char* data, qint64 size) {
    if (!failure_.isEmpty())
        return -1;
    if (model::writeAll(STDOUT_FILENO, QByteArrayView(data, size)))
        return size;
    failure_ = model::systemText();
    return -1;
}

}  // namespace salary::app
