#pragma once

#include "calc/employee_calc.h"

#include <QDataStream>
#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <map>
#include <optional>

namespace salary::app {

// A batch's results, kept in a temporary file until the batch has stored them, so that
// memory does not grow with the store. An employee withdrawn (its inputs changed under
// the batch, or it was deleted) and computed again is given back with what was
// computed last, in the place it first had; one withdrawn and not computed again is
// left out.
class KeptResults {
public:
    bool open(QString* error);
    void computed(const calc::EmployeeCalc& e);
    void withdraw(const QString& name);
    // In the order first computed; false when the file cannot be read back.
    bool replay(const std::function<void(const calc::EmployeeCalc&)>& report);

private:
    QTemporaryFile file_;
    QDataStream out_;
    // Few: only the employees changed under the batch.
    std::map<QString, std::optional<calc::EmployeeCalc>> revised_;
};

}  // namespace salary::app
