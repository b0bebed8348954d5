#pragma once

#include "import_plan.h"

#include <QDataStream>
#include <QTemporaryFile>

#include <optional>

namespace salary::exchange {

// The refusals of an import, kept in a temporary file until they are shown, so that
// a file of refused rows takes no memory; read back in the order they were added.
class RefusalLog {
public:
    bool open(QString* error);
    bool add(const Refusal& refusal, QString* error);
    bool rewind(QString* error);
    // The next refusal read back, without taking it; nullopt at the end.
    const std::optional<Refusal>& peek();
    void take() { next_.reset(); }

private:
    QTemporaryFile file_;
    QDataStream stream_;
    std::optional<Refusal> next_;
};

}  // namespace salary::exchange
