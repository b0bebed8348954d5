#pragma once

#include "reports/page_painting.h"
#include "reports/report_table.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QPrinter;
class QSpinBox;

namespace salary::forms {

class SalaryForm;

// The office's reports from the form: the fiscal-year cost, the due increases, or
// the sheet of the employee shown, as of a day (the day the form takes as today, or
// the last day of a fiscal year), shown in a print preview, printed, or saved as a PDF
// file under a name that says what it holds. Reading the store and painting the
// pages show their progress and can be cancelled.
class ReportsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportsDialog(SalaryForm& form);

    void preview();
    void print();
    void saveAsPdf();

private:
    // The report's own setting beside its choice: the cost's depth, the due window.
    QWidget* settingOf(reports::ReportKind kind) const;
    // The chosen report's pages, or nothing when it was cancelled or refused (told).
    std::optional<reports::PageDocument> build();
    bool paint(const reports::PageDocument& doc, QPrinter* printer);
    // "cost-by-fund-1998-03-16.pdf", "sheet-BAKER-ANNA-1998-03-16.pdf"
    QString suggestedFileName() const;

    SalaryForm& form_;
    QButtonGroup* choice_;
    QComboBox* depth_;
    QSpinBox* within_;
    QDateEdit* day_;
    QSpinBox* fiscalYear_;  // the year the fiscal year of the day ends in
};

// The form's reports dialog, made on first use and shown.
void showReports(SalaryForm& form);

}  // namespace salary::forms
