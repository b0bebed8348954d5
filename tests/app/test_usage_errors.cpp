/*
 * Feeds faulty command lines to the program one at a time and judges the outcome by exit code,
 * error text, ordinary output and the store file. The data slot builds a table of arguments, the
 * text that must name the fault, and the usage text or help hint; Qt Test then calls the checking
 * slot once for each row. That slot adds a store path in a temporary folder of its own, unless the
 * row already deals with --db or help. Rows share no state, so a new case needs only a line in the
 * table.
 */
#include "support/salary_process.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace salary;

// Every command, given what it does not take, says which option or argument is at
// fault and how it is used, exits 2 and touches no store.
class TestUsageErrors : public QObject {
    Q_OBJECT

private slots:
    void aUsageErrorNamesWhatIsAtFault_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("usage");
        // A row that leaves usage out expects "Usage: salary " followed by its first argument, so
        // {"grant"} expects "Usage: salary grant". For "audit seal" the default therefore names
        // audit alone, which is enough because the check looks for contained text. The argument
        // list must not be empty, since first() is called on it.
        const auto row = [](const char* name, QStringList args, const QString& named, const QString& usage = {}) {
            QTest::newRow(name) << args << named << (usage.isEmpty() ? "Usage: salary " + args.first() : usage);
        };
        row("init: an argument", {"init", "now"}, "\"now\"");
        row("init: an option", {"init", "--force"}, "--force");
        row("grant: no user", {"grant"}, "USER is missing");
        row("grant: two users", {"grant", "ann", "ben"}, "\"ben\"");
        row("grant: an option", {"grant", "ann", "--all"}, "--all");
        row("revoke: an option", {"revoke", "--all", "ann"}, "--all");
        row("users: an argument", {"users", "ann"}, "\"ann\"");
        row("users: an option", {"users", "--json"}, "--json");
        row("info: an option", {"info", "--json"}, "--json");
        row("info: an argument", {"info", "now"}, "\"now\"");
        row("recompute: an option", {"recompute", "--bogus"}, "--bogus");
        row("recompute: an argument", {"recompute", "now"}, "\"now\"");
        row("recompute: two outputs", {"recompute", "--list", "--json"}, "--list or --json");
        row("pay-period: too few", {"pay-period", "41740", "3-2-1998"}, "LAST is missing");
        row("pay-period: too many", {"pay-period", "41740", "3-2-1998", "3-13-1998", "4"}, "\"4\"");
        row("pay-period: an option", {"pay-period", "41740", "3-2-1998", "3-13-1998", "--json"}, "--json");
        row("pay-period: no amount", {"pay-period", "many", "3-2-1998", "3-13-1998"}, "BASE \"many\"", "BASE");
        row("import-csv: no folder", {"import-csv"}, "DIR is missing");
        row("import-csv: two folders", {"import-csv", "a", "b"}, "\"b\"");
        row("import-csv: an export's option", {"import-csv", "a", "--force"}, "--force");
        row("import-csv: a separator", {"import-csv", "a", "--delimiter", "pipe"}, "\"pipe\"");
        // The checking slot appends --db and a path, so the program is given --delimiter --db PATH
        // here. It has to report the missing value and not take --db for one.
        row("import-csv: no separator", {"import-csv", "a", "--delimiter"}, "--delimiter needs a value");
        row("import-csv: two separators", {"import-csv", "a", "--delimiter", "tab", "--delimiter", "comma"},
            "--delimiter is given twice");
        row("personal: an option", {"personal", "--json"}, "Unknown option --json");
        row("personal: a word", {"personal", "allow"}, "", "Usage: salary personal");
        row("backup: an import's option", {"backup", "f", "--replace"}, "--replace");
        row("restore: no file", {"restore"}, "FILE is missing", "Usage: salary restore FILE --db TARGET");
        row("import-paradox: an option", {"import-paradox", "a", "--delimiter", "tab"}, "--delimiter");
        row("export-csv: an import's option", {"export-csv", "a", "--replace"}, "--replace");
        row("export-paradox: two folders", {"export-paradox", "a", "b"}, "\"b\"");
        row("audit: an option", {"audit", "--bogus"}, "--bogus");
        row("audit: two formats", {"audit", "--json", "--csv"}, "--json or --csv");
        row("audit: a day", {"audit", "--since", "March"}, "--since", "Usage: salary audit");
        row("audit seal: an option", {"audit", "seal", "--force"}, "--force");
        row("audit verify: no seal", {"audit", "verify", "--head"}, "--head");
        // The longer text asks for the refusal itself. The bare option name would also match a
        // message that only mentions --since.
        row("audit verify: a listing's option", {"audit", "verify", "--since", "1998-01-01"}, "not take --since");
        row("audit: a filter twice", {"audit", "--table", "SALARY", "--table", "SALHIST"}, "--table is given twice");
        row("audit head: an argument", {"audit", "head", "now"}, "\"now\"");
        row("export-audit: no folder", {"export-audit"}, "DIR is missing");
        row("export-audit: an option", {"export-audit", "a", "--replace"}, "--replace");
        row("report: no kind", {"report"}, "cost, due or sheet");
        row("report: a kind", {"report", "salaries", "--json"}, "\"salaries\"");
        row("report cost: an option", {"report", "cost", "--json", "--bogus"}, "--bogus");
        row("report cost: a name", {"report", "cost", "ROE", "--json"}, "\"ROE\"");
        row("report due: a depth", {"report", "due", "--by", "fund", "--json"}, "--by");
        row("report sheet: no name", {"report", "sheet", "--json"}, "NAME");
        row("report: a file", {"report", "cost", "--pdf"}, "--pdf");
        row("report: a depth twice", {"report", "cost", "--by", "fund", "--by", "org", "--json"}, "--by is given twice");
        // From this row on the expected text is a hint to call --help, so it is spelled out; the
        // default would ask for a usage line such as "Usage: salary --bogus".
        row("help: two commands", {"help", "init", "info"}, "info", "Try salary --help");
        row("help: no such command", {"help", "inti"}, "inti", "Try salary --help");
        row("a store without a value", {"info", "--db"}, "--db", "Try salary info --help");
        row("a day that is none", {"recompute", "--as-of", "1998-13-01"}, "--as-of", "Try salary recompute --help");
        row("quiet and verbose", {"info", "--quiet", "--verbose"}, "--quiet or --verbose", "Try salary info --help");
        row("the window: an option", {"--bogus"}, "--bogus", "Try salary --help");
        row("the window: a command", {"recomptue"}, "recomptue", "Try salary --help");
    }
    void aUsageErrorNamesWhatIsAtFault() {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        QFETCH(QString, usage);
        // Nothing is created where a usage error is found.
        const QTemporaryDir home;
        const QString store = home.filePath("store.sqlite");
        // A row that tests --db without a value must keep it as the last argument; appending a
        // second --db with a path would turn it into another case. The help rows are also run
        // exactly as written, so that nothing but their own fault can be reported.
        const bool storeNamed = args.contains("--db") || args.first() == "help";
        const auto r = testing::runSalary(storeNamed ? args : args + QStringList{"--db", store}, home.path());
        QCOMPARE(r.exitCode, 2);
        // The error text is passed as the failure message, so a failing row shows what the program
        // really said.
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QVERIFY2(r.err.contains(usage), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY(!QFileInfo::exists(store));
    }
};

QTEST_GUILESS_MAIN(TestUsageErrors)
#include "test_usage_errors.moc"
