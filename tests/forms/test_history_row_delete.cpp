/*
 * Deletes salary-history rows in the maintenance form and checks the question asked, the rows left
 * in the store and the way back through Cancel. Each test starts on the salary tab with two stored
 * rows, one with a day rate and one with an award. The fixture records each question and gives the
 * answer set in answerYes.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "host/formats.h"
#include "support/form_driver.h"

#include <QtTest>

using namespace salary;

// DELETE on a salary-history row asks first, naming the row as the user sees it.
class TestHistoryRowDelete : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;
    std::unique_ptr<testing::FormDriver> user;

    // Counts in the store, not in the table on the form, to show whether a deletion was really
    // written.
    std::size_t storedRows() const { return f->data.store->historyOf("Baker").size(); }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("Baker");
        f->data.addHistory("Baker", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory("Baker", QDate(1998, 2, 2), {{"Award_Amount", 400.0}});
        user = std::make_unique<testing::FormDriver>(testing::FormDriver{*f});
        f->open(forms::maintenanceVariant());
        user->clickTab("Salary_tab");
    }
    void cleanup() {
        user.reset();
        f.reset();
    }

    void theQuestionNamesTheRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");
        // Formatted by the host's own function, so the expected amount follows the currency format
        // in force.
        const auto money = [](double v) { return host::formatValue(host::DisplayFormat::WindowsCurrency, v); };
        QTest::newRow("day rate") << 0 << "Delete: Delete the salary-history row of 06/02/97 with PerDay " + money(110) + "?";
        QTest::newRow("award") << 1
                               << "Delete: Delete the salary-history row of 02/02/98 with the award of " + money(400) + "?";
    }
    void theQuestionNamesTheRow() {
        QFETCH(int, row);
        QFETCH(QString, question);
        user->clickCell(row, user->column("Date"));
        user->click("DELETE");
        QCOMPARE(f->questions, QStringList({question}));
        // The answer is no unless a test sets answerYes, so both rows must survive the question.
        QCOMPARE(storedRows(), std::size_t(2));
        QCOMPARE(f->form->cursor().historyCount(), 2);
    }

    void yesDeletesAndUndoBringsItBack() {
        user->clickCell(0, user->column("PerDay"));
        // Must be set before the click, as the question is answered during it.
        f->answerYes = true;
        user->click("DELETE");
        QCOMPARE(storedRows(), std::size_t(1));
        QCOMPARE(user->history()->model()->rowCount(), 1);
        // Cancel after the deletion writes the row back to the store. It returns to the top of the
        // table, its place by date, with its rate.
        user->click("Cancel");
        QCOMPARE(storedRows(), std::size_t(2));
        QCOMPARE(user->history()->model()->index(0, user->column("PerDay")).data(), QVariant(host::formatValue(host::DisplayFormat::WindowsCurrency, 110.0)));
        QVERIFY2(f->infos.isEmpty(), qPrintable(f->infos.join('\n')));
    }

    void aNewRowLeftEmptyGoesWithoutAQuestion() {
        // The click puts the focus into the table, so that INSERT adds a history row and not an
        // employee.
        user->clickCell(0, user->column("Date"));
        user->click("INSERT");
        QCOMPARE(f->form->cursor().historyCount(), 3);
        // The new row is the current one and holds nothing typed, so it can go at once: three rows
        // become two.
        user->click("DELETE");
        QVERIFY(f->questions.isEmpty());
        QCOMPARE(f->form->cursor().historyCount(), 2);
    }
};

QTEST_MAIN(TestHistoryRowDelete)
#include "test_history_row_delete.moc"
