/*
 * Gives store tests an empty or pre-filled store on either SQLite or PostgreSQL, plus small
 * helpers for building rows and changes and for reading and writing beside the store. For SQLite a
 * location is a file in a temporary directory; for PostgreSQL it is a URL pointing at a schema
 * created over one admin connection. initTestCase must run first, since it makes the directory or
 * opens that connection. Each schema created is remembered in a list, which the cleanup after
 * every test function empties again.
 */
#include "test_stores.h"

#include "model/row_sql.h"
#include "model/engine.h"
#include "model/store_location.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

namespace salary::model::testing {
namespace {

QString postgresUrl() { return qEnvironmentVariable("SALARY_TEST_PG"); }

}  // namespace

bool backendConfigured(Backend backend) { return backend == Backend::Sqlite || !postgresUrl().isEmpty(); }

StoreTestCase::StoreTestCase(Backend backend) : backend_(backend) {}

// Schemas go first because dropping them needs the admin connection. The name is still empty on
// SQLite or after a skip, and then there is no connection to remove.
StoreTestCase::~StoreTestCase() {
    dropSchemas();
    if (!adminConnection_.isEmpty()) {
        QSqlDatabase::database(adminConnection_, false).close();
        QSqlDatabase::removeDatabase(adminConnection_);
    }
}

void StoreTestCase::initTestCase() {
    qInfo("on %s", backend_ == Backend::Sqlite ? "SQLite" : "PostgreSQL");
    if (backend_ == Backend::Sqlite) {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        return;
    }
    // A skip in initTestCase makes Qt Test skip all the test functions of the case, so a machine
    // without PostgreSQL still passes.
    if (!backendConfigured(backend_))
        QSKIP("SALARY_TEST_PG names no PostgreSQL database (postgresql://user@host:port/db)");
    QString error;
    const auto where = parseStoreLocation(postgresUrl(), &error);
    QVERIFY2(where && where->engine->name() == QLatin1String("PostgreSQL"), qPrintable(error));
    // The object's address keeps the connection names of two live cases apart.
    adminConnection_ = QStringLiteral("salary-test-admin-%1").arg(reinterpret_cast<quintptr>(this));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminConnection_);
    connectTo(db, *where);
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QSqlQuery quiet(db);
    QVERIFY(quiet.exec(QStringLiteral("SET client_min_messages TO WARNING")));  // no notice per dropped table
}

void StoreTestCase::cleanup() { dropSchemas(); }

void StoreTestCase::ensureDatabaseUser(const QString& name) {
    if (backend_ != Backend::Postgres)
        return;
    QSqlQuery q(QSqlDatabase::database(adminConnection_, false));
    q.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    q.addBindValue(name);
    // Roles belong to the whole server and outlive the schemas, so one left by an earlier test or
    // run is reused.
    if (q.exec() && q.next())
        return;
    if (!q.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(name)))
        qWarning() << "could not create" << name << q.lastError().text();
}

QString StoreTestCase::locationAs(const QString& location, const QString& user) const {
    if (backend_ != Backend::Postgres)
        return location;
    QUrl url(location);
    url.setUserName(user);
    return url.toString();
}

// On SQLite the list stays empty and no connection is touched. A schema that fails to drop is
// reported once and not tried again.
void StoreTestCase::dropSchemas() {
    for (const QString& schema : std::as_const(schemas_)) {
        QSqlQuery q(QSqlDatabase::database(adminConnection_, false));
        if (!q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema)))
            qWarning() << "could not drop" << schema << q.lastError().text();
    }
    schemas_.clear();
}

QString StoreTestCase::newLocation() {
    ++next_;
    if (backend_ == Backend::Sqlite)
        return dir_->filePath(QStringLiteral("store-%1.sqlite").arg(next_));
    // The process id separates test programs sharing one server: process 4242 with next_ at 3
    // gives salary_test_4242_3.
    const QString schema = QStringLiteral("salary_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(next_);
    QSqlQuery q(QSqlDatabase::database(adminConnection_, false));
    if (!q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema))) {
        qWarning() << "could not create" << schema << q.lastError().text();
        return {};
    }
    schemas_ << schema;
    const QString url = postgresUrl();
    // %3D is an encoded "=", so the option reads -csearch_path=salary_test_4242_3 and unqualified
    // table names resolve to that schema. It follows "?" in a URL without a query and "&" in one
    // that has a query already.
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
           + QStringLiteral("options=-csearch_path%3D") + schema;
}

std::unique_ptr<Store> StoreTestCase::freshStore() { return openStore(newLocation()); }

QString StoreTestCase::firstReleaseLocation() {
    const QString location = newLocation();
    if (backend_ == Backend::Sqlite) {
        // A copy takes over the permissions of its source, so a read-only fixture would give a
        // store that cannot be written.
        if (!QFile::copy(QStringLiteral(SALARY_FIXTURES "/v2-demo.sqlite"), location) ||
            !QFile::setPermissions(location, QFile::ReadOwner | QFile::WriteOwner)) {
            qWarning() << "could not copy the first release's store to" << location;
            return {};
        }
        return location;
    }
    QFile statements(QStringLiteral(SALARY_FIXTURES "/v2-postgres.sql"));
    // A non-empty location means newLocation has just added its schema, so schemas_.last() below
    // is the right one.
    if (location.isEmpty() || !statements.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "could not read" << statements.fileName();
        return {};
    }
    QSqlQuery q(QSqlDatabase::database(adminConnection_, false));
    bool made = q.exec(QStringLiteral("SET search_path TO %1").arg(schemas_.last()));
    // Each line must hold one whole statement. After the first failure the rest are skipped, so
    // lastError still describes the statement that failed.
    for (const QString& line : QString::fromUtf8(statements.readAll()).split(QLatin1Char('\n'))) {
        if (!made || line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        made = q.exec(line);
    }
    if (!made)
        qWarning() << "could not make the first release's store:" << q.lastError().text();
    // The admin connection is shared by later tests, so its search path is put back on failure
    // too.
    q.exec(QStringLiteral("RESET search_path"));
    return made ? location : QString();
}

std::unique_ptr<Store> openStore(const QString& location) {
    QString error;
    auto store = Store::open(location, &error);
    if (!store)
        qWarning().noquote() << error;
    return store;
}

Record row(TableId table, const QString& name, Values values) {
    Record r = Record::blank(table);
    r.setValue(QStringLiteral("NAME"), name);
    for (const auto& [field, value] : values)
        r.setValue(QLatin1String(field), value);
    return r;
}

RowChange inserted(const Record& after) { return {RowChange::Kind::Insert, {}, after}; }
RowChange updated(const Record& before, const Record& after) { return {RowChange::Kind::Update, before, after}; }
RowChange deleted(const Record& before) { return {RowChange::Kind::Delete, before, {}}; }

QVariant fieldOf(const std::optional<Record>& row, const char* field) {
    return row ? row->value(QLatin1String(field)) : QVariant();
}

qint64 rowCount(const Store& store, TableId table) {
    QSqlQuery q(store.database());
    // The parameter hides the function table, hence model::table. A failed count gives -1, which
    // differs from the 0 of an empty table.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(model::table(table).name))) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Stops at the first row that fails. No transaction is opened here, so this function does not undo
// the rows before it.
bool insertAsBefore(const Store& store, const std::vector<Record>& rows) {
    for (const Record& r : rows) {
        QSqlQuery q(store.database());
        if (!q.prepare(insertSql(r.table))) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return false;
        }
        bindFields(q, r);
        if (!q.exec()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

}  // namespace salary::model::testing
