#include "support/salary_process.h"
#include "support/test_store.h"

#include "calc/increase_cost.h"
#include "calc/step_increases.h"
#include "calc/stored_schedule.h"
#include "model/change_entries.h"
#include "model/date_values.h"
#include "rules/pay_schedule.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace salary;

namespace {

const QByteArray kSchedule = "grade,step,effective_date,annual_rate,waiting_weeks\n"
                             "GS,1,2026-01-01,40000.00,52\n"
                             "GS,2,2026-01-01,41500.50,52\n"
                             "GS,3,2026-01-01,43000.00,0\n"
                             "GS,2,2027-01-01,42000.00,52\n";

const QString kListing = QStringLiteral("Grade  Step  Effective    Annual rate  Waiting weeks\n"
                                        "GS        1  2026-01-01     40000.00             52\n"
                                        "GS        2  2026-01-01     41500.50             52\n"
                                        "GS        2  2027-01-01     42000.00             52\n"
                                        "GS        3  2026-01-01     43000.00              0\n");

// The log's entries of one source, as "TABLE ACTION FIELD".
QStringList entriesOf(const model::Store& store, const QString& source) {
    using E = model::ChangeEntry;
    QString error;
    QStringList lines;
    model::forEachLoggedChange(store.database(), 0, [&](const E& e) {
        if (e.text(E::Source) == source)
            lines << QStringLiteral("%1 %2 %3").arg(e.text(E::Table), e.text(E::Action), e.text(E::Field)).trimmed();
    }, &error);
    return lines;
}

}  // namespace

// salary schedule and salary increases apply on a small store.
class TestScheduleCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;
    QString csv;
    QStringList withDb(QStringList args) const { return args << "--db" << data->location; }

    void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QJsonObject reportJson(const QStringList& args) {
        const auto r = testing::runSalary(withDb(QStringList{"report"} + args + QStringList{"--json"}));
        if (r.exitCode != 0)
            qWarning("%s", qPrintable(r.err));
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
    static std::optional<std::int64_t> centsOf(const QJsonValue& v) {
        return v.isDouble() ? std::optional(qRound64(v.toDouble() * 100)) : std::nullopt;
    }
    void importSchedule() {
        const auto r = testing::runSalary(withDb({"schedule", "import", csv}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

private slots:
    void init() {
        data = std::make_unique<testing::TestStore>();
        csv = data->dir.filePath("schedule.csv");
        writeFile(csv, kSchedule);
    }

    void theScheduleRoundTripsThroughImportListBackupAndRestore() {
        importSchedule();
        auto r = testing::runSalary(withDb({"schedule"}));
        QCOMPARE(r.out, kListing);
        QCOMPARE(entriesOf(*data->store, "schedule import"), QStringList(4, "SALSCHED insert"));
        QVERIFY(testing::runSalary(withDb({"info"})).out.contains(QRegularExpression("Pay schedule rows: +4\n")));

        // A second import replaces the rows, each deleted and inserted logged.
        writeFile(csv, "grade,step,effective_date,annual_rate,waiting_weeks\nWG,5,2026-07-01,30000,0\n");
        importSchedule();
        QCOMPARE(entriesOf(*data->store, "schedule import"),
                 QStringList(4, "SALSCHED insert") + QStringList(4, "SALSCHED delete") + QStringList{"SALSCHED insert"});
        const QString listed = testing::runSalary(withDb({"schedule"})).out;
        QVERIFY2(listed.endsWith("WG        5  2026-07-01     30000.00              0\n"), qPrintable(listed));

        const QString backup = data->dir.filePath("backup.sqlite"), restored = data->dir.filePath("restored.sqlite");
        r = testing::runSalary(withDb({"backup", backup}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = testing::runSalary({"restore", backup, "--db", restored});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(testing::runSalary({"schedule", "--db", restored}).out, listed);
    }

    void aFaultyFileOrAUserWithoutTheRightChangesNothing() {
        importSchedule();
        writeFile(csv, "grade,step,effective_date,annual_rate,waiting_weeks\nGS,100,2026-01-01,1,0\n");
        auto r = testing::runSalary(withDb({"schedule", "import", csv}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("line 2"), qPrintable(r.err));
        QString error;
        QVERIFY(data->store->grant("boss", &error));
        QVERIFY(data->store->revoke(model::Store::currentOsUser(), &error));
        writeFile(csv, kSchedule.left(kSchedule.indexOf('\n') + 1) + "GS,9,2026-01-01,1,0\n");
        for (const QStringList& args : {QStringList{"schedule", "import", csv}, QStringList{"increases", "apply"},
                                        QStringList{"schedule", "apply", "--effective", "2027-01-01"}}) {
            r = testing::runSalary(withDb(args));
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("Only a user who holds the update right"), qPrintable(r.err));
        }
        QCOMPARE(testing::runSalary(withDb({"schedule"})).out, kListing);
    }

    // The due report prices a step increase, and a projection pays it, by the stored
    // schedule: as the increases applied on September 30 would have it.
    void reportsTakeTheStoredSchedule_data() {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QDate>("nextStep");
        QTest::addColumn<QDate>("separated");
        QTest::addColumn<bool>("applied");  // salary increases apply stores a row by September 30

        QTest::newRow("due before September 30") << true << QDate(2027, 6, 7) << QDate() << true;
        QTest::newRow("due after September 30") << true << QDate(2027, 11, 1) << QDate() << false;
        QTest::newRow("separated before it falls due") << true << QDate(2027, 6, 7) << QDate(2027, 5, 1) << false;
        QTest::newRow("no schedule stored") << false << QDate(2027, 6, 7) << QDate() << false;
    }
    void reportsTakeTheStoredSchedule() {
        QFETCH(bool, scheduled);
        QFETCH(QDate, nextStep);
        QFETCH(QDate, separated);
        QFETCH(bool, applied);
        const QString name = QStringLiteral("DOE, JANE");
        data->addEmployee(name, {{"PAY_GRADE", "GS"}, {"PAY_STEP", "1"}, {"DATE_this_step", nextStep.addYears(-1)},
                                 {"DATE_NEXT_step", nextStep}});
        data->addPersonal(name, {{"DOS", separated.isValid() ? QVariant(separated) : QVariant()}});
        data->addHistory(name, QDate(2025, 10, 1),
                         {{"PD#", "PD7"}, {"Fund_Code", "A"}, {"Salary_History", 39000.0}, {"PerDay", 150.0}});
        if (scheduled)
            importSchedule();

        std::optional<calc::IncreaseCost> expected;
        QString error;
        if (scheduled) {
            const auto schedule = calc::storedSchedule(*data->store, &error);
            QVERIFY2(schedule, qPrintable(error));
            const auto personal = data->store->personalOf(name);
            expected = calc::nextIncreaseCost(*schedule, *data->store->employeeNamed(name),
                                              personal ? &*personal : nullptr, data->store->historyOf(name));
        }
        const QJsonArray lines = reportJson({"due", "--as-of", "2027-03-15", "--within", "365"})["lines"].toArray();
        QCOMPARE(lines.size(), 1);
        const QJsonObject line = lines.first().toObject();
        QCOMPARE(centsOf(line["rate_after"]), expected ? std::optional(expected->increase.AnnualCents) : std::nullopt);
        QCOMPARE(centsOf(line["increase_cost"]), expected ? expected->addedCents : std::nullopt);

        const auto total = [&](const QStringList& args) {
            return centsOf(reportJson(QStringList{"cost"} + args)["total"].toObject()["total"]);
        };
        const auto projected = total({"--as-of", "2027-03-15", "--projection"});
        QVERIFY(projected);
        const std::size_t rows = data->store->historyOf(name).size();
        if (scheduled)
            QCOMPARE(testing::runSalary(withDb({"increases", "apply", "--as-of", "2027-09-30"})).exitCode, 0);
        QCOMPARE(data->store->historyOf(name).size(), rows + (applied ? 1 : 0));
        QCOMPARE(projected, total({"--as-of", "2027-09-30"}));
    }

    void increasesApply_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QDate>("nextStep");
        QTest::addColumn<QDate>("separated");
        QTest::addColumn<QString>("listed");  // what the run tells of the employee

        QTest::newRow("one due, at the rate then in force")
            << "1" << "GS" << QDate(2027, 3, 1) << QDate()
            << "DOE, JANE: step 2 from 2027-03-01 at 42000.00 a year; next step 2028-02-28";
        QTest::newRow("two overdue, up to the top step")
            << "01" << "GS" << QDate(2026, 2, 2) << QDate()
            << "DOE, JANE: step 2 from 2026-02-02 at 41500.50 a year; next step 2027-02-01\n"
               "DOE, JANE: step 3 from 2027-02-01 at 43000.00 a year; next step none (top step)";
        QTest::newRow("not yet due") << "1" << "GS" << QDate(2027, 9, 1) << QDate() << "";
        QTest::newRow("separated before it falls due")
            << "1" << "GS" << QDate(2027, 3, 1) << QDate(2027, 1, 15) << "  DOE, JANE: ";
        QTest::newRow("grade the schedule lacks") << "1" << "WG" << QDate(2027, 3, 1) << QDate() << "  DOE, JANE: ";
        QTest::newRow("step not a number") << "x" << "GS" << QDate(2027, 3, 1) << QDate() << "  DOE, JANE: ";
    }
    void increasesApply() {
        QFETCH(QString, step);
        QFETCH(QString, grade);
        QFETCH(QDate, nextStep);
        QFETCH(QDate, separated);
        QFETCH(QString, listed);
        const QString name = QStringLiteral("DOE, JANE");
        data->addEmployee(name, {{"PAY_GRADE", grade}, {"PAY_STEP", step}, {"DATE_this_step", nextStep.addYears(-1)},
                                 {"DATE_NEXT_step", nextStep}});
        data->addPersonal(name, {{"DOS", separated.isValid() ? QVariant(separated) : QVariant()}});
        data->addHistory(name, QDate(2025, 10, 1), {{"PD#", "PD7"}, {"Fund_Code", "A"}, {"PerDay", 150.0}});
        importSchedule();
        const model::Record salary = *data->store->employeeNamed(name);
        const auto personal = data->store->personalOf(name);
        const std::vector<model::Record> history = data->store->historyOf(name);
        const QString asOf = QStringLiteral("2027-06-30");

        auto r = testing::runSalary(withDb({"increases", "apply", "--as-of", asOf, "--dry-run"}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(listed), qPrintable(r.out));
        QVERIFY(r.out.contains("dry run: nothing stored"));
        QCOMPARE(*data->store->employeeNamed(name), salary);
        QCOMPARE(data->store->historyOf(name), history);

        r = testing::runSalary(withDb({"increases", "apply", "--as-of", asOf}));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.contains("Left as they are:"), listed.startsWith("  "));
        QVERIFY2(r.out.contains(listed), qPrintable(r.out));

        // The rows of calc's plan, and one entry of the log for each field they changed.
        QString error;
        const auto schedule = calc::storedSchedule(*data->store, &error);
        QVERIFY2(schedule, qPrintable(error));
        const calc::StepIncreasePlan plan = calc::planStepIncreases(*schedule, salary, personal ? &*personal : nullptr,
                                                                    history, model::toYmd(QDate::fromString(asOf, Qt::ISODate)));
        std::vector<model::Record> expectedHistory = history;
        model::Record expectedSalary = salary;
        QStringList expectedEntries;
        if (!plan.due.Refusal)
            for (const model::RowChange& c : plan.changes) {
                if (c.kind == model::RowChange::Kind::Insert) {
                    expectedHistory.push_back(c.after);
                    expectedEntries << "SALHIST insert";
                    continue;
                }
                expectedSalary = c.after;
                for (const char* f : {"PAY_STEP", "DATE_this_step", "DATE_NEXT_step"})
                    if (c.before.value(f) != c.after.value(f))
                        expectedEntries << QStringLiteral("SALARY update %1").arg(f);
            }
        QCOMPARE(plan.changes.empty() || plan.due.Refusal, listed.isEmpty() || listed.startsWith("  "));
        const model::Record stored = *data->store->employeeNamed(name);
        for (const char* f : {"PAY_STEP", "DATE_this_step", "DATE_NEXT_step"})
            QCOMPARE(stored.value(f), expectedSalary.value(f));
        std::vector<model::Record> storedHistory = data->store->historyOf(name);
        QCOMPARE(storedHistory.size(), expectedHistory.size());
        for (std::size_t i = 0; i < storedHistory.size(); ++i) {
            storedHistory[i].rowId = expectedHistory[i].rowId = 0;
            QCOMPARE(storedHistory[i], expectedHistory[i]);
        }
        QCOMPARE(entriesOf(*data->store, "increases apply"), expectedEntries);
    }
};

QTEST_GUILESS_MAIN(TestScheduleCommands)
#include "test_schedule_commands.moc"
