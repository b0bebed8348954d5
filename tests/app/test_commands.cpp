/*
 * Checks the program's recompute, pay-period and help commands by exit code, printed text and
 * stored values. Before a test, init fills a fresh store with employees made for one case apiece;
 * a recompute test then runs the command on that store's path and compares the report with what
 * the store holds afterwards. The expected sums are worked by hand for the as-of date 1998-03-16,
 * so a change to that date or to init's data changes them too. Tests with a _data function take
 * their cases from its rows.
 */
#include "support/salary_process.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace salary;

// salary recompute and salary pay-period, run as a user runs them.
class TestCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

    using Run = testing::SalaryRun;
    static Run salary(const QStringList& args) { return testing::runSalary(args); }
    // The as-of date is fixed so that results do not depend on the day the test runs. Passing {}
    // replaces the default argument, and the command then runs without --json.
    Run recompute(const QStringList& more = {"--json"}) const {
        return salary(QStringList{"recompute", "--db", data->location, "--as-of", "1998-03-16"} + more);
    }

    // Reads through the test's own store object what the command wrote. The name must exist, since
    // the lookup's result is dereferenced at once.
    QVariant stored(const QString& name, const char* field) const {
        return data->store->employeeNamed(name)->value(field);
    }

    // With Start_Date Sunday, January 11, 1998, Net_Pay1 2 and Net_Pay2 3.
    void addPayEmployee(const QString& name, const QList<std::tuple<QDate, QVariant, QVariant>>& rows,
                        const QDate& dos = {}, const QDate& start = QDate(1998, 1, 11)) {
        // The expected totals count weekdays from October 1, 1997 to the as-of date: 119, of which
        // 73 come before this Start_Date and 46 after. Net_Pay1 is a percentage of the pay before
        // Start_Date, Net_Pay2 of the pay from it on. At 110 a day that makes 13090 in pay and
        // 8030 x 2% + 5060 x 3% = 312.40 net.
        data->addEmployee(name, {{"Start_Date", start}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        // A default QDate is invalid; the employee then gets no personal record here, and so no
        // DOS to end the pay.
        if (dos.isValid())
            data->addPersonal(name, {{"DOS", dos}});
        for (const auto& [date, perDay, award] : rows)
            data->addHistory(name, date, {{"PerDay", perDay}, {"Award_Amount", award}});
    }

    static QJsonObject employeeIn(const QJsonDocument& doc, const QString& name) {
        for (const QJsonValue& e : doc.object().value("employees").toArray())
            if (e.toObject().value("NAME").toString() == name)
                return e.toObject();
        return {};
    }

private slots:
    // Qt Test calls this before each test function and, for a test with data, before each row, so
    // one run never sees what another stored.
    void init() {
        data = std::make_unique<testing::TestStore>();
        const QVariant blank;
        // Work-year fraction and service time; no history, so no pay totals.
        data->addEmployee("W1 leaving after today", {{"TotalPay", 99.0}});
        // A DOS after the as-of date must change nothing: the fraction is 0.46, the same as for
        // W3, who has no DOS.
        data->addPersonal("W1 leaving after today", {{"DOS", QDate(1998, 6, 30)}});
        data->addEmployee("W2 entry after the year");
        data->addPersonal("W2 entry after the year", {{"EOD", QDate(1998, 10, 5)}});
        data->addEmployee("W3 entry in 1990");
        // Seven years reach June 15, 1997 and nine months more March 15, 1998. The 15th and 16th
        // then make 2 days, because the as-of day itself counts.
        data->addPersonal("W3 entry in 1990", {{"EOD", QDate(1990, 6, 15)}});
        data->addEmployee("W4 entered and left");
        data->addPersonal("W4 entered and left", {{"EOD", QDate(1998, 1, 5)}, {"DOS", QDate(1998, 2, 27)}});
        // The pay totals.
        addPayEmployee("P1 one rate", {{QDate(1997, 6, 2), 110.0, blank}});
        // Pay is 73 x 110 + 46 x 120 + 500 = 14050. The award adds nothing to net pay: 8030 x 2% +
        // 5520 x 3% = 326.20. In the history a row runs until the next row's date, so the first
        // covers 110 weekdays through November 2, which is 12100, and the award row shows its 500
        // alone.
        addPayEmployee("P2 rates and an award", {{QDate(1997, 6, 2), 110.0, blank},
                                                 {QDate(1997, 11, 3), blank, 500.0},
                                                 {QDate(1998, 1, 11), 120.0, blank}});
        // The day of leaving is still paid: 73 + 35 weekdays through February 27 make 108 x 110 =
        // 11880.
        addPayEmployee("P3 left in February", {{QDate(1997, 6, 2), 110.0, blank}}, QDate(1998, 2, 27));
        // Leaving before October 1 brings the year's totals to 0, while the history row still gets
        // its 55 weekdays from June 2 to August 15, 6050.
        addPayEmployee("P4 left before the year", {{QDate(1997, 6, 2), 110.0, blank}}, QDate(1997, 8, 15));
        // The rate is rounded to the cent before it is multiplied: 110.46 x 119 = 13144.74, where
        // 110.456 x 119 would come to 13144.26.
        addPayEmployee("P5 rate in mills", {{QDate(1997, 6, 2), 110.456, blank}});
        // A start and raise on Monday the 12th split the weekdays into 73 and 46 just as Sunday
        // the 11th does, so pay is that of P2 less the award, and net pay is the same.
        addPayEmployee("P6 start on a Monday",
                       {{QDate(1997, 6, 2), 110.0, blank}, {QDate(1998, 1, 12), 120.0, blank}}, {},
                       QDate(1998, 1, 12));
        addPayEmployee("P7 a row without date", {{QDate(1997, 6, 2), 110.0, blank}});
        // The July rate begins after the as-of date, so the totals stay those of P1.
        addPayEmployee("P8 a raise to come", {{QDate(1997, 6, 2), 110.0, blank}, {QDate(1998, 7, 1), 130.0, blank}});
        addPayEmployee("P9 leaving next year", {{QDate(1997, 6, 2), 110.0, blank}}, QDate(1998, 12, 31));
        // Leaving before Start_Date means the first percentage alone applies: 54 weekdays x 110 =
        // 5940, and 2% of that is 118.80.
        addPayEmployee("PA left in December", {{QDate(1997, 6, 2), 110.0, blank}}, QDate(1997, 12, 15));
        // No rate holds before November 17, so 86 weekdays are paid instead of 119: 40 at 2% and
        // 46 at 3%, which gives 8600 and 218.
        addPayEmployee("PB entered in November", {{QDate(1997, 11, 17), 100.0, blank}});
        // The rate in force on October 1 is the latest one before it, 110; the one from February
        // must leave no trace in the totals.
        addPayEmployee("PC two rates before", {{QDate(1997, 2, 3), 100.0, blank}, {QDate(1997, 6, 2), 110.0, blank}});
        // 88 weekdays at 110, 20 at 115 and 11 at 120 make 9680 + 2300 + 1320 = 13300.
        addPayEmployee("PD raises in Feb and Mar", {{QDate(1997, 6, 2), 110.0, blank},
                                                   {QDate(1998, 2, 2), 115.0, blank},
                                                   {QDate(1998, 3, 2), 120.0, blank}});
        addPayEmployee("PE a rate from 1995", {{QDate(1995, 6, 2), 100.0, blank}});
        // Inserted directly, with no Date_History set. Its rate of 999 must not reach the totals
        // of P7, and the 7 in Total_Paid shows later whether recompute touched the row.
        auto undated = model::Record::blank(model::TableId::Salhist);
        undated.setValue("NAME", "P7 a row without date");
        undated.setValue("PerDay", 999.0);
        undated.setValue("Total_Paid", 7.0);
        data->insert(undated);
    }
    void cleanup() { data.reset(); }

    void recomputeGivesTheWorkedResultsAndStoresThem() {
        const Run run = recompute();
        // Standard error, not a terminal here, gets the summary alone.
        QCOMPARE(run.err.section(" in ", 0, 0),
                 QString("Recomputed as of 1998-03-16: 18 employees read, 18 computed, 0 stored unchanged,"));
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(run.exitCode, 0);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &parseError);
        QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
        QCOMPARE(doc.object().value("as_of").toString(), QString("1998-03-16"));

        const QJsonArray employees = doc.object().value("employees").toArray();
        QStringList names;
        for (const QJsonValue& e : employees)
            names << e.toObject().value("NAME").toString();
        QStringList sorted = names;
        sorted.sort();
        // The report must come in name order. QString compares by code unit, so digits sort before
        // letters and P9 comes before PA.
        QCOMPARE(names, sorted);
        QCOMPARE(names.size(), 18);

        const auto w1 = employeeIn(doc, "W1 leaving after today");
        QCOMPARE(w1.value("WorkYearCalc").toDouble(), 0.46);
        // isNull holds for a key that is present with a null value. A missing key gives an
        // undefined value and would fail here.
        for (const char* notComputed : {"WorkYear", "WorkMonth", "WorkDay", "TotalPay", "TotalNet"})
            QVERIFY2(w1.value(notComputed).isNull(), notComputed);
        QCOMPARE(w1.value("history").toArray().size(), 0);
        // With no history to compute from, a TotalPay already in the store is kept, not cleared.
        QCOMPARE(stored("W1 leaving after today", "TotalPay").toDouble(), 99.0);

        const auto w2 = employeeIn(doc, "W2 entry after the year");
        QCOMPARE(w2.value("WorkYearCalc").toDouble(), 0.0);
        QCOMPARE(w2.value("WorkDay").toDouble(), 0.0);
        const auto w3 = employeeIn(doc, "W3 entry in 1990");
        QCOMPARE((QList<double>{w3.value("WorkYear").toDouble(), w3.value("WorkMonth").toDouble(),
                                w3.value("WorkDay").toDouble()}),
                 (QList<double>{7, 9, 2}));
        QCOMPARE(stored("W3 entry in 1990", "WorkMonth").toDouble(), 9.0);
        QCOMPARE(stored("W3 entry in 1990", "WorkYearCalc").toDouble(), 0.46);
        QCOMPARE(employeeIn(doc, "W4 entered and left").value("WorkYearCalc").toDouble(), 0.21);

        const struct {
            const char* name;
            double totalPay, totalNet;
            QList<QVariant> totalPaid;  // null: not computed
        } pay[] = {
            {"P1 one rate", 13090.0, 312.4, {22660.0}},
            {"P2 rates and an award", 14050.0, 326.2, {12100.0, 500.0, 5520.0}},
            {"P3 left in February", 11880.0, 276.1, {}},
            {"P4 left before the year", 0.0, 0.0, {6050.0}},
            {"P5 rate in mills", 13144.74, 313.71, {}},  // TotalNet stored to the cent
            {"P6 start on a Monday", 13550.0, 326.2, {}},
            {"P7 a row without date", 13090.0, 312.4, {22660.0, QVariant()}},
            {"P8 a raise to come", 13090.0, 312.4, {}},
            {"P9 leaving next year", 13090.0, 312.4, {}},
            {"PA left in December", 5940.0, 118.8, {}},
            {"PB entered in November", 8600.0, 218.0, {}},
            {"PC two rates before", 13090.0, 312.4, {}},
            {"PD raises in Feb and Mar", 13300.0, 318.7, {}},
            {"PE a rate from 1995", 11900.0, 284.0, {}},
        };
        for (const auto& c : pay) {
            const auto e = employeeIn(doc, c.name);
            QCOMPARE(e.value("TotalPay").toDouble(), c.totalPay);
            QCOMPARE(e.value("TotalNet").toDouble(), c.totalNet);
            QCOMPARE(stored(c.name, "TotalPay").toDouble(), c.totalPay);
            QCOMPARE(stored(c.name, "TotalNet").toDouble(), c.totalNet);
            // An empty list means that the history is not compared for this case, not that the
            // employee has none.
            if (c.totalPaid.isEmpty())
                continue;
            QList<QVariant> got;
            for (const QJsonValue& row : e.value("history").toArray())
            {
                const QJsonValue paid = row.toObject().value("Total_Paid");
                got << (paid.isNull() ? QVariant() : QVariant(paid.toDouble()));
            }
            QCOMPARE(got, c.totalPaid);
        }
        const auto p2 = employeeIn(doc, "P2 rates and an award").value("history").toArray();
        QCOMPARE(p2.at(1).toObject().value("Date_History").toString(), QString("1997-11-03"));
        // The undated row comes after the dated one, in the store's list as in the report, so
        // index 1 is the row inserted by hand.
        const auto p7 = data->store->historyOf("P7 a row without date");
        QCOMPARE(p7.at(0).value("Total_Paid").toDouble(), 22660.0);
        QCOMPARE(p7.at(1).value("Total_Paid").toDouble(), 7.0);  // not computed: stays
        QVERIFY(employeeIn(doc, "P7 a row without date").value("history").toArray().at(1).toObject()
                    .value("Date_History").isNull());

        // Again, and after a run for another day: most results are then taken as
        // stored instead of computed, and the report is the same to the byte.
        const Run again = recompute();
        QCOMPARE(again.out, run.out);
        QVERIFY2(again.err.startsWith("Recomputed as of 1998-03-16: 18 employees read, 2 computed, 16 stored unchanged, in "),
                 qPrintable(again.err));
        QVERIFY(salary({"recompute", "--db", data->location, "--as-of", "1998-03-17"}).exitCode == 0);
        QCOMPARE(recompute().out, run.out);
        QCOMPARE(recompute({"--list"}).out, recompute({"--list"}).out);
    }

    // Entry days that some months lack: the anniversary falls on the month's last day.
    void serviceTimeAsOfTheDayGiven_data() {
        QTest::addColumn<QDate>("eod");
        QTest::addColumn<QString>("asOf");
        QTest::addColumn<QList<double>>("expected");  // WorkYear, WorkMonth, WorkDay
        // Whole months are counted first, then days with both ends included: nine months from
        // March 31 reach December 31, and from there through January 5 are 6 days.
        QTest::newRow("March 31") << QDate(2000, 3, 31) << "2001-01-05" << QList<double>{0, 9, 6};
        // February 2001 has no 30th, so the first month ends on the 28th; the 28th through March 5
        // are 6 days.
        QTest::newRow("January 30") << QDate(2001, 1, 30) << "2001-03-05" << QList<double>{0, 1, 6};
        QTest::newRow("February 29, a year on") << QDate(2000, 2, 29) << "2001-03-01" << QList<double>{1, 0, 2};
        // The anniversary itself counts as day 1, so the day count here is 1 and not 0.
        QTest::newRow("February 29, on February 28") << QDate(2000, 2, 29) << "2002-02-28" << QList<double>{2, 0, 1};
        // Months are counted from the entry day, so two of them reach March 31. Going on from
        // February 29 instead would reach March 29 and give 8 days.
        QTest::newRow("January 31 in April") << QDate(2000, 1, 31) << "2000-04-05" << QList<double>{0, 2, 6};
        QTest::newRow("August 31") << QDate(1999, 8, 31) << "2000-03-01" << QList<double>{0, 6, 2};
        QTest::newRow("February 29, four years on") << QDate(2000, 2, 29) << "2004-03-01" << QList<double>{4, 0, 2};
        // The next month would end on February 28, after the as-of day, so months stay 0 and
        // January 31 through February 15 make 16 days.
        QTest::newRow("January 31, five years on") << QDate(2000, 1, 31) << "2005-02-15" << QList<double>{5, 0, 16};
    }
    void serviceTimeAsOfTheDayGiven() {
        QFETCH(QDate, eod);
        QFETCH(QString, asOf);
        QFETCH(QList<double>, expected);
        // A store with one employee of its own, so the employees from init take no part in the
        // run.
        testing::TestStore one;
        one.addEmployee("Abbot");
        one.addPersonal("Abbot", {{"EOD", eod}});
        const Run run = salary({"recompute", "--db", one.location, "--as-of", asOf, "--json"});
        QCOMPARE(run.exitCode, 0);
        const auto e = employeeIn(QJsonDocument::fromJson(run.out.toUtf8()), "Abbot");
        QCOMPARE((QList<double>{e.value("WorkYear").toDouble(), e.value("WorkMonth").toDouble(),
                                e.value("WorkDay").toDouble()}),
                 expected);
        QCOMPARE(one.store->employeeNamed("Abbot")->value("WorkDay").toDouble(), expected.at(2));
    }

    // A rate stored before amounts had a range gives totals beyond every field's: the
    // run stops with the reason, prints no inf, and stores nothing.
    void recomputeRefusesTotalsOutOfRange() {
        // 119 weekdays at 1e17 come to 1.19e19, far beyond the 35,000,000,000,000 in the message.
        addPayEmployee("PF a rate out of range", {{QDate(1997, 6, 2), 1e17, QVariant()}});
        const Run run = recompute();
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("PF a rate out of range: TotalPay takes amounts from -35,000,000,000,000.00"), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY(!run.err.contains("inf") && !run.err.contains("nan"));
        // The refusal for one employee holds back the results of P1 too, although those are in
        // range.
        QVERIFY(stored("P1 one rate", "TotalPay").isNull());
        QVERIFY(stored("PF a rate out of range", "TotalPay").isNull());
    }

    void recomputeListsATableOnlyWhenAsked() {
        const Run quiet = recompute({});
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.out, QString());
        QVERIFY2(quiet.err.startsWith("Recomputed as of"), qPrintable(quiet.err));
        QVERIFY(stored("P1 one rate", "TotalPay").isValid());
        QCOMPARE(recompute({"--quiet"}).err, QString());
        const Run run = recompute({"--list"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n');
        const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("P1 one rate"); });
        QVERIFY(line != lines.end());
        QVERIFY2(line->contains("13090.00") && line->contains("312.40") && line->contains("0.46"), qPrintable(*line));
        // The line after the employee's own is the first history row. The table writes dates month
        // first, unlike the JSON.
        QVERIFY2((line + 1)->contains("06/02/1997") && (line + 1)->contains("22660.00"), qPrintable(*(line + 1)));
    }

    void aFailureStoresNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refuseLastEmployee");
        // Qt Test calls the _data function before init, when there is no store yet, so %db and
        // %dir hold the places of paths that the test fills in for each row.
        const QStringList run{"recompute", "--db", "%db", "--as-of", "1998-03-16"};
        // Exit code 2 is for a command line that is wrong, 1 for a run that was accepted and then
        // failed.
        QTest::newRow("unknown option") << run + QStringList{"--bogus"} << 2 << "Unknown option --bogus" << false;
        QTest::newRow("stray argument") << run + QStringList{"now"} << 2 << "Usage: salary recompute" << false;
        QTest::newRow("bad as-of") << QStringList{"recompute", "--db", "%db", "--as-of", "1998-13-01"} << 2
                                   << "--as-of expects a date" << false;
        QTest::newRow("store that cannot be opened")
            << QStringList{"recompute", "--db", "%dir", "--as-of", "1998-03-16"} << 1 << "cannot be opened" << false;
        QTest::newRow("store refuses a write at the end") << run << 1 << "integer overflow" << true;
    }
    void aFailureStoresNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, refuseLastEmployee);
        if (refuseLastEmployee) {
            // The index covers rows that meet its WHERE, and TotalPay of P7 is still null here, so
            // creating it computes nothing. Once recompute stores that total, the row enters the
            // index, and abs() of the smallest 64-bit integer, which has no positive counterpart,
            // fails with "integer overflow".
            QSqlQuery q(data->store->database());
            // An index whose value cannot be computed for the last employee's results: a
            // trigger added for it would be found at open, before anything is written.
            QVERIFY2(q.exec("CREATE INDEX refuse ON \"SALARY\" (abs(-9223372036854775808)) WHERE \"NAME\" = "
                            "'P7 a row without date' AND \"TotalPay\" IS NOT NULL"),
                     qPrintable(q.lastError().text()));
        }
        args.replaceInStrings("%db", data->location);
        args.replaceInStrings("%dir", data->dir.path());
        const Run run = salary(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // Nulls in a work-year field, a pay total and a history row show that nothing written
        // before the failure was kept.
        QVERIFY(stored("W1 leaving after today", "WorkYearCalc").isNull());
        QVERIFY(stored("P1 one rate", "TotalPay").isNull());
        QVERIFY(data->store->historyOf("P1 one rate").at(0).value("Total_Paid").isNull());
    }

    void payPeriod_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The expected amounts fit base / 2087 x 8 for each weekday, rounded once at the end.
        // 41740 gives 160 a day and 1600.00 for ten days; 50000 gives 1916.63, where a daily rate
        // rounded to the cent would give 1916.60.
        QTest::newRow("ten workdays") << QStringList{"41740", "3-2-1998", "3-13-1998"} << 0 << "1600.00\n" << "";
        QTest::newRow("two-digit years") << QStringList{"50000", "03-02-98", "03-13-98"} << 0 << "1916.63\n" << "";
        // A period that ends before it begins is no error: it has no workdays and pays 0.00.
        QTest::newRow("first after last") << QStringList{"41740", "3-13-1998", "3-2-1998"} << 0 << "0.00\n" << "";
        QTest::newRow("no calendar day") << QStringList{"41740", "13-45-98", "3-13-1998"} << 2 << ""
                                         << "FIRST \"13-45-98\" names no calendar day";
        QTest::newRow("no amount") << QStringList{"lots", "3-2-1998", "3-13-1998"} << 2 << "" << "BASE \"lots\"";
        QTest::newRow("missing day") << QStringList{"41740", "3-2-1998"} << 2 << "" << "Usage: salary pay-period";
        // March 7 to 11 is Monday to Friday in 2050, five days at 160. Read as 1950 it would run
        // from Tuesday to Saturday and pay 640.
        QTest::newRow("four-digit year 2050") << QStringList{"41740", "3-7-2050", "3-11-2050"} << 0 << "800.00\n" << "";
        // These 73,049 days run from a Monday to a Thursday: 10,435 weeks and 4 days, so 52,179
        // weekdays enter the amount.
        QTest::newRow("the largest base over two centuries")
            << QStringList{"999999999.99", "1-1-1900", "12-31-2099"} << 0 << "200015333011.90\n" << "";  // 52183 workdays
        // 1e308 is read as a number and refused for its size, while "inf" below is refused as no
        // number, hence the two messages.
        QTest::newRow("base out of range") << QStringList{"1e308", "3-2-1998", "3-13-1998"} << 2 << ""
                                           << "BASE takes amounts from -999";
        QTest::newRow("infinite base") << QStringList{"inf", "3-2-1998", "3-13-1998"} << 2 << "" << "BASE \"inf\" is no amount";
        QTest::newRow("year before 1900") << QStringList{"41740", "3-2-1898", "3-13-1998"} << 2 << ""
                                          << "FIRST \"3-2-1898\" names no calendar day from 1900 to 2099";
    }
    void payPeriod() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run run = salary(QStringList{"pay-period"} + args);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        // An empty err demands that standard error stays empty; any other text need only occur in
        // it.
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
    }

    // salary help [COMMAND] is salary [COMMAND] --help; anything else is a usage error.
    void helpTellsOfTheProgramOrOneCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the program") << QStringList{"help"} << 0 << "Usage: salary [--db PATH]";
        QTest::newRow("a command") << QStringList{"help", "export-csv"} << 0 << "Usage: salary export-csv (DIR | --xlsx FILE)";
        QTest::newRow("no such command") << QStringList{"help", "exports"} << 2 << "There is no command exports.";
        // The message names the second argument, the first one too many.
        QTest::newRow("two commands") << QStringList{"help", "info", "users"} << 2
                                      << "help takes at most one command, not users.";
    }
    void helpTellsOfTheProgramOrOneCommand() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        const Run r = salary(args);
        QCOMPARE(r.exitCode, exitCode);
        // Help that was asked for goes to standard output, a usage error to standard error.
        QVERIFY2((exitCode == 0 ? r.out : r.err).contains(shown), qPrintable(r.out + r.err));
    }
};

// This main creates a QCoreApplication, so the tests need no display. The class is declared in a
// .cpp file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
