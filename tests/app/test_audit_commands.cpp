/*
 * Runs the salary program as a separate process on a temporary store and compares exit codes,
 * output and log entries with what the audit commands, export-audit, import-csv and recompute
 * should give. init() fills a new store before each test, so entry numbers and counts below start
 * from its four entries. Tests then change the store through the program, through the store
 * object, or by plain SQL on its open connection, which stands for a change made outside the
 * program. The later tests drop triggers, rewrite values or delete entries, and expect verify to
 * name what no longer agrees.
 */
#include "support/salary_process.h"
#include "support/test_store.h"

#include "model/exchange/csv.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace salary;

// salary audit, audit seal|verify|head and export-audit, on the log the store keeps.
class TestAuditCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    // Takes the list by value, so appending the location leaves the caller's list alone. data has
    // to be set, which init() sees to before each test.
    QStringList withDb(QStringList args) const { return args << "--db" << data->location; }

    // Text that is no JSON parses to an empty array, so a failed command looks like a log with no
    // match. The warning with the command's error output tells the two apart.
    QJsonArray listed(const QStringList& args) {
        const auto r = testing::runSalary(withDb(QStringList{"audit", "--json"} + args));
        if (r.exitCode != 0)
            qWarning().noquote() << r.err;
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    // Goes past the commands and the store's methods, so only the triggers can log such a change.
    // Bad SQL gives false, which callers turn into a failure with QVERIFY.
    bool shell(const QString& sql) {
        QSqlQuery q(data->store->database());
        return q.exec(sql);
    }

private slots:
    // Qt Test calls this before each test function and each data row. The order counts: the
    // creator's grant is entry 1, then the rows in SALARY, SALPERS and SALHIST become entries 2, 3
    // and 4.
    void init() {
        data = std::make_unique<testing::TestStore>();
        // Set before the first row goes in, so that the entries of the three rows carry PAYDESK;
        // the listing test reads it back from the last one.
        data->store->setChangeSource("PAYDESK");
        data->addEmployee("ROE, RAY", {{"POSITION", "Clerk"}});
        data->addPersonal("ROE, RAY", {{"SSN", "000-00-0001"}, {"CITY", "Demoville"}, {"REASON", "hired"}});
        data->addHistory("ROE, RAY", QDate(2024, 10, 1), {{"PerDay", 150.5}});
    }

    void listsEntriesOldestFirstWithFilters() {
        QJsonArray all = listed({});
        QCOMPARE(all.size(), 4);  // the creator's grant and three inserted rows
        QCOMPARE(all[0].toObject()["action"].toString(), QString("grant"));
        QCOMPARE(all[3].toObject()["table"].toString(), QString("SALHIST"));
        QCOMPARE(all[3].toObject()["source"].toString(), QString("PAYDESK"));
        // The table is given in small letters and still finds the SALHIST entry. The employee
        // filter below finds three of four, as the grant concerns no employee.
        QCOMPARE(listed({"--table", "salhist"}).size(), 1);
        QCOMPARE(listed({"--employee", "ROE, RAY"}).size(), 3);
        QCOMPARE(listed({"--employee", "NOBODY"}).size(), 0);
        QCOMPARE(listed({"--since", "2999-01-01"}).size(), 0);
        QCOMPARE(listed({"--until", "2000-01-01"}).size(), 0);

        const auto csv = testing::runSalary(withDb({"audit", "--csv", "--table", "SALARY"}));
        QCOMPARE(csv.exitCode, 0);
        // The last record ends in a line break too, which would leave an empty piece after the
        // split. What remains is the header and the one SALARY insert.
        const QStringList lines = csv.out.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("ENTRY_ID,CHANGED_AT,OS_USER"));
        const auto table = testing::runSalary(withDb({"audit", "--table", "SALHIST"}));
        QVERIFY2(table.out.contains("PAYDESK  SALHIST  ROE, RAY  #"), qPrintable(table.out));
    }

    void badArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        // Well formed as a date, but February has no day 30, so checking the pattern alone would
        // let it through.
        QTest::newRow("bad date") << QStringList{"audit", "--since", "2025-02-30"};
        // withDb() appends --db, so --employee is followed here by another option, not by the end
        // of the command line.
        QTest::newRow("no value") << QStringList{"audit", "--employee"};
        QTest::newRow("two formats") << QStringList{"audit", "--json", "--csv"};
        QTest::newRow("unknown") << QStringList{"audit", "--all"};
        QTest::newRow("verify with junk") << QStringList{"audit", "verify", "x"};
    }
    // Wrong usage exits with 2, apart from the 1 that a refused or failed command gives in the
    // tests below.
    void badArgumentsAreRefused() {
        QFETCH(QStringList, args);
        const auto r = testing::runSalary(withDb(args));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("Usage"));
    }

    void personalValuesAreHiddenFromUsersNotAllowed() {
        // Done before reading is restricted, so the log already holds old and new values of a
        // hidden column, SSN, and of one that stays readable, REASON.
        QVERIFY(shell("UPDATE \"SALPERS\" SET \"SSN\" = '000-00-0002', \"REASON\" = 'moved'"));
        QString error;
        bool changed = false;
        QVERIFY(data->store->changePersonalReaders(model::PersonalChange::Restrict, {}, &changed, &error));
        // The last holder keeps the right: another holds it first.
        QVERIFY(data->store->grant(QStringLiteral("clerk"), &error));
        // The program runs as this same user, who from here on neither reads personal values nor
        // holds the update right. The first shows in audit, the second in export-audit.
        QVERIFY(data->store->revoke(model::Store::currentOsUser(), &error));
        const auto r = testing::runSalary(withDb({"audit", "--table", "SALPERS"}));
        QCOMPARE(r.exitCode, 0);
        // The shortened number matches both the old SSN ending in 1 and the new one ending in 2,
        // so one check covers both sides of the change.
        QVERIFY2(!r.out.contains("000-00-000") && !r.out.contains("Demoville"), qPrintable(r.out));
        QVERIFY2(r.out.contains("SSN: **** -> ****") && r.out.contains("REASON: hired -> moved"),
                 qPrintable(r.out));
        // Reading the log still works for this user, with values masked, but exporting it asks for
        // the update right. The refusal has to come before the file is made.
        const auto exported = testing::runSalary(withDb({"export-audit", data->dir.filePath("out")}));
        QCOMPARE(exported.exitCode, 1);
        QVERIFY(exported.err.contains("update right"));
        QVERIFY(!QFileInfo::exists(data->dir.filePath("out/SALARY_CHANGE_LOG.csv")));
    }

    void importLogsOneSummaryWithTheFilesDigests() {
        const QString dir = data->dir.filePath("csv");
        // The export supplies the import's input: the same three rows, one per table. With
        // --replace they are deleted and inserted again, hence "3 inserted, 0 changed, 3 deleted"
        // in the summary.
        QCOMPARE(testing::runSalary(withDb({"export-csv", dir})).exitCode, 0);
        QFile salary(dir + "/SALARY.csv");
        QVERIFY(salary.open(QIODevice::ReadOnly));
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(salary.readAll(), QCryptographicHash::Sha256).toHex());
        // Counted after the export, so only entries of the import and the recompute are new. With
        // 4 before, there are 9 after: digests at index 4 to 6, the import's summary at 7 and the
        // recompute's at 8.
        const qsizetype before = listed({}).size();
        QCOMPARE(testing::runSalary(withDb({"import-csv", dir, "--replace"})).exitCode, 0);
        QCOMPARE(testing::runSalary(withDb({"recompute", "--as-of", "2025-03-31"})).exitCode, 0);
        const QJsonArray all = listed({});
        // The import's digests of the entered values, three, before its summary; a
        // recompute writes none.
        QCOMPARE(all.size(), before + 5);
        for (qsizetype i = before; i < before + 3; ++i)
            QCOMPARE(all[i].toObject()["action"].toString(), QString("digest"));
        const QJsonObject import = all[before + 3].toObject(), recompute = all[before + 4].toObject();
        QCOMPARE(import["source"].toString(), QString("import-csv"));
        QCOMPARE(import["action"].toString(), QString("summary"));
        const QString summary = import["newValue"].toString();
        QVERIFY2(summary.contains("SALARY.csv sha256 " + digest) && summary.endsWith("3 inserted, 0 changed, 3 deleted"),
                 qPrintable(summary));
        QCOMPARE(recompute["source"].toString(), QString("recompute"));
        QVERIFY(recompute["newValue"].toString().startsWith("as of 2025-03-31; 0 inserted, "));
    }

    // Text a spreadsheet would run as a formula stands behind a ' in both CSVs of the
    // log, as it does in export-csv; the rest is as logged.
    void logCsvNeverRunsAsAFormula() {
        // The employee's name itself begins with =, so it reaches the log's name column and not
        // just the logged values; the position begins with @.
        data->addEmployee("=1", {{"POSITION", "@SUM(A1)"}});
        data->addHistory("=1", QDate(2024, 10, 1));
        QVERIFY(shell("UPDATE \"SALHIST\" SET \"Remarks\" = '+1+2' WHERE \"NAME\" = '=1'"));
        const QString exported = data->dir.filePath("audit");
        QCOMPARE(testing::runSalary(withDb({"export-audit", exported})).exitCode, 0);
        QFile file(exported + "/SALARY_CHANGE_LOG.csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the owner may read or write the export. Qt reports the rights of the current user
        // next to those of the owner, so mode 0600 shows up as all four flags.
        QCOMPARE(file.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        const auto listed = testing::runSalary(withDb({"audit", "--csv"}));
        QCOMPARE(listed.exitCode, 0);
        // The exported file and the command's standard output go through the same checks, so the
        // two ways of writing the log as CSV cannot drift apart.
        for (const QString& text : {QString::fromUtf8(file.readAll()), listed.out}) {
            QString error;
            const auto records = exchange::parseCsv(text, &error);
            QVERIFY2(records, qPrintable(error));
            QStringList cells;
            for (const QStringList& record : *records)
                cells += record;
            // The first character decides: a cell may not begin with any of these six, tab and
            // carriage return included. An empty cell has no front() and is let through first.
            for (const QString& cell : cells)
                QVERIFY2(cell.isEmpty() || !QStringLiteral("=+-@\t\r").contains(cell.front()), qPrintable(cell));
            // The first two show that the mark is put before the text and the text kept; the plain
            // name shows that harmless cells get no mark.
            for (const char* marked : {"'=1", "'+1+2", "ROE, RAY"})
                QVERIFY2(cells.contains(QLatin1String(marked)), marked);
        }
    }

    void aFullStandardOutputFails() {
        QProcess p;
        // On this Linux device every write fails with ENOSPC. The program must notice that its
        // output was lost, exit with 1 and give the system's reason on standard error.
        p.setStandardOutputFile("/dev/full");
        p.start(SALARY_EXECUTABLE, withDb({"audit", "--csv"}));
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }

    void shellChangesAreSealedAndTamperingIsFound() {
        // Becomes entry 5. Made outside the program, it is logged by the trigger with neither user
        // nor source known, and it stays unsealed until a seal is run.
        QVERIFY(shell("UPDATE \"SALARY\" SET \"POSITION\" = 'Chief'"));
        auto r = testing::runSalary(withDb({"audit", "--table", "SALARY"}));
        QVERIFY2(r.out.contains("unknown  unknown  SALARY  ROE, RAY  POSITION: Clerk -> Chief  (unsealed)"), qPrintable(r.out));
        r = testing::runSalary(withDb({"audit", "verify"}));
        // An unsealed entry is counted but is no error: verify still exits with 0.
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("5 entries, 1 unsealed"), qPrintable(r.out));
        r = testing::runSalary(withDb({"audit", "seal"}));
        QCOMPARE(r.out, QString("Sealed 1 entries.\n"));
        // Noted while entry 5 is the last. The check at the end of this test needs it, as a log
        // cut short can't show by itself what is gone.
        const QString head = testing::runSalary(withDb({"audit", "head"})).out.trimmed();
        QCOMPARE(head.size(), 64);
        r = testing::runSalary(withDb({"audit", "verify", "--head", head}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("5 entries, 0 unsealed"));

        const QString exported = data->dir.filePath("audit");
        r = testing::runSalary(withDb({"export-audit", exported}));
        QCOMPARE(r.exitCode, 0);
        QFile csv(exported + "/SALARY_CHANGE_LOG.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // One header and five entries, each ended by CRLF; none of the logged values holds a line
        // break that would add to the count.
        QCOMPARE(csv.readAll().count("\r\n"), 6);

        QVERIFY(shell("DROP TRIGGER \"SALARY_CHANGE_LOG_SEAL_ONLY\""));
        // The value changes while the seal stays as it was computed for 'Chief', so the two
        // disagree at entry 5 and verify names that entry.
        QVERIFY(shell("UPDATE \"SALARY_CHANGE_LOG\" SET \"NEW_VALUE\" = 'Janitor' WHERE \"ENTRY_ID\" = 5"));
        r = testing::runSalary(withDb({"audit", "verify"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("broken at entry 5"), qPrintable(r.err));

        QVERIFY(shell("DROP TRIGGER \"SALARY_CHANGE_LOG_NO_DELETE\""));
        // Takes the last entry away together with its seal, so no broken seal is left to find. The
        // head noted earlier belonged to it and is now nowhere in the log.
        QVERIFY(shell("DELETE FROM \"SALARY_CHANGE_LOG\" WHERE \"ENTRY_ID\" = 5"));
        r = testing::runSalary(withDb({"audit", "verify", "--head", head}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("not in the change log"), qPrintable(r.err));
    }

    // A trigger gone lets changes by unlogged: verify says so though every seal holds,
    // and a writing command is refused, naming it.
    void verifyAndWritesFindATriggerDropped() {
        QVERIFY(shell("DROP TRIGGER \"SALHIST_LOG_UPDATE\""));
        auto r = testing::runSalary(withDb({"audit", "verify"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("The change log may lack changes: the trigger SALHIST_LOG_UPDATE of SALHIST is missing."),
                 qPrintable(r.err));
        // A grant doesn't touch SALHIST, yet it is refused: one missing trigger closes the whole
        // store to changes, not just the table it belongs to.
        r = testing::runSalary(withDb({"grant", "nobody"}));
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains("The store takes no changes, which could go unlogged: the trigger SALHIST_LOG_UPDATE"),
                 qPrintable(r.err));
        r = testing::runSalary(withDb({"audit", "--table", "SALHIST"}));
        QCOMPARE(r.exitCode, 0);  // reads go on
    }

    // The file's writer drops the log's triggers, changes a value and makes them
    // again: verify finds the value. Rewriting the value's entry as well and sealing
    // the log anew leaves a log that agrees with itself, which only a head noted
    // earlier shows.
    void valuesChangedBehindTheTriggersAreFound() {
        const QString head = testing::runSalary(withDb({"audit", "head"})).out.trimmed();
        QSqlQuery q(data->store->database());
        // SQLite keeps the text of each CREATE TRIGGER, so the triggers can be made again word for
        // word and verify finds none missing.
        QVERIFY(q.exec("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'SALPERS'"));
        QStringList names, made;
        while (q.next()) {
            names << q.value(0).toString();
            made << q.value(1).toString();
        }
        // Ends the SELECT, so that no open read on this connection stands in the way of the schema
        // changes that follow.
        q.finish();
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QVERIFY(shell(QStringLiteral("DROP TRIGGER \"%1\"").arg(name)));
        QVERIFY(shell("UPDATE \"SALPERS\" SET \"SSN\" = '999-99-9999'"));
        for (const QString& trigger : made)
            QVERIFY(shell(trigger));
        auto r = testing::runSalary(withDb({"audit", "verify"}));
        QCOMPARE(r.exitCode, 1);
        // Two findings side by side: the seals hold, as no entry was touched, but the table's
        // values no longer match what was logged, so the exit code is 1.
        QVERIFY2(r.out.contains("the sealed entries are intact"), qPrintable(r.out));
        QVERIFY2(r.err.contains("The entered values of SALPERS (SSN) were changed behind the change log's back: "
                                "ROE, RAY (SSN) differ"),
                 qPrintable(r.err));
        // The message names the employee and the column but gives neither the old nor the new
        // number, as it may be read by people who may not see them.
        QVERIFY2(!r.err.contains("999-99-9999") && !r.err.contains("000-00-0001"), qPrintable(r.err));

        QVERIFY(q.exec("SELECT sql FROM sqlite_master WHERE name = 'SALARY_CHANGE_LOG_SEAL_ONLY'") && q.next());
        const QString sealOnly = q.value(0).toString();
        q.finish();
        QVERIFY(shell("DROP TRIGGER \"SALARY_CHANGE_LOG_SEAL_ONLY\""));
        // Makes the log tell the same story as the table: the entry now says the changed SSN was
        // entered from the start. Its seal is cleared so that seal computes it again.
        QVERIFY(shell("UPDATE \"SALARY_CHANGE_LOG\" SET \"NEW_VALUE\" = replace(\"NEW_VALUE\", '000-00-0001', "
                      "'999-99-9999'), \"SEAL\" = NULL WHERE \"TABLE_NAME\" = 'SALPERS'"));
        // Clears the seals after that entry as well. The SALPERS insert is entry 3, so entry 4 is
        // sealed anew along with it.
        QVERIFY(shell("UPDATE \"SALARY_CHANGE_LOG\" SET \"SEAL\" = NULL WHERE \"ENTRY_ID\" > "
                      "(SELECT \"ENTRY_ID\" FROM \"SALARY_CHANGE_LOG\" WHERE \"TABLE_NAME\" = 'SALPERS')"));
        QVERIFY(shell(sealOnly));  // as it was: the store takes writes again
        QCOMPARE(testing::runSalary(withDb({"audit", "seal"})).exitCode, 0);
        QCOMPARE(testing::runSalary(withDb({"audit", "verify"})).exitCode, 0);
        // The same log that just passed fails once it is held against the head from the start of
        // the test, since the new seals no longer include it.
        r = testing::runSalary(withDb({"audit", "verify", "--head", head}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("not in the change log"), qPrintable(r.err));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuditCommands)
#include "test_audit_commands.moc"
