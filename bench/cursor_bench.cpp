// The viewing form's moves over a small and a large generated store, driven as a user
// drives them: keys on the form, a click on a name in the employee list, the list
// scrolled to its middle, a record number asked for, the find box. Each move is
// timed up to the window painted again. Moves that must not depend on the number of
// employees are printed as the large store's time beside the small one's; far jumps
// beside one frame (16 ms a jump).
// Usage: cursor_bench [LARGE_COUNT]   (SALARY_BENCH_PG: on PostgreSQL)
#include "bench_stores.h"
#include "copied_store.h"

#include "forms/salary/find_box.h"
#include "forms/salary/form_variant.h"
#include "forms/salary/salary_form.h"
#include "host/record_list.h"
#include "host/form_host.h"
#include "host/services.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace salary;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;  // each figure is the median of these
constexpr double kFrame = 0.016;

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Lets the window take the events a move left and paint what changed.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The seconds `repeats` runs of op take, the median of kRuns; before runs before each.
double secondsFor(int repeats, const std::function<void(int)>& op, const std::function<void(int)>& before = {}) {
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        double spent = 0;
        for (int i = 0; i < repeats; ++i) {
            if (before) {
                before(i);
                settle();
            }
            const auto start = Clock::now();
            op(i);
            settle();
            spent += std::chrono::duration<double>(Clock::now() - start).count();
        }
        runs.push_back(spent);
    }
    return bench::median(runs);
}

// What one store's form measured: seconds per batch of moves.
struct Figures {
    double pageDown = 0, home = 0, end = 0, click = 0, scrollToMiddle = 0, recordNumber = 0, find = 0;
    double residentGrowth = 0;  // MB over the moves
    double blocksRead = 0;      // seconds, in the background
};

constexpr int kPageDowns = 50, kEnds = 10, kClicks = 20, kJumps = 10, kFinds = 20;

class MeasuredForm {
public:
    MeasuredForm(bench::BenchStores& stores, int employees) : employees_(employees) {
        QString location;
        store_ = stores.fresh(&location);
        bench::fillUntimed(*store_, location, employees, QDate(2026, 12, 1));
        // The names of the blocks, read in the background at the first far move: here
        // waited for, so that every move below goes by block.
        const auto start = Clock::now();
        if (!store_->awaitPositions(std::chrono::minutes(10)))
            bench::fail(QStringLiteral("the names of the blocks were not read"));
        blocksRead_ = std::chrono::duration<double>(Clock::now() - start).count();
        host_ = std::make_unique<host::FormHost>(location, QStringLiteral(SALARY_FORMS_DIR));
        owned_ = forms::createSalaryForm(*host_, *store_, forms::viewingVariant());
        form_ = static_cast<forms::SalaryForm*>(owned_.get());
        form_->open();
        form_->show();
        if (!QTest::qWaitForWindowExposed(form_->window()))
            bench::fail(QStringLiteral("the form was not shown"));
        list_ = form_->window()->findChild<host::RecordList*>();
        keys_ = form_->objectAs<QWidget>(QStringLiteral("Employee_name"));
        if (!list_ || !keys_)
            bench::fail(QStringLiteral("the form has no employee list or name field"));
        settle();
    }

    Figures measure() {
        Figures f;
        f.blocksRead = blocksRead_;
        const double resident = residentMegabytes();
        const qint64 middle = employees_ / 2;
        moveTo(middle);
        f.pageDown = secondsFor(1, [&](int) {
            for (int i = 0; i < kPageDowns; ++i) {
                key(Qt::Key_PageDown);
                settle();
            }
        }, [&](int) { moveTo(middle); });
        f.home = secondsFor(kEnds, [&](int) { key(Qt::Key_Home); }, [&](int i) { moveTo(middle + i); });
        f.end = secondsFor(kEnds, [&](int) { key(Qt::Key_End); }, [&](int i) { moveTo(middle + i); });
        // A name in view other than the one shown, alternately above and below it.
        moveTo(middle);
        f.click = secondsFor(kClicks, [&](int i) { clickRow(i % 2 ? 2 : -2); });
        f.scrollToMiddle = secondsFor(kJumps, [&](int i) {
            list_->verticalScrollBar()->setValue(static_cast<int>(middle + (i % 2 ? 1 : -1) * employees_ / 7));
            settle();
            clickRow(0);
        }, [&](int) { moveTo(1); });
        f.recordNumber = secondsFor(kJumps, [&](int i) { moveTo(i % 2 ? middle + employees_ / 5 : middle - employees_ / 5); });
        f.find = secondsFor(kFinds, [&](int i) { find(i % 2 ? middle + employees_ / 5 : middle - employees_ / 5); });
        f.residentGrowth = residentMegabytes() - resident;
        return f;
    }

private:
    void key(Qt::Key k) { QTest::keyClick(keys_, k); }
    void moveTo(qint64 n) { form_->MovetoRecord(form_->cursor().layout().masterFrame, static_cast<int>(n)); }
    // Clicks the row `offset` rows from the current one, scrolled into view first
    // when it is not; offset 0: the row at the list's top.
    void clickRow(int offset) {
        QModelIndex target = list_->indexAt(QPoint(1, 1));
        if (offset != 0) {
            const QModelIndex current = list_->currentIndex();
            target = list_->model()->index(current.row() + offset, 0);
            list_->scrollTo(target);
            settle();
        }
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualRect(target).center());
    }
    // The find box asked for the employee of record n by the start of the name in small letters.
    void find(qint64 n) {
        const QString name = QStringLiteral("Employee %1").arg(n - 1, 6, 10, QLatin1Char('0'));
        forms::FindBox& box = forms::findBoxOf(*form_);
        box.findChild<QLineEdit*>(QStringLiteral("findText"))->setText(name.left(name.size() - 1).toLower());
        box.findChild<QPushButton*>(QStringLiteral("findFirst"))->click();
    }

    int employees_;
    double blocksRead_ = 0;
    std::unique_ptr<model::Store> store_;
    std::unique_ptr<host::FormHost> host_;
    std::unique_ptr<host::Form> owned_;
    forms::SalaryForm* form_ = nullptr;
    host::RecordList* list_ = nullptr;
    QWidget* keys_ = nullptr;
};

Figures measureStore(bench::BenchStores& stores, int employees) {
    MeasuredForm form(stores, employees);
    return form.measure();
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform says at every window shown what it cannot do.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (!message.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(message));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    host::services().setBeepHandler([] {});
    host::services().setInfoHandler([](const QString&, const QString&) {});
    const int large = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    constexpr int kSmall = 10'000, kFindSmall = 1'000;
    bench::BenchStores stores;
    const char* engine = stores.engine();
    const Figures findFloor = measureStore(stores, kFindSmall);
    const Figures small = measureStore(stores, kSmall);
    const Figures big = measureStore(stores, large);
    const QString at = QStringLiteral(" at %1").arg(kSmall);
    bench::printHeader();
    bench::printFigure(QStringLiteral("%1 x Page Down").arg(kPageDowns), engine, large, big.pageDown,
                       QStringLiteral("the same") + at, small.pageDown, 1.2);
    bench::printFigure(QStringLiteral("%1 x Home").arg(kEnds), engine, large, big.home, QStringLiteral("the same") + at,
                       small.home, 1.2);
    bench::printFigure(QStringLiteral("%1 x End").arg(kEnds), engine, large, big.end, QStringLiteral("the same") + at,
                       small.end, 1.2);
    bench::printFigure(QStringLiteral("%1 x click on a name").arg(kClicks), engine, large, big.click,
                       QStringLiteral("the same") + at, small.click, 1.2);
    bench::printFigure(QStringLiteral("%1 x find and move").arg(kFinds), engine, large, big.find,
                       QStringLiteral("the same at %1").arg(kFindSmall), findFloor.find, 1.2);
    bench::printFigure(QStringLiteral("%1 x list scrolled far, click").arg(kJumps), engine, large, big.scrollToMiddle,
                       QStringLiteral("one frame a jump"), kJumps * kFrame, 1.0);
    bench::printFigure(QStringLiteral("%1 x to a record number").arg(kJumps), engine, large, big.recordNumber,
                       QStringLiteral("one frame a jump"), kJumps * kFrame, 1.0);
    std::printf("resident memory grown over the moves: %.1f MB at %d, %.1f MB at %d\n", small.residentGrowth, kSmall,
                big.residentGrowth, large);
    std::printf("names of the blocks read in the background: %.3f s at %d, %.3f s at %d\n", small.blocksRead, kSmall,
                big.blocksRead, large);
    return 0;
}
