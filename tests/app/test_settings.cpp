#include "support/salary_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace salary;

// Which store a command takes: --db, then SALARY_DB, then the user's settings file,
// then the machine's, then the standard place; and what a settings file may not hold.
class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;

    QString path(const QString& name) const { return home->filePath(name); }

    void writeFile(const QString& name, const QByteArray& text) const {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The run in the temporary home's working folder, with its settings folders.
    testing::SalaryRun run(const QStringList& args, QStringList environment = {}) const {
        environment << "XDG_CONFIG_HOME=" + path("config") << "XDG_DATA_HOME=" + path("data")
                    << "SALARY_SYSTEM_CONFIG=" + path("etc/salary.conf") << "HOME=" + path("home");
        QDir().mkpath(path("work"));
        return testing::runSalary(args, path("work"), environment);
    }

private slots:
    void init() { home = std::make_unique<QTemporaryDir>(); }

    // Each row gives every source from the strongest down to the one it leaves in
    // charge; a missing store is named too, so each run tells which one it took.
    void theStrongestSourceNamesTheStore_data() {
        QTest::addColumn<bool>("dbOption");
        QTest::addColumn<bool>("environment");
        QTest::addColumn<bool>("userFile");
        QTest::addColumn<bool>("systemFile");
        QTest::addColumn<QString>("taken");
        QTest::newRow("--db over SALARY_DB") << true << true << true << true << "option.sqlite";
        QTest::newRow("SALARY_DB over the files") << false << true << true << true << "environment.sqlite";
        QTest::newRow("the user's file over the machine's") << false << false << true << true << "user.sqlite";
        QTest::newRow("the machine's file") << false << false << false << true << "system.sqlite";
        QTest::newRow("the standard place") << false << false << false << false << "data/salary/salary.sqlite";
    }
    void theStrongestSourceNamesTheStore() {
        QFETCH(bool, dbOption);
        QFETCH(bool, environment);
        QFETCH(bool, userFile);
        QFETCH(bool, systemFile);
        QFETCH(QString, taken);
        QStringList args{"info"}, env;
        if (dbOption)
            args << "--db" << path("option.sqlite");
        if (environment)
            env << "SALARY_DB=" + path("environment.sqlite");
        if (userFile)
            writeFile("config/salary/salary.conf", "db=" + path("user.sqlite").toUtf8() + "\n");
        if (systemFile)
            writeFile("etc/salary.conf", "# every desktop of the office\ndb = " + path("system.sqlite").toUtf8() + "\n");
        const auto r = run(args, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("There is no store at " + path(taken) + "."), qPrintable(r.err));
        QVERIFY2(!r.err.contains("Taking"), qPrintable(r.err));
    }

    void aStoreInTheWorkingFolderIsStillTakenWithANote() {
        QCOMPARE(run({"init", "--db", path("work/salary.sqlite")}).exitCode, 0);
        const auto r = run({"info"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Store:                    SQLite file " + path("work/salary.sqlite")), qPrintable(r.out));
        QVERIFY2(r.err.startsWith("Taking the store " + path("work/salary.sqlite") + "; stores now belong in " +
                                  path("data/salary/salary.sqlite")),
                 qPrintable(r.err));
        QCOMPARE(run({"info", "--quiet"}).err, QString());
    }

    void initMakesTheStandardFolder() {
        const auto r = run({"init"});
        QCOMPARE(r.exitCode, 0);
        const QFileInfo store(path("data/salary/salary.sqlite"));
        QVERIFY2(store.isFile(), qPrintable(r.err));
        QCOMPARE(QFileInfo(store.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(run({"users"}).exitCode, 0);
    }

    // Everyone who runs the program reads its settings files.
    void aPasswordInASettingsFileIsRefused_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("in the user part") << QByteArray("postgresql://payroll:s3cret@dbhost/salary");
        QTest::newRow("as a parameter") << QByteArray("postgresql://payroll@dbhost/salary?sslmode=require&password=s3cret");
    }
    void aPasswordInASettingsFileIsRefused() {
        QFETCH(QByteArray, address);
        writeFile("etc/salary.conf", "db=" + address + "\n");
        const auto r = run({"users"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(path("etc/salary.conf")) && r.err.contains(".pgpass"), qPrintable(r.err));
        QVERIFY2(!r.err.contains("s3cret"), qPrintable(r.err));
        // What the settings name is not taken when --db names the store.
        QCOMPARE(run({"init", "--db", path("given.sqlite")}).exitCode, 0);
    }

    // The locale sets the paper of a report: Letter in the United States, else A4.
    void theLocaleComesFromTheEnvironmentOrTheFiles_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QByteArray>("systemFile");
        QTest::addColumn<QByteArray>("paper");
        const QByteArray letter = "[0 0 612.000000 792.000000]", a4 = "[0 0 595.000000 842.000000]";
        QTest::newRow("the machine's file") << "" << QByteArray() << QByteArray("en_US") << letter;
        QTest::newRow("the user's file over the machine's") << "" << QByteArray("de_DE") << QByteArray("en_US") << a4;
        QTest::newRow("SALARY_LOCALE over the files") << "en_US" << QByteArray("de_DE") << QByteArray("de_DE") << letter;
    }
    void theLocaleComesFromTheEnvironmentOrTheFiles() {
        QFETCH(QString, environment);
        QFETCH(QByteArray, userFile);
        QFETCH(QByteArray, systemFile);
        QFETCH(QByteArray, paper);
        if (!userFile.isEmpty())
            writeFile("config/salary/salary.conf", "locale=" + userFile + "\n");
        writeFile("etc/salary.conf", "locale=" + systemFile + "\n");
        QCOMPARE(run({"init", "--db", path("s.sqlite")}).exitCode, 0);
        const auto r = run({"report", "cost", "--as-of", "1998-03-16", "--pdf", path("cost.pdf"), "--db", path("s.sqlite")},
                           {"SALARY_LOCALE=" + environment});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QFile pdf(path("cost.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().contains("/MediaBox " + paper));
    }

    void aSettingsFileThatCannotBeReadIsNamed() {
        writeFile("config/salary/salary.conf", "[unclosed\ndb");
        const auto r = run({"users"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(path("config/salary/salary.conf")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
