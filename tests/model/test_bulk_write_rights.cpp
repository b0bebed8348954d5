// PostgreSQL: a bulk write is the store owner's functions' alone. The store is set up as
// an office sets one up: an owner who may create roles, two holders of the update right
// and two clerks, each a login of their own. No holder can change entered values behind
// a summary of their own words, and no clerk can add an entry to the log; the imports and
// batches they may run still log one summary each, counted by the server.
#include "test_stores.h"

#include "support/shell_statement.h"

#include "model/access.h"
#include "model/change_entries.h"
#include "model/store_location.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <map>

namespace salary::model::testing {
namespace {

const QString kName = QStringLiteral("Ada");
const QString kSsn = QStringLiteral("000-00-0001");

using salary::testing::shell;

std::vector<ChangeEntry> entriesOf(const Store& store) {
    std::vector<ChangeEntry> entries;
    QString error;
    if (!forEachLoggedChange(store.database(), 0, [&](const ChangeEntry& e) { entries.push_back(e); }, &error))
        qWarning().noquote() << error;
    return entries;
}

// Roles belong to the whole PostgreSQL server, not to a schema, so the process id keeps two runs
// on one server apart: "owner" in process 4711 becomes bulk_owner_4711. Within one process the
// names recur, which office() allows for.
QString login(const char* who) {
    return QStringLiteral("bulk_%1_%2").arg(QLatin1String(who)).arg(QCoreApplication::applicationPid());
}

// The tests build their own store with office() and read the log through the owner's connection.
// The counts they compare are therefore what another session sees, not what an open transaction
// would show.
class BulkWriteRightsTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private:
    // The office's store, with one employee and personal values, and each login's own
    // connection to it, by "owner", "holder1", "holder2", "clerk1" and "clerk2".
    std::map<QString, std::unique_ptr<Store>> office() {
        std::map<QString, std::unique_ptr<Store>> logins;
        QString error;
        // Without a usable location in the variable the map comes back empty. The tests look their
        // login up with operator[], which then yields a null pointer, and their QVERIFY stops them
        // before they dereference it.
        const auto where = parseStoreLocation(qEnvironmentVariable("SALARY_TEST_PG"), &error);
        if (!where)
            return logins;
        const QString location = newLocation();
        // The text after the last encoded equals sign is the schema, so a location ending in
        // search_path%3Dt1 gives t1. This needs the schema to be the last thing in the location.
        const QString schema = location.section(QStringLiteral("%3D"), -1);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("office-admin"));
            connectTo(admin, *where);
            if (!admin.open())
                qWarning() << admin.lastError().text();
            QSqlQuery q(admin);
            // CREATE ROLE has no IF NOT EXISTS, so the block swallows duplicate_object: a later
            // call of office() finds the roles of the one before. The string_view makes the
            // comparison one of characters; two const char pointers would be compared as
            // addresses.
            for (const char* who : {"owner", "holder1", "holder2", "clerk1", "clerk2"})
                if (!q.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN%2; EXCEPTION WHEN duplicate_object "
                                           "THEN END $$")
                                .arg(login(who), who == std::string_view("owner") ? QStringLiteral(" CREATEROLE")
                                                                                  : QString())))
                    qWarning() << q.lastError().text();
            // A table of the office's own beside the store, which stays the administrator's.
            for (const QString& sql : {QStringLiteral("ALTER SCHEMA %1 OWNER TO %2"),
                                       QStringLiteral("CREATE TABLE %1.office_notes (note text)"),
                                       QStringLiteral("ALTER TABLE %1.office_notes OWNER TO %2")})
                if (!q.exec(sql.arg(schema, login("owner"))))
                    qWarning() << q.lastError().text();
            admin.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery of a connection left when it is removed. The block
        // above ends first for that reason, destroying q and admin; the name can then be used
        // again by the next call.
        QSqlDatabase::removeDatabase(QStringLiteral("office-admin"));
        auto owner = openStore(locationAs(location, login("owner")));
        if (!owner || !owner->grant(login("holder1"), &error) || !owner->grant(login("holder2"), &error) ||
            !owner->apply({inserted(row(TableId::Salary, kName)),
                           inserted(row(TableId::Salpers, kName, {{"SSN", kSsn}}))})
                 .ok()) {
            qWarning() << "the office's store could not be set up:" << error;
            return logins;
        }
        // The owner enters the map before the others are opened. A test that has verified a holder
        // or a clerk may therefore dereference the owner without a check of its own.
        logins[QStringLiteral("owner")] = std::move(owner);
        for (const char* who : {"holder1", "holder2", "clerk1", "clerk2"})
            logins[QLatin1String(who)] = openStore(locationAs(location, login(who)));
        return logins;
    }

    bool onServer() {
        return backend() == Backend::Postgres;
    }

private slots:
    // Qt Test calls the slot below once for each row added here. A row names the login and the
    // statements it sends in one transaction, of which one has to be refused.
    void onlyTheOwnerMarksABulkWriteOrLogsASummary_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("statements");
        // A complete attempt: mark the transaction as bulk, change a value, name a source and log
        // a summary that says nothing changed. The slot stops at the first refusal, so a later
        // statement is sent just when the earlier ones went through.
        const QStringList hidden{
            QStringLiteral("SELECT salary_begin_bulk()"),
            QStringLiteral("UPDATE \"SALPERS\" SET \"SSN\" = '999-99-9999'"),
            QStringLiteral("SELECT set_config('salary.source', 'recompute', true)"),
            QStringLiteral("SELECT salary_log_summary('recompute as of 2025-01-31: 0 employees changed')")};
        QTest::newRow("a holder changes values behind a summary") << QStringLiteral("holder1") << hidden;
        QTest::newRow("the other holder too") << QStringLiteral("holder2") << hidden;
        QTest::newRow("a clerk logs a summary")
            << QStringLiteral("clerk1")
            << QStringList{QStringLiteral("SELECT salary_log_summary('SALARY.csv sha256 deadbeef; 0 inserted')")};
        QTest::newRow("the other clerk marks a bulk write")
            << QStringLiteral("clerk2") << QStringList{QStringLiteral("SELECT salary_begin_bulk()")};
        QTest::newRow("a clerk logs a digest")
            << QStringLiteral("clerk1") << QStringList{QStringLiteral("SELECT salary_log_digest('SALARY', '{}')")};
        QTest::newRow("a holder logs a grant it does not make")
            << QStringLiteral("holder2") << QStringList{QStringLiteral("SELECT salary_log_right('grant', 'nobody')")};
        // The names a, b and c stand for no tables made here. The expected text is permission
        // denied, so a complaint about missing tables would fail the test: the clerk has to be
        // stopped from running the function at all.
        QTest::newRow("a clerk imports")
            << QStringLiteral("clerk2")
            << QStringList{QStringLiteral("SELECT salary_store_import(false, 'SALARY.csv', 2, ARRAY['a', 'b', 'c'])")};
    }

    void onlyTheOwnerMarksABulkWriteOrLogsASummary() {
        if (!onServer())
            QSKIP("roles are PostgreSQL's");
        QFETCH(QString, who);
        QFETCH(QStringList, statements);
        auto logins = office();
        QVERIFY(logins[who]);
        const std::size_t before = entriesOf(*logins["owner"]).size();
        QSqlDatabase db = logins[who]->database();
        QVERIFY(db.transaction());
        QString error;
        bool refused = false;
        // The loop must end at the first failure. PostgreSQL then treats the transaction as
        // aborted and answers further statements with an error of its own, which would replace the
        // permission denied that is checked below.
        for (const QString& sql : std::as_const(statements))
            if (!shell(*logins[who], sql, &error)) {
                refused = true;
                break;
            }
        if (!refused)
            refused = !db.commit();
        // The rollback comes before the checks because a failing QVERIFY returns at once and would
        // leave the transaction open.
        db.rollback();
        QVERIFY2(refused, "every statement went through");
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(error));
        QCOMPARE(entriesOf(*logins["owner"]).size(), before);
        QCOMPARE(fieldOf(logins["owner"]->personalOf(kName), "SSN").toString(), kSsn);
    }

    // The commands a holder and a clerk may run still write, with a summary of the
    // rows the server counted.
    void importsAndBatchesLogWhatTheServerCounted() {
        if (!onServer())
            QSKIP("roles are PostgreSQL's");
        auto logins = office();
        QVERIFY(logins["clerk1"]);
        const Store& owner = *logins["owner"];
        std::size_t before = entriesOf(owner).size();
        const std::vector<Record> rows{row(TableId::Salary, QStringLiteral("Bea")),
                                       row(TableId::Salhist, QStringLiteral("Bea"), {{"PerDay", 10.0}}),
                                       row(TableId::Salhist, QStringLiteral("Nobody"), {{"PerDay", 1.0}})};
        // Refused as before: a history row without its employee, and a clerk's import.
        QVERIFY(!logins["holder1"]->load(rows, false, QStringLiteral("SALARY.csv sha256 00")).ok());
        // The clerk sends a row that is fine in itself, the same one holder1 loads next, so the
        // refusal has to come from the missing right; the message is checked for that.
        const WriteResult clerkImport = logins["clerk2"]->load({rows[0]}, false, QStringLiteral("SALARY.csv sha256 00"));
        QVERIFY(!clerkImport.ok());
        QVERIFY2(clerkImport.message.contains(QLatin1String("update right")), qPrintable(clerkImport.message));
        const WriteResult imported =
            logins["holder1"]->load({rows[0], rows[1]}, false, QStringLiteral("SALARY.csv sha256 00"));
        QVERIFY2(imported.ok(), qPrintable(imported.message));
        auto entries = entriesOf(owner);
        // The starting count was taken ahead of the two refused loads, so an exact match also
        // shows that they logged nothing.
        QCOMPARE(entries.size(), before + 4);  // three digests and the summary
        for (std::size_t i = before; i < before + 3; ++i)
            QCOMPARE(entries[i].text(ChangeEntry::Action), QStringLiteral("digest"));
        // The caller's text is followed by the server's counts: Bea's SALARY row and her history
        // row make 2 inserted. With false as its second argument load() deletes nothing, so Ada
        // stays.
        QCOMPARE(entries.back().text(ChangeEntry::NewValue),
                 QStringLiteral("SALARY.csv sha256 00; 2 inserted, 0 changed, 0 deleted"));
        // The summary is written by the owner's function, yet it names the login that called it.
        QCOMPARE(entries.back().text(ChangeEntry::DbUser), login("holder1"));
        QVERIFY(entries.back().seal);

        // The fourth list names an employee's computed results and the fifth those of a history
        // row. The compute function has to return values in the same shape: one for TotalPay, then
        // one list for each history row id, holding the value for Total_Paid.
        const BatchFields fields{{}, {}, {}, {QStringLiteral("TotalPay")}, {QStringLiteral("Total_Paid")}};
        int computed = 0, current = 0;
        const auto compute = [&](const EmployeeRows& e) {
            ++computed;
            return EmployeeResults{{100.0}, std::vector<QVariantList>(e.historyRowIds.size(), QVariantList{5.0})};
        };
        const ResultsBasis basis{QStringLiteral("2025-01-31"), [&](const EmployeeRows&) { ++current; }};
        before = entries.size();
        for (int run = 0; run < 2; ++run) {
            const WriteResult w = logins["clerk1"]->applyResults(fields, compute, QStringLiteral("as of 2025-01-31"),
                                                                 {}, basis);
            QVERIFY2(w.ok(), qPrintable(w.message));
        }
        QCOMPARE(computed, 2);  // the second run found both current
        QCOMPARE(current, 2);
        QCOMPARE(fieldOf(owner.employeeNamed(QStringLiteral("Bea")), "TotalPay").toDouble(), 100.0);
        entries = entriesOf(owner);
        QCOMPARE(entries.size(), before + 2);
        // The 3 changed are the SALARY rows of Ada and Bea and Bea's one history row; Ada has no
        // history. The second run changes no row but still logs its summary. Unlike an import, a
        // batch adds no digests, so two runs make two entries.
        QCOMPARE(entries[before].text(ChangeEntry::NewValue),
                 QStringLiteral("as of 2025-01-31; 0 inserted, 3 changed, 0 deleted"));
        QCOMPARE(entries[before].text(ChangeEntry::DbUser), login("clerk1"));
        QCOMPARE(entries.back().text(ChangeEntry::NewValue),
                 QStringLiteral("as of 2025-01-31; 0 inserted, 0 changed, 0 deleted"));
    }

    // A holder's grant and revoke are logged by the functions that make them.
    void aHolderChangesTheRightWithItsEntry() {
        if (!onServer())
            QSKIP("roles are PostgreSQL's");
        auto logins = office();
        QVERIFY(logins["holder1"]);
        const std::size_t before = entriesOf(*logins["owner"]).size();
        QString error;
        QVERIFY2(logins["holder1"]->grant(login("clerk1"), &error), qPrintable(error));
        QVERIFY2(logins["holder1"]->revoke(login("clerk1"), &error), qPrintable(error));
        QVERIFY(!logins["clerk2"]->grant(login("clerk2"), &error));
        const auto entries = entriesOf(*logins["owner"]);
        QCOMPARE(entries.size(), before + 2);
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(entries[before + i].text(ChangeEntry::Action), i == 0 ? QStringLiteral("grant") : QStringLiteral("revoke"));
            QCOMPARE(entries[before + i].text(ChangeEntry::RowKey), login("clerk1"));
            QCOMPARE(entries[before + i].text(ChangeEntry::DbUser), login("holder1"));
        }
        // The owner, holder1 and holder2; clerk1 has lost the right again.
        QCOMPARE(usersHavingRight(logins["owner"]->database(), logins["owner"]->engine()).size(), 3);
    }

    // The store is owned by a role that no one logs in as; the login that set it up may
    // act as it, the holders and the clerks may not.
    void theOwnerIsARoleOfItsOwn() {
        if (!onServer())
            QSKIP("roles are PostgreSQL's");
        auto logins = office();
        QVERIFY(logins["clerk1"]);
        // An ordinary login can read the catalogs, so a clerk's connection will do. The query
        // finds the owner of SALARY, whether that role can log in, and how many functions in the
        // same schema belong to someone else.
        QSqlQuery q(logins["clerk1"]->database());
        QVERIFY(q.exec(QStringLiteral(
            "SELECT r.rolname, r.rolcanlogin, (SELECT count(*) FROM pg_proc p WHERE p.proowner <> r.oid AND "
            "p.pronamespace = c.relnamespace) FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner "
            "WHERE c.oid = to_regclass('\"SALARY\"')")));
        QVERIFY(q.next());
        const QString owner = q.value(0).toString();
        QVERIFY2(owner.endsWith(QLatin1String("_salary_owner")), qPrintable(owner));
        QVERIFY(!q.value(1).toBool());
        QCOMPARE(q.value(2).toInt(), 0);  // its functions too
        // The table office_notes was given to the owner's login before the store was set up in the
        // same schema. It must still belong to that login: setting up the store hands over the
        // store's objects, not their neighbours.
        QVERIFY(q.exec(QStringLiteral("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = to_regclass('office_notes')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), login("owner"));
        for (const char* who : {"owner", "holder1", "holder2", "clerk1", "clerk2"}) {
            // MEMBER asks for direct or indirect membership, and is expected for the login that
            // set the store up and for none of the other four.
            QVERIFY(q.exec(QStringLiteral("SELECT pg_has_role('%1', '%2', 'MEMBER')").arg(login(who), owner)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toBool(), who == std::string_view("owner"));
        }
    }

    // The owner's functions read staged rows only from tables of the caller's session,
    // and a batch writes computed results only.
    void stagedRowsAreTheSessionsOwnTablesOfResultsOnly_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a view in place of an import's table")
            << QStringLiteral("holder2")
            << QStringList{QStringLiteral("CREATE TEMP VIEW \"salary_stage_SALARY\" AS SELECT 1 AS \"STAGE_POS\""),
                           QStringLiteral("CREATE TEMP TABLE \"salary_stage_SALPERS\" (\"STAGE_POS\" bigint)"),
                           QStringLiteral("CREATE TEMP TABLE \"salary_stage_SALHIST\" (\"STAGE_POS\" bigint)"),
                           QStringLiteral("SELECT salary_store_import(false, 'x', 2, ARRAY['salary_stage_SALARY', "
                                          "'salary_stage_SALPERS', 'salary_stage_SALHIST'])")}
            << QStringLiteral("not a table of this session's own");
        // The staged table has a POSITION column, which is an entered field. The GRANT lets the
        // owner's function read the clerk's temporary tables, so the refusal is about the column
        // and not about access to the table.
        QTest::newRow("an entered value in a batch")
            << QStringLiteral("clerk2")
            << QStringList{QStringLiteral("CREATE TEMP TABLE salary_batch_employees (\"NAME\" text, \"ROW_VERSION\" "
                                          "bigint, \"BASIS\" bigint, \"POSITION\" varchar(45))"),
                           QStringLiteral("INSERT INTO salary_batch_employees SELECT \"NAME\", \"ROW_VERSION\", NULL, "
                                          "'Chief' FROM \"SALARY\""),
                           QStringLiteral("CREATE TEMP TABLE salary_batch_history (\"NAME\" text, \"ROW_ID\" bigint)"),
                           QStringLiteral("GRANT SELECT ON salary_batch_employees, salary_batch_history TO PUBLIC"),
                           QStringLiteral("SELECT salary_store_results(NULL, '', ARRAY['salary_batch_employees', "
                                          "'salary_batch_history'])")}
            << QStringLiteral("computed results only; POSITION is entered");
        // Here the tables hold no entered field and no rows, so what is left to refuse is the
        // second argument, a text in the form of an import's summary.
        QTest::newRow("a batch summarised as an import")
            << QStringLiteral("clerk1")
            << QStringList{QStringLiteral("CREATE TEMP TABLE salary_batch_employees (\"NAME\" text, \"ROW_VERSION\" "
                                          "bigint, \"BASIS\" bigint)"),
                           QStringLiteral("CREATE TEMP TABLE salary_batch_history (\"NAME\" text, \"ROW_ID\" bigint)"),
                           QStringLiteral("GRANT SELECT ON salary_batch_employees, salary_batch_history TO PUBLIC"),
                           QStringLiteral("SELECT salary_store_results(NULL, 'SALARY.csv sha256 deadbeef', "
                                          "ARRAY['salary_batch_employees', 'salary_batch_history'])")}
            << QStringLiteral("by its day alone");
    }

    void stagedRowsAreTheSessionsOwnTablesOfResultsOnly() {
        if (!onServer())
            QSKIP("roles are PostgreSQL's");
        QFETCH(QString, who);
        QFETCH(QStringList, statements);
        QFETCH(QString, refusal);
        auto logins = office();
        QVERIFY(logins[who]);
        const std::size_t before = entriesOf(*logins["owner"]).size();
        QSqlDatabase db = logins[who]->database();
        QVERIFY(db.transaction());
        QString error;
        for (qsizetype i = 0; i + 1 < statements.size(); ++i)
            QVERIFY2(shell(*logins[who], statements[i], &error), qPrintable(error));
        QVERIFY(!shell(*logins[who], statements.back(), &error));
        db.rollback();
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QCOMPARE(entriesOf(*logins["owner"]).size(), before);
        // The setup in office() stores no POSITION, so null means that Chief did not arrive.
        QVERIFY(fieldOf(logins["owner"]->employeeNamed(kName), "POSITION").isNull());
    }
};

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    return runOnEachBackend<BulkWriteRightsTest>(argc, argv);
}

#include "test_bulk_write_rights.moc"
