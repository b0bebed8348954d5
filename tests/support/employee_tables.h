#pragma once

#include "host/table_layout.h"

namespace salary::testing {

// The tables of an employee as the salary forms lay them out for the host.
inline host::TableLayout employeeTables() {
    return {.master = model::TableId::Salary,
            .detail = model::TableId::Salpers,
            .history = model::TableId::Salhist,
            .linkField = QStringLiteral("NAME"),
            .masterFrame = QStringLiteral("SALARY"),
            .historyFrame = QStringLiteral("SALHIST"),
            .masterNoun = QStringLiteral("employee"),
            .detailNoun = QStringLiteral("personal data"),
            .historyNoun = QStringLiteral("salary-history row"),
            .historyTitle = QStringLiteral("Salary history"),
            .historyInLog = QStringLiteral("history"),
            .historyMarks = {{QStringLiteral("PerDay"), QStringLiteral(" with PerDay %1")},
                             {QStringLiteral("Award_Amount"), QStringLiteral(" with the award of %1")}},
            .records = &model::employeeRecords};
}

}  // namespace salary::testing
