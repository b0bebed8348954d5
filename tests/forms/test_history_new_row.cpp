#include "calc/pay_rates.h"
#include "forms/paydesk/paydesk_variant.h"
#include "host/formats.h"
#include "support/form_driver.h"

#include <QScrollBar>
#include <QtTest>

using namespace salary;

// A new salary-history row is ready to fill: dated today, with the position and the
// account codes of the row before, its date being edited where the user sees it; the
// rates follow the salary typed, and a row left as it came is dropped.
class TestHistoryNewRow : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

    QTableView* history() const { return user->history(); }
    QString shown(int row, const char* caption) const {
        return history()->model()->index(row, user->column(caption)).data().toString();
    }
    static QString money(double amount) { return host::formatValue(host::DisplayFormat::WindowsCurrency, amount); }
    // The cell being edited, and where it stands.
    QModelIndex editedCell() const {
        QLineEdit* editor = user->openCell();
        return editor ? history()->indexAt(editor->geometry().center()) : QModelIndex();
    }
    void pressInsert() { QTest::keyClick(history(), Qt::Key_Insert); }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();  // today March 16, 1998
        f->data.addEmployee("ALDEN, MARGO");
        // More rows than the frame shows.
        for (int i = 0; i < 9; ++i)
            f->data.addHistory("ALDEN, MARGO", QDate(1990 + i, 6, 2),
                               {{"Salary_History", 40000.0 + i}, {"PD#", QString("PD-%1").arg(i)}, {"Fund_Code", "F"},
                                {"Program_Code", QString("P%1").arg(i)}, {"Org_Code", QString("ORG%1").arg(i)}});
        f->data.addEmployee("BAKER, JO");
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        f->open(forms::maintenanceVariant());
        user->clickTab("Salary_tab");
    }
    void cleanup() {
        user.reset();
        f.reset();
    }

    void ratesAreTakenOnTheSalarysCents_data() {
        QTest::addColumn<qint64>("salary");  // cents
        QTest::addColumn<QList<qint64>>("rates");
        QTest::newRow("a salary") << qint64(4727100) << QList<qint64>{2265, 18120, 90601, 181202};
        // 20.004998 an hour: 40 and 80 times the rounded PerHr would be 800.00 and
        // 1,600.00; each rate is rounded on its own.
        QTest::newRow("just under half a cent an hour") << qint64(4175043) << QList<qint64>{2000, 16004, 80020, 160040};
        QTest::newRow("whole hours") << qint64(2087 * 5000) << QList<qint64>{5000, 40000, 200000, 400000};
        QTest::newRow("a cent") << qint64(1) << QList<qint64>{0, 0, 0, 0};
        QTest::newRow("below zero, as above it") << qint64(-4727100) << QList<qint64>{-2265, -18120, -90601, -181202};
        QTest::newRow("the largest typed amount")
            << qint64(99999999999) << QList<qint64>{47915668, 383325347, 1916626737, 3833253474};
    }
    void ratesAreTakenOnTheSalarysCents() {
        QFETCH(qint64, salary);
        QFETCH(QList<qint64>, rates);
        const calc::PayRates r = calc::RatesFromSalary(salary);
        QCOMPARE((QList<qint64>{r.PerHr, r.PerDay, r.PerWeek, r.PerPeriod}), rates);
    }

    void insertedRowIsDatedTodayAndCarriesTheRowBefore() {
        // Scrolled to the right, on an early row.
        user->clickCell(0, user->column("Org\nCode"));
        QVERIFY(history()->horizontalScrollBar()->value() > 0);
        pressInsert();
        QCOMPARE(history()->model()->rowCount(), 10);
        QCOMPARE(f->form->cursor().historyIndex(), 9);
        QCOMPARE(shown(9, "Date"), QString("03/16/98"));
        for (const char* caption : {"PD#", "Fund\nCode", "Program\nCode", "Org\nCode"})
            QCOMPARE(shown(9, caption), shown(8, caption));
        QCOMPARE(shown(9, "Salary"), QString());
        QCOMPARE(shown(9, "Remarks"), QString());
        // In view, its date being edited.
        QCOMPARE(editedCell(), history()->model()->index(9, 0));
        QCOMPARE(history()->horizontalScrollBar()->value(), 0);
        QVERIFY(history()->viewport()->rect().contains(history()->visualRect(history()->model()->index(9, 0))));
        QCOMPARE(QApplication::focusWidget(), user->openCell());
        // Typed over, the date is the one typed.
        QTest::keyClicks(user->openCell(), "040198");
        QTest::keyClick(user->openCell(), Qt::Key_Tab);
        QCOMPARE(f->form->cursor().historyValue(9, "Date_History"), QVariant(QDate(1998, 4, 1)));
        // Tab goes on to the Salary, being edited in its turn.
        QCOMPARE(editedCell(), history()->model()->index(9, user->column("Salary")));
    }

    // Left as it came, by a move, a store, another insert or another employee, the new
    // row is dropped and nothing is stored.
    void anUntouchedNewRowIsDropped_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("another row") << "row";
        QTest::newRow("stored") << "store";
        QTest::newRow("inserted again") << "insert";
        QTest::newRow("another employee") << "employee";
    }
    void anUntouchedNewRowIsDropped() {
        QFETCH(QString, how);
        user->clickCell(8, user->column("Salary"));
        QTest::keyClick(history(), Qt::Key_S, Qt::ControlModifier);  // nothing else left to store
        pressInsert();
        QCOMPARE(history()->model()->rowCount(), 10);
        if (how == "row") {
            user->clickCell(3, user->column("Salary"));
        } else if (how == "store") {
            QTest::keyClick(user->openCell(), Qt::Key_S, Qt::ControlModifier);
        } else if (how == "insert") {
            QTest::keyClick(user->openCell(), Qt::Key_Insert);
            QCOMPARE(history()->model()->rowCount(), 10);
            user->clickCell(3, user->column("Salary"));
        } else {
            user->click("Next_Record");
            user->click("Prev_Record");
        }
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        QCOMPARE(history()->model()->rowCount(), 9);
        QCOMPARE(f->data.store->historyOf("ALDEN, MARGO").size(), std::size_t(9));
    }

    // PerHr, PerDay, PerWeek and PerPeriod follow the salary typed; one typed by hand
    // stays; undo takes the salary back with what followed it.
    void typedSalaryOffersTheRates() {
        user->clickCell(8, user->column("Remarks"));
        pressInsert();
        QTest::keyClick(user->openCell(), Qt::Key_Tab);  // today's date, as offered
        user->typeCell(9, "Salary", "47271");
        QTest::keyClick(user->openCell(), Qt::Key_Tab);
        QCOMPARE((QStringList{shown(9, "PerHr"), shown(9, "PerDay"), shown(9, "PerWeek"), shown(9, "PerPeriod")}),
                 (QStringList{money(22.65), money(181.20), money(906.01), money(1812.02)}));
        user->typeCell(9, "PerWeek", "900");
        QTest::keyClick(user->openCell(), Qt::Key_Return);
        user->typeCell(9, "Salary", "52174.99");
        QTest::keyClick(user->openCell(), Qt::Key_Return);
        QCOMPARE((QStringList{shown(9, "PerHr"), shown(9, "PerDay"), shown(9, "PerWeek"), shown(9, "PerPeriod")}),
                 (QStringList{money(25.00), money(200.00), money(900.00), money(2000.00)}));
        QTest::keyClick(history(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE((QStringList{shown(9, "Salary"), shown(9, "PerHr"), shown(9, "PerWeek"), shown(9, "PerPeriod")}),
                 (QStringList{money(47271.00), money(22.65), money(900.00), money(1812.02)}));
        QTest::keyClick(history(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
        const auto stored = f->data.store->historyOf("ALDEN, MARGO");
        QCOMPARE(stored.size(), std::size_t(10));
        const auto added = std::find_if(stored.begin(), stored.end(), [](const model::Record& r) {
            return r.value("Date_History") == QVariant(QDate(1998, 3, 16));
        });
        QVERIFY(added != stored.end());
        QCOMPARE(added->value("PerDay"), QVariant(181.20));
        QCOMPARE(added->value("PD#"), QVariant("PD-8"));
    }

    void tabPassesOverTheComputedColumn() {
        user->clickCell(2, user->column("Remarks"));
        QTest::keyClick(history(), Qt::Key_Tab);
        QCOMPARE(history()->currentIndex(), history()->model()->index(2, user->column("PerHr")));
        QTest::keyClick(history(), Qt::Key_Backtab);
        QCOMPARE(history()->currentIndex(), history()->model()->index(2, user->column("Remarks")));
        // From a cell being edited too.
        user->typeCell(2, "Remarks", "moved");
        QTest::keyClick(user->openCell(), Qt::Key_Tab);
        QCOMPARE(f->form->cursor().historyValue(2, "Remarks"), QVariant("moved"));
        QCOMPARE(history()->currentIndex(), history()->model()->index(2, user->column("PerHr")));
    }
};

QTEST_MAIN(TestHistoryNewRow)
#include "test_history_new_row.moc"
