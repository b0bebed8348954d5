/*
 * Types salary-history rows into the maintenance form with mouse and key events and checks the pay
 * totals that result. One test runs worked examples, from an empty history to a press of Save. The
 * other seeds random employees, types one more row into each, and compares what the form stored
 * with what a recompute run writes into a copy of the same database. Both go through typeRow,
 * which needs the Salary tab in front and reaches the table's editors through column, openCell and
 * typeCell.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "support/form_fixture.h"
#include "support/salary_process.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include <cmath>

using namespace salary;

namespace {

struct TypedRow {
    // Dates are six digits, month first: "060297" is June 2, 1997.
    QString date, perDay, award;  // as typed; blank cells are not typed
};

// Amounts are compared as whole cents, because a double such as 13144.74 times 100 need not be
// exactly 1314474; llround settles it. A null value counts as 0 cents.
qint64 cents(const QVariant& v) { return std::llround(v.toDouble() * 100); }

}  // namespace

// Lets a QList<TypedRow> travel in the QVariant behind addColumn and QFETCH. The macro has to
// stand at global scope, after the type and outside the namespace.
Q_DECLARE_METATYPE(TypedRow)

// The pay totals of the maintenance form, with the history rows typed in as a user
// does, against the known examples and against what recompute stores.
class TestPayTotalsTyped : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    QTableView* history() const { return f->widget<QTableView>("SALHIST"); }
    void clickTab(const char* tab) { QTest::mouseClick(f->widget(tab), Qt::LeftButton, {}, QPoint(5, 5)); }
    // The object is looked up before the click so that a wrong name fails with that name as the
    // message. QVERIFY2 returns from the function it stands in, so a helper that uses it must
    // return void.
    void click(const char* name) {
        QWidget* w = f->form->object(name);
        QVERIFY2(w, name);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Finds a column by the caption in its header, not by a field name, so "Award Amount" is
    // spelled with a space here while the stored field is Award_Amount. An unknown caption gives
    // -1, from which the model makes an invalid index.
    int column(const char* caption) const {
        for (int c = 0; c < history()->model()->columnCount(); ++c)
            if (history()->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // A table's cell editors are children of its viewport. Qt deletes a closed editor later, not
    // at once, so a hidden one may still be among them; the visible one is the cell being edited.
    QLineEdit* openCell() const {
        for (auto* e : history()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // The first key opens the cell's editor, the rest go into it.
    void typeCell(int row, const char* caption, const QString& text) {
        // The text must not be empty, since its first character is taken by position; typeRow
        // skips blank cells for that reason.
        const QModelIndex index = history()->model()->index(row, column(caption));
        // The click is only for reaching another cell. Scrolling comes first because visualRect
        // gives a usable point only for a cell that is in view.
        if (history()->currentIndex() != index) {
            history()->scrollTo(index);
            QTest::mouseClick(history()->viewport(), Qt::LeftButton, {}, history()->visualRect(index).center());
        }
        QTest::keyClick(history(), text.at(0).toLatin1());
        QLineEdit* editor = openCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, text.mid(1));
    }
    // Typed after the rows shown, with the focus in the table.
    void typeRow(const TypedRow& r) {
        // Clicking a cell of the first row puts the focus in the table, which makes INSERT add a
        // history row and not an employee. With no rows the index is invalid and has no rectangle,
        // hence the fixed point.
        const QModelIndex first = history()->model()->index(0, column("Remarks"));
        history()->scrollTo(first);
        // An empty table takes a click anywhere.
        QTest::mouseClick(history()->viewport(), Qt::LeftButton, {},
                          first.isValid() ? history()->visualRect(first).center() : QPoint(5, 5));
        click("INSERT");
        // Taken right after the insertion and used for the later cells, so the row has to keep its
        // place while its date, rate and award are typed, even when the date is earlier than those
        // above it.
        const int row = f->form->cursor().historyIndex();
        // The new row opens with its date being edited, today's selected.
        QLineEdit* date = openCell();
        QVERIFY(date);
        // The selected date is replaced by the first digit typed, so nothing has to be cleared
        // beforehand.
        QTest::keyClicks(date, r.date);
        if (!r.perDay.isEmpty())
            typeCell(row, "PerDay", r.perDay);
        if (!r.award.isEmpty())
            typeCell(row, "Award Amount", r.award);
    }

private slots:
    // QtTest calls this before each data row too, so every example starts with an empty history.
    void init() { f = std::make_unique<testing::FormFixture>(); }
    void cleanup() { f.reset(); }

    // Today Monday, March 16, 1998; Net_Pay1 2 and Net_Pay2 3.
    void theExamplesTypedRowByRow_data() {
        QTest::addColumn<QList<TypedRow>>("rows");
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QDate>("dos");
        QTest::addColumn<double>("totalPay");
        QTest::addColumn<double>("totalNet");
        QTest::addColumn<QList<double>>("totalPaid");  // empty: not checked
        const QDate jan11(1998, 1, 11);
        const QList<double> unchecked;
        // 119 workdays at 110.00 make 13090.00. Of these, 73 fall before January 11 at 2 per cent
        // (160.60) and 46 from then on at 3 per cent (151.80), which gives the net of 312.40.
        QTest::newRow("one rate") << QList<TypedRow>{{"060297", "110", ""}} << jan11 << QDate() << 13090.0 << 312.4
                                  << unchecked;
        // The award adds 500.00 to the pay but nothing to the net: 73 x 110 + 46 x 120 + 500 =
        // 14050. It also ends the first row's own span, whose Total_Paid covers the 110 workdays
        // from June 2 up to November 3.
        QTest::newRow("an award between two rates")
            << QList<TypedRow>{{"060297", "110", ""}, {"110397", "", "500"}, {"011198", "120", ""}} << jan11
            << QDate() << 14050.0 << 326.2 << QList<double>{12100.0, 500.0, 5520.0};
        QTest::newRow("a rate entered in advance")
            << QList<TypedRow>{{"060297", "110", ""}, {"070198", "130", ""}} << jan11 << QDate() << 13090.0 << 312.4
            << unchecked;
        // The last day counts: 73 workdays before January 11 and 35 from January 12 through
        // February 27 make 108 x 110 = 11880.
        QTest::newRow("separated in February") << QList<TypedRow>{{"060297", "110", ""}} << jan11
                                               << QDate(1998, 2, 27) << 11880.0 << 276.1 << unchecked;
        // No pay falls in the year, yet the row keeps its own total: 55 workdays from June 2
        // through August 15 at 110.00.
        QTest::newRow("separated before the year") << QList<TypedRow>{{"060297", "110", ""}} << jan11
                                                   << QDate(1997, 8, 15) << 0.0 << 0.0 << QList<double>{6050.0};
        QTest::newRow("separated after today") << QList<TypedRow>{{"060297", "110", ""}} << jan11
                                               << QDate(1998, 12, 31) << 13090.0 << 312.4 << unchecked;
        // The expected pay rests on the rate rounded to the cent: 119 x 110.46 = 13144.74, where
        // 110.456 unrounded would give 13144.26.
        QTest::newRow("a rate of a tenth of a cent")
            << QList<TypedRow>{{"060297", "110.456", ""}} << jan11 << QDate() << 13144.74 << 313.71 << unchecked;
        QTest::newRow("a first rate in the year") << QList<TypedRow>{{"111797", "100", ""}} << jan11 << QDate()
                                                  << 8600.0 << 218.0 << unchecked;
        QTest::newRow("an earlier rate in the window")
            << QList<TypedRow>{{"020397", "100", ""}, {"060297", "110", ""}} << jan11 << QDate() << 13090.0 << 312.4
            << unchecked;
        // The same rows as in the award example, so the same totals; Total_Paid is expected in
        // date order, not in the order of typing.
        QTest::newRow("typed out of order")
            << QList<TypedRow>{{"011198", "120", ""}, {"060297", "110", ""}, {"110397", "", "500"}} << jan11
            << QDate() << 14050.0 << 326.2 << QList<double>{12100.0, 500.0, 5520.0};
        QTest::newRow("a start on a Monday") << QList<TypedRow>{{"060297", "110", ""}, {"011298", "120", ""}}
                                             << QDate(1998, 1, 12) << QDate() << 13550.0 << 326.2 << unchecked;
        // 88 workdays at 110, 20 at 115 from February 2 and 11 at 120 from March 2: 9680 + 2300 +
        // 1320 = 13300.
        QTest::newRow("each raise from its own date")
            << QList<TypedRow>{{"060297", "110", ""}, {"020298", "115", ""}, {"030298", "120", ""}} << jan11
            << QDate() << 13300.0 << 318.7 << unchecked;
    }
    void theExamplesTypedRowByRow() {
        QFETCH(QList<TypedRow>, rows);
        QFETCH(QDate, startDate);
        QFETCH(QDate, dos);
        QFETCH(double, totalPay);
        QFETCH(double, totalNet);
        QFETCH(QList<double>, totalPaid);
        f->data.addEmployee("Baker", {{"Start_Date", startDate}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        // An invalid DOS stands for an employee who has not separated; no personal row is added
        // then.
        if (dos.isValid())
            f->data.addPersonal("Baker", {{"DOS", dos}});
        auto& form = f->open(forms::maintenanceVariant());
        clickTab("Salary_tab");
        for (const TypedRow& r : rows)
            typeRow(r);
        click("Save");
        QCOMPARE(f->infos, QStringList());
        QCOMPARE(cents(form.value("TotalPay")), std::llround(totalPay * 100));
        QCOMPARE(cents(form.value("TotalNet")), std::llround(totalNet * 100));
        for (int i = 0; i < totalPaid.size(); ++i)
            QCOMPARE(cents(form.cursor().historyValue(i, "Total_Paid")), std::llround(totalPaid[i] * 100));
    }

    // Random histories, one more row typed into each: what DONE shows and stores is
    // what recompute stores for the same rows, to the cent.
    void doneGivesWhatRecomputeGives() {
        // The fixed seed makes each run draw the same data. Adding, removing or moving a draw
        // changes all that follow it.
        QRandomGenerator random(19980316);
        // The upper bound of bounded is exclusive, so the last date that can come out is December
        // 30 of toYear.
        const auto day = [&random](int fromYear, int toYear) {
            const QDate first(fromYear, 1, 1);
            return first.addDays(random.bounded(static_cast<int>(first.daysTo(QDate(toYear, 12, 31)))));
        };
        // Rates run from 50.00 to 349.999, the third decimal being there to exercise rounding.
        const auto rate = [&random] { return (5000 + random.bounded(30000)) / 100.0 + random.bounded(10) / 1000.0; };
        constexpr int kEmployees = 12;
        for (int e = 0; e < kEmployees; ++e) {
            const QString name = QStringLiteral("Employee %1").arg(e, 2, 10, QChar('0'));
            QVariantMap salary{{"Net_Pay1", random.bounded(50) / 10.0}, {"Net_Pay2", random.bounded(50) / 10.0}};
            if (random.bounded(10) > 0)
                salary["Start_Date"] = day(1997, 1998);
            f->data.addEmployee(name, salary);
            QVariantMap personal{{"EOD", day(1980, 1997)}};
            if (random.bounded(5) == 0)
                personal["DOS"] = day(1997, 1999);
            f->data.addPersonal(name, personal);
            // Up to three rows, each with a rate, an award, both or neither.
            for (int h = random.bounded(4); h > 0; --h) {
                QVariantMap row;
                if (random.bounded(10) > 0)
                    row["PerDay"] = rate();
                if (random.bounded(6) == 0)
                    row["Award_Amount"] = random.bounded(100000) / 100.0;
                f->data.addHistory(name, day(1996, 1998), row);
            }
        }
        auto& form = f->open(forms::maintenanceVariant());
        for (int e = 0; e < kEmployees; ++e) {
            clickTab("Salary_tab");
            const QDate typed = day(1996, 1998);
            typeRow({typed.toString("MMddyy"), QString::number(rate(), 'f', 3),
                     random.bounded(4) == 0 ? QString::number(random.bounded(1000)) : QString()});
            click("Save");
            // Save recomputes just the panel in front, so it is pressed on the Salary tab for the
            // pay totals and again here for the service time compared below.
            clickTab("Summary_Tab");
            click("Save");
            QCOMPARE(f->infos, QStringList());
            click("Next_Record");
        }
        // Closing has to succeed before the copy is made, so that the last employee's results are
        // in the store as well.
        form.window()->close();
        QVERIFY(form.isClosed());

        // The same rows, recomputed by the batch command in a copy of the store.
        const QString copy = f->data.dir.filePath("recomputed.sqlite");
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which requires that neither is still in use.
            auto db = QSqlDatabase::addDatabase("QSQLITE", "copy");
            db.setDatabaseName(f->data.location);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("VACUUM INTO '%1'").arg(copy)));
        }
        QSqlDatabase::removeDatabase("copy");
        // The date has to be the fixture's today, or the two sides would count different workdays.
        const auto run = testing::runSalary({"recompute", "--db", copy, "--as-of", "1998-03-16"});
        QCOMPARE(run.exitCode, 0);

        QString error;
        const auto recomputed = model::Store::open(copy, &error);
        QVERIFY2(recomputed, qPrintable(error));
        int rows = 0;
        for (int e = 0; e < kEmployees; ++e) {
            const QString name = QStringLiteral("Employee %1").arg(e, 2, 10, QChar('0'));
            const auto byForm = f->data.store->employeeNamed(name);
            const auto byBatch = recomputed->employeeNamed(name);
            QVERIFY(byForm && byBatch);
            for (const char* result : {"TotalPay", "TotalNet", "WorkYear", "WorkMonth", "WorkDay"})
                QVERIFY2(byForm->value(result) == byBatch->value(result),
                         qPrintable(QStringLiteral("%1 %2: %3 by the form, %4 by recompute")
                                        .arg(name, result, byForm->value(result).toString(),
                                             byBatch->value(result).toString())));
            const auto formRows = f->data.store->historyOf(name);
            const auto batchRows = recomputed->historyOf(name);
            QCOMPARE(formRows.size(), batchRows.size());
            for (std::size_t i = 0; i < formRows.size(); ++i, ++rows)
                QVERIFY2(formRows[i].value("Total_Paid") == batchRows[i].value("Total_Paid"),
                         qPrintable(QStringLiteral("%1 row %2").arg(name).arg(i)));
        }
        // The typed rows alone account for 12, so a higher count shows that seeded rows were
        // compared too.
        QVERIFY(rows > kEmployees);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestPayTotalsTyped)
#include "test_pay_totals_typed.moc"
