/*
 * Checks the pay chart at two levels: salaryChartPoints turns a RecordSnapshot and an end date
 * into points with no window involved, then keys sent to a real form open the chart and step
 * through the employees. The helpers look the chart up afresh on each call, so they read what is
 * drawn at that moment. The fixture's three employees give a history with a raise and an award,
 * one with a single rate, and none at all.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "forms/salary/salary_chart.h"
#include "support/form_fixture.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QtTest>

using namespace salary;

// The salary chart: opened from either form by Ctrl+G, the pay per day as steps with
// the awards marked, following the form from employee to employee.
class TestSalaryChart : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    // The x value of a day: milliseconds since the epoch at the day's local start, so the expected
    // points hold in whatever time zone the test runs.
    static qreal at(const QDate& d) { return static_cast<qreal>(d.startOfDay().toMSecsSinceEpoch()); }

    // Back in the form, as a user clicks back into it: the key goes to the name field.
    void typeInForm(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        f->form->window()->activateWindow();
        QTest::keyClick(f->widget<QWidget>("Employee_name"), key, modifiers);
    }

    // Null until the chart has been opened; chartShown() dereferences the result, so verify it
    // first.
    forms::SalaryChart* chart() const {
        return f->form->window()->findChild<forms::SalaryChart*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Takes the first series of exactly type S: the type() check keeps out a spline, which would
    // pass a cast to QLineSeries. No such series and an empty one both give an empty list.
    template <class S>
    QList<QPointF> pointsOf() const {
        for (QAbstractSeries* s : chartShown()->series())
            if (auto* series = qobject_cast<S*>(s); series && s->type() == S().type())
                return series->points();
        return {};
    }

    QChart* chartShown() const { return chart()->findChild<QChartView*>()->chart(); }
    QStringList axisTitles() const {
        QStringList titles;
        for (QAbstractAxis* axis : chartShown()->axes(Qt::Vertical))
            titles << axis->titleText();
        return titles;
    }

private slots:
    void init() {
        f = std::make_unique<testing::FormFixture>();
        f->data.addEmployee("A ONE");
        f->data.addHistory("A ONE", QDate(1997, 6, 2), {{"PerDay", 110.0}});
        f->data.addHistory("A ONE", QDate(1997, 11, 3), {{"Award_Amount", 500.0}});
        f->data.addHistory("A ONE", QDate(1998, 1, 12), {{"PerDay", 120.0}});
        f->data.addEmployee("B TWO");
        f->data.addHistory("B TWO", QDate(1998, 2, 2), {{"PerDay", 90.0}});
        f->data.addEmployee("C NO HISTORY");
    }
    void cleanup() { f.reset(); }

    // A change of rate gives two points on its date, the old rate and the new, which draw the
    // upright of the step: 110 runs from 2 June to 12 January, rises there to 120 and runs on to
    // the end date. The row without PerDay adds no rate point, and an award that is null or 0 is
    // not marked.
    void pointsStepFromRateToRateAndRunOnToToday() {
        forms::RecordSnapshot shown;
        shown.rows.history = {{QDate(1997, 6, 2), 110.0, QVariant()},
                        {QDate(1997, 11, 3), QVariant(), 500.0},
                        {QVariant(), 999.0, 999.0},  // no date: not drawn
                        {QDate(1998, 1, 12), 120.0, 0.0}};
        const auto points = forms::salaryChartPoints(shown, QDate(1998, 3, 16));
        QCOMPARE(points.rates, (QList<QPointF>{{at(QDate(1997, 6, 2)), 110.0},
                                               {at(QDate(1998, 1, 12)), 110.0},
                                               {at(QDate(1998, 1, 12)), 120.0},
                                               {at(QDate(1998, 3, 16)), 120.0}}));
        QCOMPARE(points.awards, (QList<QPointF>{{at(QDate(1997, 11, 3)), 500.0}}));
        QVERIFY(forms::salaryChartPoints({}, QDate(1998, 3, 16)).rates.isEmpty());
    }

    void ctrlGOpensTheChartThatFollowsTheRecordMoves_data() {
        QTest::addColumn<bool>("maintenance");
        QTest::newRow("SALARY") << false;
        QTest::newRow("PAYDESK") << true;
    }
    void ctrlGOpensTheChartThatFollowsTheRecordMoves() {
        QFETCH(bool, maintenance);
        f->open(maintenance ? forms::maintenanceVariant() : forms::viewingVariant());
        typeInForm(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(chart());
        QVERIFY(QTest::qWaitForWindowExposed(chart()));
        QCOMPARE(chart()->windowTitle(), QString("Salary chart: A ONE"));
        // The four points are 110 on 2 June, 110 and 120 on 12 January, and 120 on the form's
        // current day.
        QCOMPARE(pointsOf<QLineSeries>().size(), 4);
        QCOMPARE(pointsOf<QScatterSeries>(), (QList<QPointF>{{at(QDate(1997, 11, 3)), 500.0}}));
        // The award scale draws no grid across the pay's.
        QCOMPARE(axisTitles(), QStringList({"Pay per day", "Award"}));
        for (QAbstractAxis* axis : chartShown()->axes(Qt::Vertical))
            QCOMPARE(axis->isGridLineVisible(), axis->titleText() == "Pay per day");

        typeInForm(Qt::Key_PageDown);
        QCOMPARE(chart()->windowTitle(), QString("Salary chart: B TWO"));
        QCOMPARE(pointsOf<QLineSeries>(), (QList<QPointF>{{at(QDate(1998, 2, 2)), 90.0}, {at(QDate(1998, 3, 16)), 90.0}}));
        QVERIFY(pointsOf<QScatterSeries>().isEmpty());
        QCOMPARE(axisTitles(), QStringList({"Pay per day"}));  // no award: no 0 to 1 scale for one

        typeInForm(Qt::Key_PageDown);
        QCOMPARE(chart()->windowTitle(), QString("Salary chart: C NO HISTORY"));
        QVERIFY(pointsOf<QLineSeries>().isEmpty());

        // Pressed again, the one chart comes to the front.
        typeInForm(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(f->form->window()->findChildren<forms::SalaryChart*>().size(), 1);
    }
};

QTEST_MAIN(TestSalaryChart)
#include "test_salary_chart.moc"
