#pragma once

#include "model/store.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>

namespace salary::model::testing {

enum class Backend { Sqlite, Postgres };
bool backendConfigured(Backend backend);

// The core store tests run once per backend. PostgreSQL runs when SALARY_TEST_PG holds
// a postgresql:// URL of a throwaway database; each store gets a schema of its own
// there, dropped again after the test.
class StoreTestCase : public QObject {
    Q_OBJECT
public:
    explicit StoreTestCase(Backend backend);
    ~StoreTestCase() override;

protected:
    Backend backend() const { return backend_; }
    QString newLocation();  // empty store location, not yet opened
    std::unique_ptr<Store> freshStore();
    // A store as the first release wrote it, not yet opened: on SQLite a copy of its
    // demo store, on PostgreSQL a schema made by the statements kept beside it. Empty
    // when it cannot be made (with the reason in the log).
    QString firstReleaseLocation();
    // PostgreSQL: a login of that name on the server, and a location that connects as
    // it (with no password; the throwaway server trusts local logins). SQLite: nothing
    // to create, and the location as it is.
    void ensureDatabaseUser(const QString& name);
    QString locationAs(const QString& location, const QString& user) const;

private slots:
    void initTestCase();
    void cleanup();

private:
    void dropSchemas();

    Backend backend_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString adminConnection_;
    QStringList schemas_;
    // For the whole process: a PostgreSQL store's update role outlives its schema, so
    // no two stores of a process share a schema name.
    static inline int next_ = 0;
};

// Opens a location; null (with the reason in the log) when it cannot be opened.
std::unique_ptr<Store> openStore(const QString& location);

using Values = std::initializer_list<std::pair<const char*, QVariant>>;
Record row(TableId table, const QString& name, Values values = {});
RowChange inserted(const Record& after);
RowChange updated(const Record& before, const Record& after);
RowChange deleted(const Record& before);
// A field of a row that may be missing: blank when it is, so that a failing test
// reports a difference instead of crashing.
QVariant fieldOf(const std::optional<Record>& row, const char* field);
// Rows of a table as stored, read beside the store's own queries.
qint64 rowCount(const Store& store, TableId table);
// Rows written past the store's checks, as an older version of the program wrote
// names that differ only in letter case; false (with the reason in the log) when one
// is not written.
bool insertAsBefore(const Store& store, const std::vector<Record>& rows);

// The layout of the store at a location, read beside the store, as lines of text:
// each table's columns in order with type, nullness, default and collation, and
// every index, constraint, trigger, view, function and grant as the engine shows it.
// On PostgreSQL the store's schema reads as <store>, so that two stores compare.
QStringList layoutOf(const QString& location);

// The main of a test whose case runs on each backend in turn, as QTEST_MAIN runs one.
template <class Test>
int runOnEachBackend(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        Test test(backend);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace salary::model::testing
