#include "app/kept_results.h"

#include <QtTest>

using namespace salary;

namespace {

calc::EmployeeCalc employee(const QString& name, double totalPay) {
    calc::EmployeeCalc e;
    e.NAME = name;
    e.WorkYearCalc = 0.5;
    e.TotalPay = totalPay;  // WorkYear, WorkMonth, WorkDay and TotalNet not computed
    e.history = {{QDate(1997, 6, 2), 1234.56, std::nullopt}, {std::nullopt, std::nullopt, std::nullopt}};
    return e;
}

QString described(const calc::EmployeeCalc& e) {
    const auto number = [](const std::optional<double>& v) { return v ? QString::number(*v, 'g', 17) : QString("-"); };
    QString text = e.NAME + ' ' + number(e.WorkYearCalc) + ' ' + number(e.WorkYear) + ' ' + number(e.TotalPay) + ' ' +
                   number(e.TotalNet);
    for (const calc::CalculatedRow& row : e.history)
        text += QString(" [%1 %2]").arg(row.Date_History ? row.Date_History->toString(Qt::ISODate) : "-",
                                        number(row.Total_Paid));
    return text;
}

}  // namespace

// What recompute reports once it has stored: each employee once, in the order first
// kept, with the results computed last, or as stored for one whose results were current.
class KeptResultsTest : public QObject {
    Q_OBJECT
private slots:
    void eachEmployeeOnceWithWhatWasComputedLast() {
        app::KeptResults kept;
        QString error;
        QVERIFY2(kept.open(&error), qPrintable(error));
        for (const char* name : {"A", "B", "C", "D", "D2"})
            kept.computed(employee(name, 100.1));
        // Current: E and G as stored; F deleted since; H changed in the write and computed
        // anew; I found current again there.
        for (const char* name : {"E", "F", "G", "H", "I"})
            kept.current(name);
        // In the write: B and D changed under the batch, B twice; C was deleted.
        kept.withdraw("B");
        kept.computed(employee("B", 200.2));
        kept.withdraw("C");
        kept.withdraw("D");
        kept.computed(employee("D", 400.4));
        kept.withdraw("B");
        kept.computed(employee("B", 300.3));
        kept.withdraw("H");
        kept.computed(employee("H", 800.8));
        kept.withdraw("I");
        kept.current("I");
        // D2 computed, then changed and stored by another batch for the same day.
        kept.withdraw("D2");
        kept.current("D2");
        QStringList reported, asked;
        const app::KeptResults::ReadStored stored{[&](const QString& first, const QString& last) {
                                                      asked << first + '-' + last;
                                                      return true;
                                                  },
                                                  [&](const QString& name) -> std::optional<calc::EmployeeCalc> {
                                                      asked << name;
                                                      if (name == "F")
                                                          return std::nullopt;
                                                      return employee(name, 5.5);
                                                  }};
        QVERIFY(kept.replay([&](const calc::EmployeeCalc& e) { reported << described(e); }, stored));
        QCOMPARE(reported, (QStringList{described(employee("A", 100.1)), described(employee("B", 300.3)),
                                        described(employee("D", 400.4)), described(employee("D2", 5.5)),
                                        described(employee("E", 5.5)),
                                        described(employee("G", 5.5)), described(employee("H", 800.8)),
                                        described(employee("I", 5.5))}));
        // Each current one not computed anew asked for once, in order.
        QCOMPARE(asked, (QStringList{"D2-I", "D2", "E", "F", "G", "I"}));
        QCOMPARE(reported.first(), QString("A 0.5 - 100.09999999999999 - [1997-06-02 1234.5599999999999] [- -]"));
        QVERIFY(!kept.replay([](const calc::EmployeeCalc&) {},
                             {[](const QString&, const QString&) { return false; },
                              [](const QString&) { return std::optional<calc::EmployeeCalc>(); }}));
    }
};

QTEST_GUILESS_MAIN(KeptResultsTest)
#include "test_kept_results.moc"
