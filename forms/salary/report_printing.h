#pragma once

#include "reports/page_document.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QPrinter;
class QSpinBox;

namespace salary::forms {

class SalaryForm;

// The office's reports from the form: the fiscal-year cost, the due increases, or
// the sheet of the employee shown, as of the day the form takes as today, shown in a
// print preview, printed, or saved as a PDF file. Reading the store and painting the
// pages show their progress and can be cancelled.
class ReportsDialog : public QDialog {
    Q_OBJECT
public:
    enum class Report { Cost, Due, Sheet };
    explicit ReportsDialog(SalaryForm& form);

    void choose(Report report);
    void preview();
    void print();
    void saveAsPdf();

private:
    // The chosen report's pages, or nothing when it was cancelled or refused (told).
    std::optional<reports::PageDocument> build();
    bool paint(const reports::PageDocument& doc, QPrinter* printer);

    SalaryForm& form_;
    QButtonGroup* choice_;
    QComboBox* depth_;
    QSpinBox* within_;
};

// The form's reports dialog, made on first use and shown.
void showReports(SalaryForm& form);

}  // namespace salary::forms
