#pragma once

#include "host/table_layout.h"

namespace salary::testing {

// The tables of an employee as the salary forms lay them out for the host.
inline host::TableLayout employeeTables() {
    return {model::TableId::Salary, model::TableId::Salpers, model::TableId::Salhist, QStringLiteral("NAME"),
            QStringLiteral("Date_History"), QStringLiteral("SALARY"), QStringLiteral("SALHIST"),
            QStringLiteral("employee"), QStringLiteral("personal data"), QStringLiteral("salary-history row")};
}

}  // namespace salary::testing
