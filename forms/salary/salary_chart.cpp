/*
 * Draws the shown employee's pay per day as a stepped line and the awards as separate dots.
 * salaryChartPoints() turns the history rows of a snapshot into points, and refresh() builds a
 * whole new chart from them and swaps it into the view. The refresh runs once at construction and
 * again whenever the form's cursor signals another record or possibly changed rows. The window
 * deletes itself on closing, so showSalaryChart() finds either an open chart or none.
 */
#include "salary_chart.h"

#include "calc_inputs.h"
#include "salary_form.h"

#include "host/services.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace salary::forms {
namespace {

// Where the values shown stand in the history rows of the snapshot, which holds
// calc::fields(): found there by name once.
struct HistoryPositions {
    qsizetype date, perDay, award;
};
const HistoryPositions& historyAt() {
    static const HistoryPositions at{model::positionIn(calc::fields().salhist, "Date_History"),
                                     model::positionIn(calc::fields().salhist, "PerDay"),
                                     model::positionIn(calc::fields().salhist, "Award_Amount")};
    return at;
}

// Midnight local time of the day; refresh() turns it back into a date in local time too, so the
// day survives the round trip.
qreal at(const QDate& d) { return static_cast<qreal>(d.startOfDay().toMSecsSinceEpoch()); }

constexpr auto kChartName = "salaryChart";

}  // namespace

// Relies on the history being in date order, since last is simply the date of the latest row read.
// Rates of 100 from 1 January and 110 from 1 March, with today 1 June, give (1 Jan, 100), (1 Mar,
// 100), (1 Mar, 110), (1 Jun, 110).
SalaryChartPoints salaryChartPoints(const RecordSnapshot& shown, const QDate& today) {
    SalaryChartPoints points;
    std::optional<qreal> rate;
    QDate last;
    const HistoryPositions& in = historyAt();
    for (const QVariantList& h : shown.rows.history) {
        if (h[in.date].isNull())
            continue;
        const QDate date = h[in.date].toDate();
        last = date;
        // A new rate first closes the old one at the same date, which makes the line jump upright
        // instead of sloping between the two rates.
        if (!h[in.perDay].isNull()) {
            if (rate)
                points.rates << QPointF(at(date), *rate);
            rate = h[in.perDay].toDouble();
            points.rates << QPointF(at(date), *rate);
        }
        // An award of zero counts as no award; a rate of zero, by contrast, is drawn.
        if (!h[in.award].isNull() && h[in.award].toDouble() != 0)
            points.awards << QPointF(at(date), h[in.award].toDouble());
    }
    // The last rate runs to today, or to the last dated row if that lies in the future, so the
    // line never turns back. Without any rate there is no line.
    if (rate)
        points.rates << QPointF(at(std::max(today, last)), *rate);
    return points;
}

SalaryChart::SalaryChart(SalaryForm& form) : QDialog(form.window()), form_(form), view_(new QChartView(this)) {
    setObjectName(QLatin1String(kChartName));
    setAttribute(Qt::WA_DeleteOnClose);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    resize(720, 420);
    // Both connections have this dialog as receiver, so they end when it is deleted on closing.
    connect(&form.cursor(), &host::RecordCursor::currentChanged, this, &SalaryChart::refresh);
    connect(&form.cursor(), &host::RecordCursor::rowsMayHaveChanged, this, &SalaryChart::refresh);
    refresh();
}

// Builds everything anew, so no series or axis is left over from the employee shown before.
void SalaryChart::refresh() {
    const RecordSnapshot shown = currentEmployee(form_);
    const QString name = shown.rows.name;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Salary chart") : QStringLiteral("Salary chart: %1").arg(name));
    const SalaryChartPoints points = salaryChartPoints(shown, host::services().Today());

    auto* chart = new QChart;
    chart->setTitle(name.isEmpty() ? QStringLiteral("No employee") : name);
    auto* rates = new QLineSeries;
    rates->setName(QStringLiteral("Pay per day"));
    rates->append(points.rates);
    chart->addSeries(rates);

    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("MM/yyyy"));
    auto* pay = new QValueAxis;
    pay->setTitleText(QStringLiteral("Pay per day"));
    pay->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(pay, Qt::AlignLeft);
    // A series can take an axis only after both have been added to the chart, hence the order here
    // and for the awards below.
    rates->attachAxis(time);
    rates->attachAxis(pay);
    // The axes start at zero, so that steps look as large as they are.
    const auto topOf = [](const QList<QPointF>& ps) {
        qreal top = 0;
        for (const QPointF& p : ps)
            top = std::max(top, p.y());
        // Leaves a tenth of headroom, so a top of 200 gives 220. With nothing above zero it
        // returns 1, which keeps the range from being empty.
        return top > 0 ? top * 1.1 : 1.0;
    };
    pay->setRange(0, topOf(points.rates));
    pay->applyNiceNumbers();
    // Awards, where there are any, on a scale of their own at the right; its lines would
    // cross the pay's grid, so the pay's grid is the only one.
    if (!points.awards.isEmpty()) {
        auto* awards = new QScatterSeries;
        awards->setName(QStringLiteral("Awards"));
        awards->setMarkerSize(11);
        awards->append(points.awards);
        chart->addSeries(awards);
        auto* award = new QValueAxis;
        award->setTitleText(QStringLiteral("Award"));
        award->setLabelFormat(QStringLiteral("%.2f"));
        award->setGridLineVisible(false);
        award->setMinorGridLineVisible(false);
        chart->addAxis(award, Qt::AlignRight);
        // Awards share the time axis with the pay, so a dot stands above its date on the line, but
        // keep their own value axis.
        awards->attachAxis(time);
        awards->attachAxis(award);
        award->setRange(0, topOf(points.awards));
        award->applyNiceNumbers();
    }
    QList<QPointF> all = points.rates + points.awards;
    if (!all.isEmpty()) {
        const auto [first, last] = std::minmax_element(all.begin(), all.end(),
                                                       [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        // Fifteen days on either side keep the outer points off the edges and give a single date a
        // range of 30 days.
        const QDate from = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first->x())).date().addDays(-15);
        const QDate to = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last->x())).date().addDays(15);
        time->setRange(from.startOfDay(), to.startOfDay());
    }

    // setChart() takes over the new chart and hands the old one back to the caller, so it is
    // deleted here, once the view has let go of it.
    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;
}

void showSalaryChart(SalaryForm& form) {
    auto* chart = form.window()->findChild<SalaryChart*>(QLatin1String(kChartName), Qt::FindDirectChildrenOnly);
    if (!chart)
        chart = new SalaryChart(form);
    chart->show();
    chart->raise();
    chart->activateWindow();
}

}  // namespace salary::forms
