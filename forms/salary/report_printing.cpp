/*
 * Lets the user choose a report, a day and a setting, then builds the report as a page document to
 * be previewed, printed or saved. Each of the three outputs starts with build(), which takes the
 * pending edit, reads the store or the shown record and returns the pages or nothing; painting
 * then works from those pages. The day and the fiscal year are kept in step by a pair of
 * connections. Errors from building a report or writing the PDF are shown in a message, while a
 * cancelled build ends silently.
 */
#include "report_printing.h"

#include "calc_inputs.h"
#include "salary_form.h"

#include "host/file_dialogs.h"
#include "host/services.h"
#include "reports/cost_report.h"
#include "reports/cost_report_output.h"
#include "reports/due_report.h"
#include "reports/employee_sheet.h"
#include "reports/report_table.h"
#include "rules/calendar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace salary::forms {
namespace {

// showReports() finds an existing dialog by this object name, so the constructor has to set the
// same one.
constexpr auto kDialogName = "reportsDialog";
constexpr auto kTitle = "Reports";

// A progress dialog that shows itself only for work that takes a while.
class Progress {
public:
    // Minimum and maximum both start at 0, which Qt shows as a busy bar until the first step
    // brings a total.
    Progress(QWidget* parent, const QString& what) : dialog_(what, QStringLiteral("Cancel"), 0, 0, parent) {
        dialog_.setWindowTitle(QLatin1String(kTitle));
        dialog_.setWindowModality(Qt::WindowModal);
        // Work that is over within 400 ms shows no dialog. With auto-close and auto-reset off,
        // reaching the maximum leaves the dialog as it is, and it goes when this object does.
        dialog_.setMinimumDuration(400);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }
    // Returns false once the user has cancelled, which the callers pass back to the report code.
    // The value is set before the test because a modal progress dialog handles pending events
    // there, so a click on Cancel is noticed in the same step. Counts are capped at INT_MAX
    // because the dialog takes int.
    bool step(qint64 done, qint64 of) {
        dialog_.setMaximum(static_cast<int>(std::min<qint64>(of, INT_MAX)));
        dialog_.setValue(static_cast<int>(std::min<qint64>(done, INT_MAX)));
        return !dialog_.wasCanceled();
    }
    bool cancelled() const { return dialog_.wasCanceled(); }

private:
    QProgressDialog dialog_;
};

// One locale serves the page layout, the paper size and the painting, so that these three agree.
QLocale paperLocale() { return QLocale(); }

}  // namespace

ReportsDialog::ReportsDialog(SalaryForm& form)
    : QDialog(form.window()),
      form_(form),
      choice_(new QButtonGroup(this)),
      depth_(new QComboBox(this)),
      within_(new QSpinBox(this)),
      day_(new QDateEdit(host::services().Today(), this)),
      fiscalYear_(new QSpinBox(this)) {
    setObjectName(QLatin1String(kDialogName));
    setWindowTitle(QLatin1String(kTitle));
    // The enum value travels as the item's data, and build() and suggestedFileName() read it back
    // from there, so neither depends on the wording or order of the items.
    for (const auto d : {reports::CostDepth::Fund, reports::CostDepth::Program, reports::CostDepth::Org,
                         reports::CostDepth::Employee})
        depth_->addItem(QStringLiteral("by %1").arg(reports::costDepthName(d)), static_cast<int>(d));
    depth_->setObjectName(QStringLiteral("costDepth"));
    within_->setObjectName(QStringLiteral("dueWithin"));
    within_->setRange(0, reports::kLongestDueWindow);
    within_->setValue(90);
    within_->setSuffix(QStringLiteral(" days"));

    day_->setObjectName(QStringLiteral("reportDay"));
    day_->setCalendarPopup(true);
    // These limits are the first day of fiscal year 1901 and the last day of fiscal year 2099, the
    // same span as the year box below. Change one and the other has to follow.
    day_->setDateRange(QDate(1900, 10, 1), QDate(2099, 9, 30));
    fiscalYear_->setObjectName(QStringLiteral("reportFiscalYear"));
    fiscalYear_->setRange(1901, 2099);
    fiscalYear_->setValue(reports::fiscalStopOf(day_->date()).year());
    fiscalYear_->setToolTip(QStringLiteral("The year the fiscal year ends in: a year chosen here makes the report as "
                                           "of its last day, September 30"));
    // Either one sets the other: a fiscal year is reported as of its last day.
    connect(fiscalYear_, &QSpinBox::valueChanged, this, [this](int year) {
        // The day moves only when it lies in another fiscal year, so a day picked by the user
        // survives the year update it sets off. From 16 March 1998, choosing 1999 sets the day to
        // 30 September 1999; that signal sets the year to 1999 again, which changes nothing and
        // ends the exchange.
        if (reports::fiscalStopOf(day_->date()).year() != year)
            day_->setDate(reports::fiscalStopOf(QDate(year, 1, 1)));
    });
    // Days from October on count towards the next year: 1 October 1998 puts 1999 in the box.
    connect(day_, &QDateEdit::dateChanged, this, [this](QDate day) { fiscalYear_->setValue(reports::fiscalStopOf(day).year()); });

    auto* form_layout = new QFormLayout;
    form_layout->addRow(QStringLiteral("&As of:"), day_);
    form_layout->addRow(QStringLiteral("&Fiscal year:"), fiscalYear_);
    // One choice for each report of the table, with the setting of its own it takes.
    for (const reports::Report& r : reports::reportTable()) {
        auto* button = new QRadioButton(r.caption, this);
        button->setObjectName(QStringLiteral("report-%1").arg(r.name));
        // The report's kind serves as the button's id, which build() and suggestedFileName() cast
        // back from checkedId().
        choice_->addButton(button, static_cast<int>(r.kind));
        // The first report of the table starts out chosen, so there is a checked id before the
        // user clicks anything.
        button->setChecked(choice_->buttons().size() == 1);
        if (QWidget* setting = settingOf(r.kind))
            form_layout->addRow(button, setting);
        else
            form_layout->addRow(button);
    }
    auto* buttons = new QDialogButtonBox(this);
    const auto add = [&](const QString& caption, const char* name, void (ReportsDialog::*run)()) {
        QPushButton* b = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    // Preview is the default button, so Enter runs it and not Print.
    add(QStringLiteral("Preview..."), "previewReport", &ReportsDialog::preview)->setDefault(true);
    add(QStringLiteral("Print..."), "printReport", &ReportsDialog::print);
    add(QStringLiteral("Save as PDF..."), "saveReportPdf", &ReportsDialog::saveAsPdf);
    connect(buttons->addButton(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_layout);
    layout->addWidget(buttons);
}

// Null means the report has no setting of its own, and the constructor then gives its button a
// whole row.
QWidget* ReportsDialog::settingOf(reports::ReportKind kind) const {
    switch (kind) {
    case reports::ReportKind::Cost: return depth_;
    case reports::ReportKind::Due: return within_;
    case reports::ReportKind::Sheet: return nullptr;
    }
    return nullptr;
}

// Each case either returns its pages or leaves the switch with the reason in error. If the form
// does not accept the pending edit, nothing is built and no message is added here. The progress
// dialogs live inside their cases, so they are gone before a message is shown below.
std::optional<reports::PageDocument> ReportsDialog::build() {
    if (!form_.acceptPendingEdit())
        return std::nullopt;
    model::Store& store = form_.cursor().store();
    const QDate today = day_->date();
    const QLocale locale = paperLocale();
    // The making date comes from the computer's clock, whereas the day the dialog starts with
    // comes from the host's Today().
    const QDate made = QDate::currentDate();
    QString error;
    switch (static_cast<reports::ReportKind>(choice_->checkedId())) {
    case reports::ReportKind::Cost: {
        Progress progress(this, QStringLiteral("Reading the employees' history..."));
        reports::CostReport report;
        reports::CostRequest request =
            reports::CostRequest::yearTo(today, static_cast<reports::CostDepth>(depth_->currentData().toInt()));
        // A day after today reports days not yet worked: a projection from tomorrow on.
        request.through = std::min(today, host::services().Today());
        // With the host's today at 16 March 1998 and a report as of 30 September 1998, through is
        // 16 March. If the request's last day is later than that, the stored step increases are
        // projected first; otherwise the pay schedule is not needed for this step.
        if (request.last > request.through && !reports::projectStoredStepIncreases(store, &request, &error)) {
            error = QStringLiteral("The pay schedule cannot be read: %1").arg(error);
            break;
        }
        if (reports::buildCostReport(store, request, &report, &error,
                                     [&](qint64 done, qint64 of) { return progress.step(done, of); }))
            return reports::costPages(report, locale, made);
        break;
    }
    case reports::ReportKind::Due: {
        Progress progress(this, QStringLiteral("Reading the employees..."));
        reports::DueReport report;
        reports::PriceIncrease price;
        // The pricing is fetched before any employee is read, so an unreadable pay schedule ends
        // the report at once.
        if (!reports::priceByStoredSchedule(store, &price, &error)) {
            error = QStringLiteral("The pay schedule cannot be read: %1").arg(error);
            break;
        }
        if (reports::buildDueReport(store, today, within_->value(), &report, &error,
                                    [&](qint64 done, qint64 of) { return progress.step(done, of); }, price))
            return reports::duePages(report, locale, made);
        break;
    }
    // This report reads the record the form is on, not the whole store, and so runs without a
    // progress dialog.
    case reports::ReportKind::Sheet: {
        host::RecordCursor& cursor = form_.cursor();
        if (!cursor.hasRecord()) {
            error = QStringLiteral("There is no employee to show.");
            break;
        }
        // The employee shown, edits not yet stored included, as the calculations read it.
        const reports::EmployeeSheet sheet =
            reports::sheetOf(snapshotOf(cursor, reports::sheetFields()).rows, today, !store.actingUserReadsPersonal());
        return reports::sheetPages(sheet, locale, made);
    }
    }
    // A cancel is recognised by this exact text. It has to stay the same as the wording the report
    // code uses, or each cancel would bring up a message box.
    if (!error.isEmpty() && error != QLatin1String("The report was cancelled."))
        host::services().MsgInfo(QLatin1String(kTitle), error);
    return std::nullopt;
}

// A page counts as done only when the next one starts: at page 3 of 10 the bar stands at 2.
bool ReportsDialog::paint(const reports::PageDocument& doc, QPrinter* printer) {
    Progress progress(this, QStringLiteral("Making the pages..."));
    return reports::paintDocument(doc, printer, paperLocale(),
                                  [&](int page, int pages) { return progress.step(page - 1, pages); });
}

void ReportsDialog::preview() {
    const auto doc = build();
    if (!doc)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(reports::pageSizeFor(paperLocale()));
    printer.setPageOrientation(doc->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(doc->title);
    // The preview can ask for painting more than once, for instance after a change of page setup,
    // and each time the same pages are painted without reading the store again. Capturing by
    // reference works because exec() returns only when the preview is closed, with doc still
    // alive.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) { paint(*doc, p); });
    dialog.exec();
}

void ReportsDialog::print() {
    const auto doc = build();
    if (!doc)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(reports::pageSizeFor(paperLocale()));
    printer.setPageOrientation(doc->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(doc->title);
    QPrintDialog dialog(&printer, this);
    // The user can choose to print to a file in the dialog, and its name is known only afterwards.
    // The check against the store's own files therefore stands between the dialog and the
    // painting.
    if (dialog.exec() == QDialog::Accepted &&
        !host::refusedAsStoreFile(form_.cursor().store(), printer.outputFileName(), QLatin1String(kTitle)))
        paint(*doc, &printer);
}

// The report is built before the file is asked for, so the PDF holds the data as they stood when
// the button was pressed.
void ReportsDialog::saveAsPdf() {
    const auto doc = build();
    if (!doc)
        return;
    auto* files = host::newFileDialog(this, QStringLiteral("Save the report as PDF"), QStringLiteral("PDF files (*.pdf)"));
    files->setObjectName(QStringLiteral("saveReportFile"));
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setDefaultSuffix(QStringLiteral("pdf"));
    files->selectFile(suggestedFileName());
    files->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the local doc goes away, so the lambda keeps its own copy of the
    // pages until a file is chosen.
    connect(files, &QFileDialog::fileSelected, this, [this, doc = *doc](const QString& file) {
        if (host::refusedAsStoreFile(form_.cursor().store(), file, QLatin1String(kTitle)))
            return;
        QString error;
        if (!reports::writePdf(doc, file, paperLocale(), &error))
            host::services().MsgInfo(QLatin1String(kTitle), error);
    });
    files->open();
}

QString ReportsDialog::suggestedFileName() const {
    QString what;
    switch (static_cast<reports::ReportKind>(choice_->checkedId())) {
    case reports::ReportKind::Cost:
        what = QStringLiteral("cost-by-%1")
                   .arg(reports::costDepthName(static_cast<reports::CostDepth>(depth_->currentData().toInt())));
        break;
    case reports::ReportKind::Due: what = QStringLiteral("due-increases"); break;
    case reports::ReportKind::Sheet: {
        // Letters and digits of the name only: no separator or dot of a path.
        QString name;
        for (const QChar c : form_.cursor().value(model::TableId::Salary, QStringLiteral("NAME")).toString())
            name += c.isLetterOrNumber() ? c : QLatin1Char('-');
        // Dropping the empty pieces collapses runs of hyphens and trims the ends: O'NEIL, J.
        // becomes O-NEIL--J- above and O-NEIL-J here.
        what = QStringLiteral("sheet-%1").arg(name.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-')));
        break;
    }
    }
    return QStringLiteral("%1-%2.pdf").arg(what, day_->date().toString(Qt::ISODate));
}

// Closing only hides the dialog, so it comes back with the choices it was left with. The form's
// window owns it.
void showReports(SalaryForm& form) {
    auto* dialog = form.window()->findChild<ReportsDialog*>(QLatin1String(kDialogName), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new ReportsDialog(form);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace salary::forms
