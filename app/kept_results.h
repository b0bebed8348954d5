#pragma once

#include "calc/employee_calc.h"

#include <QDataStream>
#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace salary::app {

// A batch's results, kept in a temporary file until the batch has stored them, so that
// memory does not grow with the store. An employee withdrawn (its inputs changed under
// the batch, or it was deleted) and computed again is given back with what was
// computed last, in the place it first had; one withdrawn and not computed again is
// left out. Of an employee whose stored results were current only the name is kept:
// its results are read from the store when they are given back, as are those of one
// withdrawn and found current when read again.
class KeptResults {
public:
    // The stored results of the current employees: opened for the first and the last
    // of them (false when they cannot be read), then asked for each in NAME order
    // (nullopt for one no longer stored).
    struct ReadStored {
        std::function<bool(const QString& first, const QString& last)> open;
        std::function<std::optional<calc::EmployeeCalc>(const QString& name)> find;
    };

    bool open(QString* error);
    void computed(const calc::EmployeeCalc& e);
    void current(const QString& name);
    void withdraw(const QString& name);
    // In the order first kept; false when the file or the store cannot be read back. A
    // current employee no longer in the store is left out.
    bool replay(const std::function<void(const calc::EmployeeCalc&)>& report, const ReadStored& stored);

private:
    QTemporaryFile file_;
    QDataStream out_;
    // Few: only the employees changed under the batch.
    std::map<QString, std::optional<calc::EmployeeCalc>> revised_;
    std::set<QString> storedAgain_;  // as few
    QByteArray firstCurrent_, lastCurrent_;  // UTF-8
};

}  // namespace salary::app
