/*
 * Runs salary commands on places with and without a store and checks the exit code, the message
 * and what is left behind. A case takes an empty place from place(), or an address with a schema
 * of its own, runs commands there as child processes and often asks anythingAt whether a store or
 * stray file came into being. Import cases draw on exportedFiles, made once and shared. The main
 * function runs the whole class twice, for SQLite and for PostgreSQL, so expectations that differ
 * ask backend() first.
 */
#include "model/test_stores.h"
#include "support/os_users.h"
#include "support/salary_process.h"

#include "model/store_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace salary {
namespace {

using model::testing::Backend;
using testing::runSalary;

// Where stores come from: salary init, the window's first use and the imports make
// them; every other command finds a store there or creates nothing. Each case runs on
// SQLite and, with SALARY_TEST_PG set, on PostgreSQL.
class StoreCreationTest : public model::testing::StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;
    // The connection exists only if admin() was called. The handle used for closing it is a
    // temporary, gone by the end of its statement, so nothing holds the connection when it is
    // removed.
    ~StoreCreationTest() override {
        if (!admin_.isEmpty()) {
            QSqlDatabase::database(admin_, false).close();
            QSqlDatabase::removeDatabase(admin_);
        }
    }

private slots:
    void aCommandOnAMissingStoreCreatesNothing_data();
    void aCommandOnAMissingStoreCreatesNothing();
    void initCreatesAStoreOnlyWhereThereIsNone();
    void anImportChecksItsFilesBeforeItCreatesAStore_data();
    void anImportChecksItsFilesBeforeItCreatesAStore();
    void anImportCreatesTheStoreItFills();
    void anImportKeepsEveryCharacterOfItsFiles();
    void addressesLibpqCannotReadAreRefused_data();
    void addressesLibpqCannotReadAreRefused();
    void addressesOfTheServerInLibpqsFormsAreAccepted_data();
    void addressesOfTheServerInLibpqsFormsAreAccepted();
    void grantNamesOnlyAUserThatExists_data();
    void grantNamesOnlyAUserThatExists();
    void aRefusedChangeOfTheRightIsToldOnce();

private:
    // An empty folder for the command's files and, on SQLite, for the store.
    QString folder() {
        // Each call replaces the folder and deletes the one before with its contents, so
        // folderEntries() speaks of the latest one alone.
        folder_ = std::make_unique<QTemporaryDir>();
        return folder_->path();
    }
    // A place with no store: salary.sqlite in the folder, or a new empty schema.
    QString place() {
        // The folder is made on PostgreSQL too, where it must stay as empty as the schema.
        const QString files = folder();
        return backend() == Backend::Sqlite ? QDir(files).filePath(QStringLiteral("salary.sqlite")) : newLocation();
    }
    // Hidden entries count, so a leftover file whose name begins with a dot is noticed.
    QStringList folderEntries() const {
        return QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Whether anything of a store is at the place: the file, or tables and functions
    // in the schema.
    bool anythingAt(const QString& location);
    QSqlQuery admin();
    // SALARY.csv, SALPERS.csv and SALHIST.csv of a store of two employees.
    QString exportedFiles();

    // Replaced for each new place, while exported_ is kept as long as the test object lives.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QTemporaryDir> exported_;
    QString admin_;
};

// Opens the administrator's connection to the test server at the first call and reuses it by name
// after that. If it cannot be opened there is a warning, and the statements of the query returned
// fail.
QSqlQuery StoreCreationTest::admin() {
    if (admin_.isEmpty()) {
        admin_ = QStringLiteral("store-creation-admin");
        QString error;
        const auto where = model::parseStoreLocation(qEnvironmentVariable("SALARY_TEST_PG"), &error);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin_);
        if (where)
            model::connectTo(db, *where);
        if (!db.open())
            qWarning().noquote() << error << db.lastError().text();
    }
    return QSqlQuery(QSqlDatabase::database(admin_, false));
}

// On SQLite an entry in the folder is enough for a yes. On PostgreSQL the schema's relations and
// functions are counted, and the folder must be empty as well; the schema itself does not count,
// since newLocation supplies it.
bool StoreCreationTest::anythingAt(const QString& location) {
    if (backend() == Backend::Sqlite)
        return !folderEntries().isEmpty() || QFileInfo::exists(location);
    // What follows the encoded equals sign is the schema's name: a location that ends in
    // search_path%3Dabc gives abc.
    const QString schema = location.section(QStringLiteral("search_path%3D"), 1);
    QSqlQuery q = admin();
    q.prepare(QStringLiteral("SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                             " WHERE n.nspname = ?) + (SELECT count(*) FROM pg_proc p JOIN pg_namespace n"
                             " ON n.oid = p.pronamespace WHERE n.nspname = ?)"));
    // Bound twice, once for each of the two counts.
    q.addBindValue(schema);
    q.addBindValue(schema);
    if (!q.exec() || !q.next()) {
        qWarning().noquote() << q.lastError().text();
        // When the count fails the answer is yes, so a check that nothing was created fails
        // instead of passing unproved.
        return true;
    }
    return q.value(0).toInt() > 0 || !folderEntries().isEmpty();
}

QString StoreCreationTest::exportedFiles() {
    // The files are made once and only read afterwards; a case that damages them works on a copy.
    if (exported_)
        return exported_->filePath(QStringLiteral("files"));
    exported_ = std::make_unique<QTemporaryDir>();
    QString error;
    // The source is a SQLite store under either backend, so the same files feed both.
    const QString source = exported_->filePath(QStringLiteral("source.sqlite"));
    {
        // The inner block closes the store before the command below opens it.
        auto store = model::Store::open(source, &error);
        if (!store)
            qWarning().noquote() << error;
        else
            store->apply({model::testing::inserted(model::testing::row(model::TableId::Salary, QStringLiteral("ADAMS"))),
                          model::testing::inserted(model::testing::row(model::TableId::Salary, QStringLiteral("BAKER")))});
    }
    // The folder does not exist yet; export-csv makes it. A failed export is only a warning, and
    // the tests that need the files fail then.
    const QString files = exported_->filePath(QStringLiteral("files"));
    const auto r = runSalary({"export-csv", files, "--db", source});
    if (r.exitCode != 0)
        qWarning().noquote() << r.err;
    return files;
}

void StoreCreationTest::aCommandOnAMissingStoreCreatesNothing_data() {
    QTest::addColumn<QStringList>("args");  // @ stands for the command's folder
    const QString me = model::Store::currentOsUser();
    QTest::newRow("users") << QStringList{"users"};
    QTest::newRow("info") << QStringList{"info"};
    // The user named exists, so the refusal has to come from the missing store and not from the
    // name.
    QTest::newRow("grant") << QStringList{"grant", backend() == Backend::Sqlite ? testing::otherOsUser() : "postgres"};
    QTest::newRow("revoke") << QStringList{"revoke", backend() == Backend::Sqlite ? me : "postgres"};
    QTest::newRow("recompute") << QStringList{"recompute", "--as-of", "2026-01-15"};
    QTest::newRow("audit") << QStringList{"audit"};
    QTest::newRow("audit verify") << QStringList{"audit", "verify"};
    QTest::newRow("report cost") << QStringList{"report", "cost", "--json"};
    // The output goes into the watched folder, where a file written in spite of the refusal would
    // be found.
    QTest::newRow("report due to a file") << QStringList{"report", "due", "--csv", "@/due.csv"};
    QTest::newRow("export-csv") << QStringList{"export-csv", "@/out"};
    QTest::newRow("export-paradox") << QStringList{"export-paradox", "@/out"};
    QTest::newRow("export-audit") << QStringList{"export-audit", "@/out"};
}

void StoreCreationTest::aCommandOnAMissingStoreCreatesNothing() {
    QFETCH(QStringList, args);
    // Comes before the replacement of @, because place() makes the folder that @ stands for.
    const QString location = place();
    args.replaceInStrings(QStringLiteral("@"), folder_->path());
    const auto r = runSalary(args << "--db" << location, folder_->path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("There is no store at")) && r.err.contains(QLatin1String("salary init")),
             qPrintable(r.err));
    // Covers both the store and the command's output: neither due.csv nor the folder out may
    // appear.
    QVERIFY2(!anythingAt(location), qPrintable(folderEntries().join(' ')));
}

// Follows one place through its life: init makes the store, its maker holds the update right, an
// employee is added, and a second init is refused.
void StoreCreationTest::initCreatesAStoreOnlyWhereThereIsNone() {
    const QString location = place();
    auto r = runSalary({"init", "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith(QLatin1String("Created the store")), qPrintable(r.out));
    r = runSalary({"users", "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString me = backend() == Backend::Sqlite ? model::Store::currentOsUser() : QStringLiteral("postgres");
    // Exactly one line: the user who ran init is the sole holder.
    QCOMPARE(r.out, me + '\n');
    {
        // The store is closed at the end of this block, before the second init.
        auto store = model::testing::openStore(location);
        QVERIFY(store);
        QVERIFY(store->apply({model::testing::inserted(model::testing::row(model::TableId::Salary, "ADAMS"))}).ok());
    }
    r = runSalary({"init", "--db", location});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("There is a store at")) && r.err.contains(QLatin1String("already")),
             qPrintable(r.err));
    QString error;
    const auto store = model::Store::openExisting(location, &error);
    QVERIFY2(store, qPrintable(error));
    // The employee added before the second init is still there, so the refused command did not
    // replace the store.
    QCOMPARE(store->employeeCount(), 1);
}

void StoreCreationTest::anImportChecksItsFilesBeforeItCreatesAStore_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("damage");  // what is done to the exported files
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder") << "import-csv" << "no folder" << "has no file SALARY.csv";
    // The other two files are in place, so a check of SALARY.csv alone would let this through.
    QTest::newRow("a file missing") << "import-csv" << "remove SALPERS.csv" << "has no file SALPERS.csv";
    QTest::newRow("fields not the table's") << "import-csv" << "odd fields" << "SALARY.csv";
    // The exported CSV files are in the folder undamaged, but none of them is a Paradox table.
    QTest::newRow("no Paradox files") << "import-paradox" << "" << "has no file SALARY.DB";
}

void StoreCreationTest::anImportChecksItsFilesBeforeItCreatesAStore() {
    QFETCH(QString, command);
    QFETCH(QString, damage);
    QFETCH(QString, message);
    // The files lie in a folder apart from the store's, so that anythingAt does not take them for
    // something the import left.
    QTemporaryDir copy;
    const QString files = copy.filePath(QStringLiteral("files"));
    // For the row no folder the path is never made, and the command gets the name of a folder that
    // does not exist.
    if (damage != QLatin1String("no folder")) {
        QVERIFY(QDir().mkpath(files));
        for (const char* name : {"SALARY.csv", "SALPERS.csv", "SALHIST.csv"})
            QVERIFY(QFile::copy(QDir(exportedFiles()).filePath(name), QDir(files).filePath(name)));
    }
    if (damage == QLatin1String("remove SALPERS.csv"))
        QVERIFY(QFile::remove(QDir(files).filePath("SALPERS.csv")));
    if (damage == QLatin1String("odd fields")) {
        QFile salary(QDir(files).filePath("SALARY.csv"));
        QVERIFY(salary.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A well-formed file whose header has a field the table lacks: the fault lies in the
        // names, not in the format.
        salary.write("NAME,COLOUR\r\nADAMS,red\r\n");
    }
    const QString location = place();
    const auto r = runSalary({command, files, "--db", location});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message) && r.err.contains(QLatin1String("Nothing was imported.")), qPrintable(r.err));
    QVERIFY2(!anythingAt(location), qPrintable(folderEntries().join(' ')));
}

void StoreCreationTest::anImportCreatesTheStoreItFills() {
    const QString location = place();
    const auto r = runSalary({"import-csv", exportedFiles(), "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QString error;
    const auto store = model::Store::openExisting(location, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->employeeNames(0, 10), (QStringList{"ADAMS", "BAKER"}));
    // Like init, an import that makes the store gives its user the update right.
    QVERIFY(store->actingUserMayUpdate());
}

// Tabs and backslashes, the characters a store's bulk copy escapes, and text that
// reads as its escapes: the store's export gives back the very files it imported.
void StoreCreationTest::anImportKeepsEveryCharacterOfItsFiles() {
    using model::testing::inserted;
    using model::testing::row;
    QTemporaryDir sources;
    const QString source = sources.filePath(QStringLiteral("source.sqlite"));
    const QString name = QStringLiteral("Tab\tand \\back\\");
    // Holds \N and \. which PostgreSQL's COPY reads as null and as the end of the data, a
    // backslash with the letter t next to a real tab, a doubled backslash, and the word NULL.
    const QString text = QStringLiteral("\\N \\t\t\\\\ NULL \\.");
    {
        QString error;
        auto store = model::Store::open(source, &error);
        QVERIFY2(store, qPrintable(error));
        // The text goes into each of the three tables, because each is exported to and imported
        // from a file of its own.
        const auto w = store->apply({inserted(row(model::TableId::Salary, name, {{"POSITION", text}})),
                                     inserted(row(model::TableId::Salpers, name, {{"ADDRESS1", text}})),
                                     inserted(row(model::TableId::Salhist, name, {{"Remarks", text}}))});
        QVERIFY2(w.ok(), qPrintable(w.message));
    }
    // The way is source, files in given, the store under test, files in back; the two sets must
    // agree byte for byte.
    const QString given = sources.filePath(QStringLiteral("given")), back = sources.filePath(QStringLiteral("back"));
    auto r = runSalary({"export-csv", given, "--db", source});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString location = place();
    r = runSalary({"import-csv", given, "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = runSalary({"export-csv", back, "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (const char* file : {"SALARY.csv", "SALPERS.csv", "SALHIST.csv"}) {
        QFile a(QDir(given).filePath(QLatin1String(file))), b(QDir(back).filePath(QLatin1String(file)));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray expected = a.readAll();
        // Equal files alone would prove little if the first export had already lost the text, so
        // it must be there as typed.
        QVERIFY(expected.contains(text.toUtf8()));
        QCOMPARE(b.readAll(), expected);
    }
}

void StoreCreationTest::addressesLibpqCannotReadAreRefused_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("the scheme alone") << "postgresql:" << "is not valid";
    QTest::newRow("the short scheme alone") << "postgres:" << "is not valid";
    QTest::newRow("one slash") << "postgresql:/salary" << "is not valid";
    QTest::newRow("unknown parameter") << "postgresql://h/salary?colour=red" << "\"colour\"";
    QTest::newRow("port no number") << "postgresql://h:five/salary" << "is no number";
}

void StoreCreationTest::addressesLibpqCannotReadAreRefused() {
    // These addresses are refused while being read, which does not depend on the backend, so the
    // PostgreSQL round leaves them out.
    if (backend() != Backend::Sqlite)
        QSKIP("read before any server is asked: once is enough");
    QFETCH(QString, address);
    QFETCH(QString, message);
    // One command that looks for a store and one that makes it: both must refuse the address, and
    // each run gets a new folder that must stay empty.
    for (const char* command : {"users", "init"}) {
        const auto r = runSalary({command, "--db", address}, folder());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(folderEntries().isEmpty(), qPrintable(folderEntries().join(' ')));
    }
}

void StoreCreationTest::addressesOfTheServerInLibpqsFormsAreAccepted_data() {
    QTest::addColumn<QString>("address");  // without the test's schema
    // On SQLite there are columns but no rows. Qt Test still calls the test function once, which
    // skips itself.
    if (backend() != Backend::Postgres)
        return;
    QString error;
    const auto where = model::parseStoreLocation(qEnvironmentVariable("SALARY_TEST_PG"), &error);
    QVERIFY2(where, qPrintable(error));
    // The forms with a local socket are tried only when this variable names the socket's folder.
    const QString socket = qEnvironmentVariable("SALARY_TEST_PG_SOCKET");
    const QString port = QString::number(where->port);
    QTest::newRow("host and port") << QStringLiteral("postgresql://%1@%2:%3/%4")
                                          .arg(where->user, where->host, port, where->databaseName);
    if (!socket.isEmpty()) {
        QTest::newRow("local socket, its folder as a parameter")
            << QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
                   .arg(where->databaseName, socket, port, where->user);
        // In the host's place a slash would end the host, so it is encoded: /tmp becomes %2Ftmp.
        // All four values go into one arg call, since a later call could take the %2 of the
        // encoded folder for a place mark.
        QTest::newRow("local socket, its folder as the host")
            << QStringLiteral("postgres://%1@%2:%3/%4")
                   .arg(where->user, QString::fromLatin1(QUrl::toPercentEncoding(socket)), port, where->databaseName);
    }
    QTemporaryDir* services = new QTemporaryDir;  // for the rest of the process
    QFile file(services->filePath(QStringLiteral("pg_service.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The service supplies host, port, user and database, so the address in the row below names
    // nothing but the service.
    file.write(QStringLiteral("[salary_test]\nhost=%1\nport=%2\nuser=%3\ndbname=%4\n")
                   .arg(where->host, port, where->user, where->databaseName)
                   .toUtf8());
    file.close();
    // libpq looks up services in the file this variable names. The rows run after this function
    // has returned, so the file has to stay.
    qputenv("PGSERVICEFILE", QFile::encodeName(file.fileName()));
    QTest::newRow("service") << QStringLiteral("postgresql://?service=salary_test");
}

void StoreCreationTest::addressesOfTheServerInLibpqsFormsAreAccepted() {
    // Must come before QFETCH, which would find no row to read on SQLite.
    if (backend() != Backend::Postgres)
        QSKIP("addresses of a PostgreSQL server");
    QFETCH(QString, address);
    // Called for its effect: anythingAt looks into the folder at the end, and newLocation does not
    // make it.
    folder();
    // The last parameter of a new location carries its schema. Added to the address under test, it
    // keeps the store in a schema of its own.
    const QString schemaOption = newLocation().section(QLatin1Char('?'), 1).split(QLatin1Char('&')).last();
    // An address that already has a parameter, as the service form does, is continued with an
    // ampersand; one without starts its parameters with a question mark.
    const QString location = address + (address.contains(QLatin1Char('?')) ? '&' : '?') + schemaOption;
    auto r = runSalary({"init", "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = runSalary({"users", "--db", location});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("postgres\n"));
    QVERIFY(anythingAt(location));
}

void StoreCreationTest::grantNamesOnlyAUserThatExists_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");
    if (backend() == Backend::Sqlite) {
        QTest::newRow("no such account") << "no-such-account-here" << "There is no user no-such-account-here";
        return;
    }
    QSqlQuery q = admin();
    // Roles belong to the whole server and outlast the test, and CREATE ROLE has no IF NOT EXISTS,
    // so each is looked up first. The team must come before its member. It may log in, so what
    // sets it apart from an ordinary user is that it has a member.
    for (const char* sql :
         {"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'salary_test_nologin') THEN"
          " CREATE ROLE salary_test_nologin NOLOGIN; END IF; END $$",
          "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'salary_test_team') THEN"
          " CREATE ROLE salary_test_team LOGIN; END IF; END $$",
          "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'salary_test_member') THEN"
          " CREATE ROLE salary_test_member LOGIN IN ROLE salary_test_team; END IF; END $$"})
        QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
    // A second store, in another schema, supplies the role that the last row tries to use as a
    // user.
    auto other = model::testing::openStore(newLocation());
    QVERIFY(other);
    QSqlQuery role(other->database());
    QVERIFY(role.exec(QStringLiteral("SELECT salary_update_role()")) && role.next());
    QTest::newRow("no such role") << "no-such-role-here" << "The database has no user no-such-role-here.";
    QTest::newRow("a role that cannot log in") << "salary_test_nologin" << "cannot log in";
    QTest::newRow("a group role") << "salary_test_team" << "is a group role";
    QTest::newRow("another store's role") << role.value(0).toString() << "is the role of a salary store";
}

void StoreCreationTest::grantNamesOnlyAUserThatExists() {
    QFETCH(QString, user);
    QFETCH(QString, message);
    const QString location = place();
    QCOMPARE(runSalary({"init", "--db", location}).exitCode, 0);
    // The holders are listed before and after the refused grant, and the two lists must be the
    // same.
    const QString holders = runSalary({"users", "--db", location}).out;
    const auto r = runSalary({"grant", user, "--db", location});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(runSalary({"users", "--db", location}).out, holders);
    if (backend() == Backend::Postgres) {
        // An ordinary database user is accepted at the same place, which shows that the refusal
        // above was for the user named and not for grants as such.
        ensureDatabaseUser(QStringLiteral("clerk"));
        const auto granted = runSalary({"grant", "clerk", "--db", location});
        QVERIFY2(granted.exitCode == 0, qPrintable(granted.err));
    }
}

// The server refuses inside the transaction; the refusal is the one line said.
void StoreCreationTest::aRefusedChangeOfTheRightIsToldOnce() {
    const QString location = place();
    QCOMPARE(runSalary({"init", "--db", location}).exitCode, 0);
    const QString me = backend() == Backend::Sqlite ? model::Store::currentOsUser() : QStringLiteral("postgres");
    // After init this user is the sole holder, so revoking the right would leave nobody with it.
    const auto r = runSalary({"revoke", me, "--db", location});
    QCOMPARE(r.exitCode, 1);
    // The whole error output is compared, line end included, so a second line from the server or
    // the database driver would fail the test.
    QCOMPARE(r.err, QStringLiteral("At least one user must hold the update right.\n"));
}

}  // namespace
}  // namespace salary

// Each backend gets a test object of its own, destroyed before the next begins. The failures are
// summed but returned as 0 or 1, because an exit status keeps just the low 8 bits and 256 failures
// would read as success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    using salary::model::testing::Backend;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        salary::StoreCreationTest test(backend);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "test_store_creation.moc"
