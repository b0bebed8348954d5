#pragma once

#include "calc_inputs.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointF>

class QChartView;

namespace salary::forms {

class SalaryForm;

// What the chart draws of one employee, x in milliseconds since the epoch: the pay
// per day as steps from each rate's date to the next rate's (the last one running on
// to today), and each award at its date and amount.
struct SalaryChartPoints {
    QList<QPointF> rates;
    QList<QPointF> awards;
};
SalaryChartPoints salaryChartPoints(const RecordSnapshot& shown, const QDate& today);

// The employee shown, as a chart in a window of its own that follows the form's
// moves from employee to employee and its stored changes.
class SalaryChart : public QDialog {
    Q_OBJECT
public:
    explicit SalaryChart(SalaryForm& form);
    void refresh();

private:
    SalaryForm& form_;
    QChartView* view_;
};

// Opens the chart of the form, or brings its open one to the front.
void showSalaryChart(SalaryForm& form);

}  // namespace salary::forms
