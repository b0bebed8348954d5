#include "support/salary_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace salary;

// README lists the commands' forms by hand: each usage line the program prints, in
// salary --help and in salary help COMMAND, must be there as written.
class TestReadmeForms : public QObject {
    Q_OBJECT

private slots:
    void everyUsageLineIsInTheReadme() {
        QFile file(QStringLiteral(SALARY_SOURCE_DIR "/README.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString readme = QString::fromUtf8(file.readAll());

        // salary --help: "  USAGE   summary" under Commands, or the usage alone on a
        // line with its summary deeper on the next.
        const auto help = testing::runSalary({"--help"});
        QCOMPARE(help.exitCode, 0);
        const QStringList lines = help.out.split('\n');
        QStringList usages, names;
        for (qsizetype i = lines.indexOf(QStringLiteral("Commands:")) + 1; i > 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
            if (lines[i].startsWith(QLatin1String("   ")))
                continue;
            const QString usage = lines[i].trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}"))).first();
            usages << usage;
            if (const QString name = usage.section(' ', 0, 0); !names.contains(name))
                names << name;
        }
        QVERIFY2(names.size() > 10, qPrintable(help.out));

        // salary help COMMAND: one "Usage: salary ..." line for each form.
        for (const QString& name : names) {
            const auto forms = testing::runSalary({"help", name});
            QCOMPARE(forms.exitCode, 0);
            for (const QString& line : forms.out.split('\n'))
                if (line.startsWith(QLatin1String("Usage: salary ")))
                    usages << line.mid(QStringLiteral("Usage: salary ").size());
        }
        for (const QString& usage : usages)
            QVERIFY2(readme.contains("\n    salary " + usage + '\n'), qPrintable("README lacks: salary " + usage));
    }
};

QTEST_GUILESS_MAIN(TestReadmeForms)
#include "test_readme_forms.moc"
