#include "store.h"

#include "change_log.h"
#include "employee_pages.h"
#include "engines.h"
#include "sql_names.h"
#include "staged_results.h"
#include "write_results.h"

#include <QStringList>

namespace salary::model {
namespace {

// Big enough that the two reads of a page cost little per employee, small enough
// that a page stays small in memory.
constexpr int kPageSize = 500;

// Rounds of reading again the employees whose inputs changed under the batch.
constexpr int kAttempts = 5;

bool stage(StagedResults& staged, const EmployeeRows& employee, const Store::ComputeResults& compute,
           const ResultsBasis& basis, QString* error) {
    // Only a batch with basis.unchanged reads an employee as current.
    if (employee.resultsCurrent) {
        basis.unchanged(employee);
        return true;
    }
    return staged.add(employee, compute(employee), error);
}

std::optional<QString> unknownField(TableId table, const QStringList& names) {
    for (const QString& n : names)
        if (!fieldIndex(model::table(table), n))
            return QStringLiteral("%1 has no field %2.").arg(QLatin1String(model::table(table).name), n);
    return std::nullopt;
}

std::optional<QString> unknownField(const BatchFields& f) {
    for (const auto& [table, names] : {std::pair{TableId::Salary, &f.salary}, std::pair{TableId::Salpers, &f.salpers},
                                       std::pair{TableId::Salhist, &f.salhist}, std::pair{TableId::Salary, &f.salaryResults},
                                       std::pair{TableId::Salhist, &f.salhistResults}})
        if (auto why = unknownField(table, *names))
            return why;
    for (const QString& n : f.salaryResults)
        if (n.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("A batch does not write NAME.");
    // What users enter is changed by saves and imports, which log each value.
    for (const auto& [names, results] : {std::pair{&f.salaryResults, nameList(kSalaryResultColumns)},
                                         std::pair{&f.salhistResults, nameList(kHistoryResultColumns)}})
        for (const QString& n : *names)
            if (!results.contains(n))
                return QStringLiteral("A batch writes computed results only; %1 is entered.").arg(n);
    return std::nullopt;
}

}  // namespace

// Read and computed first, with no write lock held, and kept in the connection's
// staging tables a page at a time, so that memory does not grow with the store. Then
// written in one write transaction, with one statement per table, each employee only
// where its version is still the one computed from; the others are read again, in
// the transaction, and computed anew. A result equal to the stored one is not
// written, and the change log gets one summary entry for the whole batch. With a
// basis, an employee whose stored results are current is handed back, not computed.
WriteResult Store::applyResults(const BatchFields& fields, const ComputeResults& compute, const QString& what,
                                const Withdrawn& withdrawn, const ResultsBasis& basis) {
    if (auto why = unknownField(fields))
        return refusedWrite(*why);
    if (const QString why = whyNoChanges(); !why.isEmpty())
        return refusedWrite(why);
    QSqlDatabase db = database();
    QString error;
    StagedResults staged(db, engine(), fields, basis.key);
    if (!staged.create(&error))
        return failedWrite(error);
    EmployeePages pages(*this, fields, kPageSize, basis.unchanged ? basis.key : QString());
    std::vector<EmployeeRows> page;
    for (;;) {
        if (!pages.next(&page, &error))
            return failedWrite(error);
        if (page.empty())
            break;
        for (const EmployeeRows& employee : page)
            if (!stage(staged, employee, compute, basis, &error))
                return failedWrite(error);
        if (!staged.send(false, &error))
            return failedWrite(error);
    }

    // Where the engine's own function stores the results, that function is the bulk write.
    const bool byEngine = engine().storesStagedRows();
    ChangeContext context = changeContext(!byEngine);
    context.entered = false;  // computed results only
    LoggedWrite tx(db, engine(), context);
    if (!tx.begin(&error))
        return failedWrite(error);
    for (int attempt = 0;; ++attempt) {
        QStringList stale, noLongerCurrent;
        if (!staged.lockThoseToStore(&error) || !staged.staleNames(&stale, &error) ||
            !staged.currentSinceChanged(&noLongerCurrent, &error))
            return failedWrite(error);
        stale += noLongerCurrent;
        if (stale.isEmpty())
            break;
        if (attempt == kAttempts)
            return failedWrite(
                QStringLiteral("The record of %1 kept changing while the results were computed.").arg(stale.front()));
        if (!staged.remove(stale, &error))
            return failedWrite(error);
        for (const QString& name : stale) {
            if (withdrawn)
                withdrawn(name);
            std::optional<EmployeeRows> again;
            if (!pages.named(name, &again, &error))
                return failedWrite(error);
            // Deleted meanwhile: nothing to store.
            if (again && !stage(staged, *again, compute, basis, &error))
                return failedWrite(error);
        }
        if (!staged.send(true, &error))
            return failedWrite(error);
    }
    if (byEngine) {
        if (!staged.storeByEngine(what, &error) || !tx.commit(&error))
            return failedWrite(error);
        return {};
    }
    qint64 changed = 0;
    if (!staged.store(&changed, &error))
        return failedWrite(error);
    const QString counts = rowCounts(0, changed, 0);
    if (!tx.summary(what.isEmpty() ? counts : what + QStringLiteral("; ") + counts, &error) || !tx.commit(&error))
        return failedWrite(error);
    return {};
}

}  // namespace salary::model
