/*
 * Checks that restricted personal values stay hidden from a user without the right to them,
 * through the command line, direct SQL and the form window. A test first calls restrictedStore(),
 * which writes one employee with known secrets, restricts them, allows one user, and leaves
 * location_ for later steps to open under different logins. Searches for the secrets and for the
 * mask **** then tell whether a value came through. main() runs the class once per configured
 * backend, and postgres() picks the expectations that need separate logins.
 */
#include "forms/salary/salary_form.h"
#include "host/services.h"
#include "model/test_stores.h"
#include "support/os_users.h"
#include "support/salary_process.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace salary;
using model::testing::Backend;

// Personal values restricted by a holder: every command and the window, run as a user
// not allowed to read them, withhold them; on PostgreSQL the server refuses the
// columns themselves. Separate logins there: the store's owner, a holder, a clerk
// allowed and a clerk denied. On SQLite the process's own user is made a clerk denied.
class TestPersonalValues : public model::testing::StoreTestCase {
    Q_OBJECT
public:
    explicit TestPersonalValues(Backend backend) : StoreTestCase(backend) {}

private:
    // On SQLite the users allowed are accounts of this machine.
    const QString holder_ = QStringLiteral("pv_holder"),
                  allowed_ = postgres() ? QStringLiteral("pv_allowed") : testing::otherOsUser(),
                  denied_ = QStringLiteral("pv_denied");
    // Set by restrictedStore() and combined with a user's name in locationAs(), so the same store
    // can be opened under one login or another.
    QString location_;
    QTemporaryDir dir_;
    // In order the SSN, CITY and PHONE of Baker. The tests refer to them by index, so a further
    // value belongs at the end.
    static constexpr const char* kSecrets[] = {"123-45-6789", "SPRINGFIELD", "703-555-0100"};

    // Also called while allowed_ is initialised; that works because the base class, which is given
    // the backend, is built before this class's members.
    bool postgres() const { return backend() == Backend::Postgres; }
    testing::SalaryRun salaryAs(const QString& user, QStringList args) const {
        return testing::runSalary(args << "--db" << locationAs(location_, user));
    }

    // Baker's record, personal values restricted by a holder, pv_allowed allowed; on
    // SQLite this process's user then gives up the right and reads as a clerk.
    void restrictedStore() {
        location_ = newLocation();
        auto store = model::testing::openStore(location_);
        QVERIFY(store);
        using model::testing::row;
        const model::WriteResult w = store->apply(
            {model::testing::inserted(row(model::TableId::Salary, "Baker", {{"POSITION", "Clerk"}})),
             model::testing::inserted(row(model::TableId::Salpers, "Baker",
                                          {{"SSN", kSecrets[0]}, {"CITY", kSecrets[1]},
                                           {"EOD", QDate(1990, 6, 15)}, {"REASON", "hired"}})),
             model::testing::inserted(row(model::TableId::Salhist, "Baker",
                                          {{"Date_History", QDate(1997, 10, 1)}, {"PerDay", 110.0}}))});
        QVERIFY2(w.ok(), qPrintable(w.message));
        const model::Record before = *store->personalOf("Baker");
        model::Record after = before;
        after.setValue("PHONE", kSecrets[2]);  // a field entry of the log, beside the row's
        QVERIFY(store->apply({model::testing::updated(before, after)}).ok());
        for (const QString& user : {holder_, allowed_, denied_})
            ensureDatabaseUser(user);
        QString error;
        QVERIFY(store->grant(holder_, &error));
        // Restricting and allowing take the update right. On PostgreSQL the holder just granted
        // has it; on SQLite it is the process's own user who acts.
        const QString acting = postgres() ? holder_ : store->actingUser();
        for (const QStringList& change : {QStringList{"personal", "restrict"}, QStringList{"personal", "allow", allowed_}}) {
            const auto r = salaryAs(acting, change);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        // Revoked last, since the two commands above would be refused without the right; from here
        // on the process's user is the denied clerk.
        if (!postgres())
            QVERIFY(store->revoke(store->actingUser(), &error));
    }

    void verifyNoSecretIn(const QString& text) const {
        for (const char* secret : kSecrets)
            QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
    }

private slots:
    // theWindowShowsThemWithheld() installs a handler that fails the test on a message; without
    // the reset it would stay in the shared services for whatever runs next.
    void cleanup() { host::services().resetHandlers(); }

    void everyReadingCommandWithholdsThem_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shows");
        QTest::newRow("info") << QStringList{"info"} << 0 << "restricted to the holders and";
        QTest::newRow("users") << QStringList{"users"} << 0 << "";
        QTest::newRow("personal") << QStringList{"personal"} << 0 << "restricted";
        // The log still tells that PHONE changed but masks both sides, even the old one, to which
        // restrictedStore() gave no value.
        QTest::newRow("audit") << QStringList{"audit"} << 0 << "PHONE: **** -> ****";
        QTest::newRow("audit json") << QStringList{"audit", "--json", "--table", "SALPERS"} << 0 << "****";
        QTest::newRow("audit csv") << QStringList{"audit", "--csv"} << 0 << "****";
        // On PostgreSQL only who may read the log whole checks its seals, as before.
        QTest::newRow("audit verify") << QStringList{"audit", "verify"} << (postgres() ? 1 : 0)
                                      << (postgres() ? "update right" : "intact");
        QTest::newRow("sheet") << QStringList{"report", "sheet", "Baker", "--json"} << 0 << "****";
        QTest::newRow("cost") << QStringList{"report", "cost", "--by", "employee", "--json"} << 0 << "Baker";
        QTest::newRow("due") << QStringList{"report", "due", "--json"} << 0 << "";
        QTest::newRow("recompute") << QStringList{"recompute", "--as-of", "1998-03-16"} << 0 << "";
        // Exports are refused outright instead of being written with masks. The words csv and db
        // stand for paths that the test puts under dir_.
        QTest::newRow("export-csv") << QStringList{"export-csv", "csv"} << 1 << "personal values";
        QTest::newRow("export-paradox") << QStringList{"export-paradox", "db"} << 1 << "personal values";
        QTest::newRow("restrict") << QStringList{"personal", "restrict"} << 1 << "update right";
        QTest::newRow("allow oneself") << QStringList{"personal", "allow", "pv_denied"} << 1 << "update right";
    }
    void everyReadingCommandWithholdsThem() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, shows);
        restrictedStore();
        // Whole arguments are compared, so --csv is left alone, and the --db option is not yet
        // there, as salaryAs() adds it later.
        for (QString& a : args)
            if (a == QLatin1String("csv") || a == QLatin1String("db"))
                a = dir_.filePath(a);
        const auto r = salaryAs(denied_, args);
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.out + r.err));
        verifyNoSecretIn(r.out + r.err);
        if (exitCode == 0)  // nothing the program reads fails on a column it is refused
            QVERIFY2(!r.err.contains(QLatin1String("permission denied")), qPrintable(r.err));
        QVERIFY2((r.out + r.err).contains(shows), qPrintable(r.out + r.err));
        // dir_ lives as long as the test object, so this would also find a file left by an earlier
        // row.
        QVERIFY(!QFileInfo::exists(dir_.filePath("csv/SALPERS.csv")));
        if (!postgres())
            return;
        // The user allowed reads them everywhere, the log included.
        const QStringList reading = args.first() == QLatin1String("export-csv")      ? QStringList()
                                    : args.first() == QLatin1String("export-paradox") ? QStringList()
                                                                                     : args;
        // Having the bare mask as expected text selects the rows audit json, audit csv and sheet.
        // They are run again as the allowed user, whose output must hold the SSN; this shows that
        // the mask depends on the user and not on the command.
        if (!reading.isEmpty() && shows == QLatin1String("****")) {
            const auto a = salaryAs(allowed_, reading);
            QCOMPARE(a.exitCode, 0);
            QVERIFY2(a.out.contains(QLatin1String(kSecrets[0])), qPrintable(a.out));
        }
    }

    void theServerRefusesTheColumnsToUsersNotAllowed() {
        if (!postgres())
            QSKIP("on SQLite the file's permissions are the limit");
        restrictedStore();
        // An invalid QVariant means that the query failed or gave no row; a valid null one means
        // that the column could be read but was masked. The query is declared after the store, so
        // it is gone before the store that owns its connection.
        const auto readSsn = [this](const QString& user, const char* from, QString* error) {
            auto store = model::testing::openStore(locationAs(location_, user));
            QSqlQuery q(store->database());
            if (!q.exec(QStringLiteral("SELECT \"SSN\", \"EOD\" FROM \"%1\"").arg(QLatin1String(from))) || !q.next()) {
                *error = q.lastError().text();
                return QVariant();
            }
            return q.value(0);
        };
        QString error;
        QVERIFY(!readSsn(denied_, "SALPERS", &error).isValid());
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(error));
        const QVariant masked = readSsn(denied_, "SALPERS_MASKED", &error);
        QVERIFY2(masked.isValid() && masked.isNull(), qPrintable(error));
        QCOMPARE(readSsn(allowed_, "SALPERS", &error).toString(), QString(kSecrets[0]));
        QCOMPARE(readSsn(allowed_, "SALPERS_MASKED", &error).toString(), QString(kSecrets[0]));
        QCOMPARE(readSsn(holder_, "SALPERS", &error).toString(), QString(kSecrets[0]));

        // A clerk cannot let itself in through the store's functions either.
        QVERIFY(readSsn(denied_, "SALPERS", &error).isNull());
        auto clerk = model::testing::openStore(locationAs(location_, denied_));
        QSqlQuery q(clerk->database());
        QVERIFY(!q.exec(QStringLiteral("SELECT salary_allow_personal('pv_denied')")));
        QVERIFY(!q.exec(QStringLiteral("SELECT salary_restrict_personal(false)")));

        // The denial is tested while the restriction still stands. Once that is lifted even
        // pv_denied reads the SSN, so the two steps cannot change places.
        QCOMPARE(salaryAs(holder_, {"personal", "deny", allowed_}).exitCode, 0);
        QVERIFY(!readSsn(allowed_, "SALPERS", &error).isValid());
        QCOMPARE(salaryAs(holder_, {"personal", "unrestrict"}).exitCode, 0);
        QCOMPARE(readSsn(denied_, "SALPERS", &error).toString(), QString(kSecrets[0]));

        // Each change is logged, under the holder who made it.
        const auto log = salaryAs(holder_, {"audit", "--table", "SALARY_PERSONAL_RULE"});
        QVERIFY2(log.out.contains("pv_holder") && log.out.contains("restrict personal values") &&
                     log.out.contains("unrestrict personal values"),
                 qPrintable(log.out));
        const auto readers = salaryAs(holder_, {"audit", "--table", "SALARY_PERSONAL_ACCESS"});
        QVERIFY2(readers.out.contains("allow pv_allowed") && readers.out.contains("deny pv_allowed"),
                 qPrintable(readers.out));
    }

    void theWindowShowsThemWithheld() {
        restrictedStore();
        host::services().setInfoHandler([](const QString& t, const QString& m) { QFAIL(qPrintable(t + ": " + m)); });
        // Gives the texts of five fields on the personal tab, or an empty list if the form did not
        // open or become active, which then fails the comparison. The form is declared last and so
        // destroyed first, before the host and the store it was made with.
        const auto fieldsAs = [this](const QString& user) {
            auto store = model::testing::openStore(locationAs(location_, user));
            host::FormHost formHost(location_, SALARY_FORMS_DIR);
            auto form = forms::createSalaryForm(formHost, *store, forms::viewingVariant());
            QStringList shown;
            if (!form->open())
                return shown;
            form->show();
            if (!QTest::qWaitForWindowActive(form->window()))
                return shown;
            QTest::mouseClick(form->objectAs<QWidget>("Personal_Tab"), Qt::LeftButton, {}, QPoint(5, 5));
            for (const char* name : {"SSN", "CITY", "PHONE", "DOB", "REASON"})
                shown << form->objectAs<QLineEdit>(name)->text();
            return shown;
        };
        // DOB is masked although restrictedStore() sets none, so the mask does not tell whether
        // there is a value. REASON is not among the personal values and stays readable.
        QCOMPARE(fieldsAs(denied_), QStringList({"****", "****", "****", "****", "hired"}));
        if (postgres())
            QCOMPARE(fieldsAs(allowed_).mid(0, 2), QStringList({kSecrets[0], kSecrets[1]}));
    }
};

// The constructor takes a backend, so one object is made per backend here in place of QTEST_MAIN.
// The exit code is the sum of failed tests, 0 when none failed; a backend that is not configured
// is passed over.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (const Backend b : {Backend::Sqlite, Backend::Postgres}) {
        if (!model::testing::backendConfigured(b))
            continue;
        TestPersonalValues test(b);
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "test_personal_values.moc"
