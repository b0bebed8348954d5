/*
 * Checks the tables a salary store creates, on whichever database engine the suite is started
 * with. Column definitions are compared with what the engine's own catalog says, constraints are
 * tried with raw SQL that bypasses the store, and altered stores must be refused at opening. The
 * last tests turn to reading: how stored dates are normalized, and whether the direct reader
 * returns what Qt's driver returns. A slot ending in _data supplies the rows for the slot of the
 * same name, and tests share no store, so they can run alone or in any order.
 */
#include "store_suites.h"

#include "model/direct_query.h"

#include <QSqlQuery>
#include <QSqlError>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace salary::model::testing {
namespace {

// The declared type as each engine reports it back.
QString expectedType(Backend backend, const FieldDef& f) {
    // SQLite hands back the type text as it was declared, while PostgreSQL answers with its own
    // standard names, hence two spellings for each type. An Alpha field of size 13 is "character
    // varying(13)" on PostgreSQL and "VARCHAR(13)" on SQLite. Any change to the types in the table
    // definitions needs the matching change here and in introspect().
    const bool pg = backend == Backend::Postgres;
    switch (f.type) {
    case FieldType::Alpha:
        return pg ? QStringLiteral("character varying(%1)").arg(f.size) : QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::Date: return pg ? QStringLiteral("date") : QStringLiteral("TEXT");
    case FieldType::Logical: return pg ? QStringLiteral("smallint") : QStringLiteral("SMALLINT");
    case FieldType::Number:
    case FieldType::Money: return pg ? QStringLiteral("double precision") : QStringLiteral("DOUBLE PRECISION");
    case FieldType::Bcd: return pg ? QStringLiteral("numeric(32,2)") : QStringLiteral("NUMERIC(32,2)");
    }
    // Reached only for a value outside the cases above; the null string then fails the comparison
    // with a column that has a type.
    return {};
}

// One column as the engine describes it, in a form common to both engines. The type must be
// spelled just as expectedType() spells it, because the two are compared as plain text.
struct Column {
    QString name;
    QString type;
    bool notNull;
    bool key;
};

// Returns the columns in table order, which the callers rely on when they compare by position. A
// table that does not exist gives an empty list, not an error.
std::vector<Column> introspect(Backend backend, const QSqlDatabase& db, const QString& table) {
    std::vector<Column> columns;
    QSqlQuery q(db);
    if (backend == Backend::Sqlite) {
        q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (q.next())
            columns.push_back({q.value(1).toString(), q.value(2).toString(), q.value(3).toBool(), q.value(5).toInt() > 0});
        return columns;
    }
    // Gives one row per column. The EXISTS part is true for a column that belongs to the primary
    // key, and current_schema() keeps out tables of the same name in other schemas.
    q.prepare(QStringLiteral(
        "SELECT c.column_name, c.data_type, c.character_maximum_length, c.numeric_precision, c.numeric_scale,"
        " c.is_nullable, EXISTS (SELECT 1 FROM information_schema.key_column_usage k"
        "   JOIN information_schema.table_constraints t ON t.constraint_name = k.constraint_name"
        "    AND t.table_schema = k.table_schema"
        "   WHERE t.constraint_type = 'PRIMARY KEY' AND k.table_schema = c.table_schema"
        "    AND k.table_name = c.table_name AND k.column_name = c.column_name)"
        " FROM information_schema.columns c WHERE c.table_schema = current_schema() AND c.table_name = ?"
        " ORDER BY c.ordinal_position"));
    q.addBindValue(table);
    q.exec();
    while (q.next()) {
        QString type = q.value(1).toString();
        // The catalog keeps the length and precision apart from the type name, so they are joined
        // here: "numeric" with 32 and 2 becomes "numeric(32,2)". The numeric case is chosen by
        // name, not by a non-null precision, since PostgreSQL also reports a precision for double
        // precision and smallint.
        if (!q.isNull(2))
            type += QStringLiteral("(%1)").arg(q.value(2).toInt());
        else if (type == QLatin1String("numeric"))
            type += QStringLiteral("(%1,%2)").arg(q.value(3).toInt()).arg(q.value(4).toInt());
        // is_nullable is the text YES or NO, not a boolean.
        columns.push_back({q.value(0).toString(), type, q.value(5).toString() == QLatin1String("NO"), q.value(6).toBool()});
    }
    return columns;
}

class StoreSchemaTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void columnsFollowTheDefinition_data();
    void columnsFollowTheDefinition();
    void columnsEnforceSizesOnAnyWriter_data();
    void columnsEnforceSizesOnAnyWriter();
    void logicalHoldsOnlyZeroOrOne();
    void reopeningKeepsTheRows();
    void storeOfAnotherLayoutIsNotOpened();
    void storeWhoseColumnsWereChangedIsNotOpened_data();
    void storeWhoseColumnsWereChangedIsNotOpened();
    void unknownQuotedNameIsAnError();
    void datesReadAsTheEnginesGiveThem_data();
    void datesReadAsTheEnginesGiveThem();
    void directReadsGiveWhatQtGives_data();
    void directReadsGiveWhatQtGives();
};

// The table id travels as an int and is cast back in the test. Each name taken from tables() must
// be one that tableByName() finds, as the result is dereferenced unchecked.
void StoreSchemaTest::columnsFollowTheDefinition_data() {
    QTest::addColumn<int>("table");
    for (const TableDef& t : tables())
        QTest::newRow(t.name) << static_cast<int>(*tableByName(QLatin1String(t.name)));
}

// Columns the store adds for itself are checked and removed first, so that what is left can be
// matched with def.fields one to one.
void StoreSchemaTest::columnsFollowTheDefinition() {
    QFETCH(int, table);
    const TableDef& def = model::table(static_cast<TableId>(table));
    auto store = freshStore();
    QVERIFY(store);
    std::vector<Column> columns = introspect(backend(), store->database(), QLatin1String(def.name));
    if (def.manyPerEmployee) {
        // The store's own row id comes first and is the key.
        QVERIFY(!columns.empty());
        // A failed QVERIFY returns from the slot, so front() is never called on an empty list.
        QCOMPARE(columns.front().name, QStringLiteral("ROW_ID"));
        QVERIFY(columns.front().key);
        columns.erase(columns.begin());
    }
    if (!def.linkedToMaster) {
        // The version of an employee's inputs, and what its results were computed
        // from, come after the fields of the base layout, in the order added.
        std::vector<std::ptrdiff_t> at;
        // Only the positions are collected in this loop. Erasing here would shift the later
        // columns and spoil the order check below.
        for (const char* own : {"ROW_VERSION", "RESULTS_VERSION", "RESULTS_FOR"}) {
            const auto it = std::find_if(columns.begin(), columns.end(),
                                         [own](const Column& c) { return c.name == QLatin1String(own); });
            QVERIFY2(it != columns.end(), own);
            at.push_back(it - columns.begin());
        }
        // Positions count from 0, so with 40 base fields the first of the three may stand at 40 or
        // later. Later fields of the definition may lie between them; only their relative order is
        // fixed.
        QVERIFY(at.front() >= static_cast<std::ptrdiff_t>(fieldsAt(def, kBaseSchemaVersion).size()));
        QVERIFY(std::is_sorted(at.begin(), at.end()));
        // Erasing from the back keeps the smaller positions valid: with 40, 41 and 45, removing 45
        // leaves 40 and 41 where they were. This depends on the sorted order just verified.
        for (auto i = at.rbegin(); i != at.rend(); ++i)
            columns.erase(columns.begin() + *i);
    }
    // Must come before the loop, which indexes def.fields with positions from columns.
    QCOMPARE(columns.size(), def.fields.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const FieldDef& f = def.fields[i];
        const bool isName = QLatin1String(f.name) == QLatin1String("NAME");
        QCOMPARE(columns[i].name, QLatin1String(f.name));
        QCOMPARE(columns[i].type, expectedType(backend(), f));
        // NAME is the key only where an employee has a single row; elsewhere the row id has that
        // part and NAME must not be a key column.
        QCOMPARE(columns[i].key, isName && !def.manyPerEmployee);
        if (isName)
            QVERIFY(columns[i].notNull);
    }
}

// One row per text field of each table, labelled like "SALARY.NAME", so a new Alpha field is
// covered without a change here.
void StoreSchemaTest::columnsEnforceSizesOnAnyWriter_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("size");
    for (const TableDef& t : tables())
        for (const FieldDef& f : t.fields)
            if (f.type == FieldType::Alpha)
                QTest::addRow("%s.%s", t.name, f.name) << QString::fromLatin1(t.name) << QString::fromLatin1(f.name) << f.size;
}

// The sizes hold in the tables themselves, not only in the store's checks: another
// program writing the file directly cannot store a longer text either.
void StoreSchemaTest::columnsEnforceSizesOnAnyWriter() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, size);
    auto store = freshStore();
    QVERIFY(store);
    const bool isName = column == QLatin1String("NAME");
    // Table and column names cannot be bound, only the value can. When NAME itself is tested it
    // must appear once in the column list, so it takes the tested value instead of the fixed
    // 'someone'.
    const QString sql = isName ? QStringLiteral("INSERT INTO \"%1\" (\"NAME\") VALUES (?)").arg(table)
                               : QStringLiteral("INSERT INTO \"%1\" (\"NAME\", \"%2\") VALUES ('someone', ?)")
                                     .arg(table, column);
    // A detail row needs its employee.
    if (table != QLatin1String("SALARY"))
        QVERIFY(store->apply({inserted(row(TableId::Salary, isName ? QString(size, QChar(0x00C4))
                                                                   : QStringLiteral("someone")))})
                    .ok());
    // Non-ASCII letters: the limit counts characters, not bytes.
    for (int length : {size, size + 1}) {
        QSqlQuery q(store->database());
        QVERIFY(q.prepare(sql));
        // This letter is one character but two bytes in UTF-8. With a size of 13, 13 letters make
        // 26 bytes and must be accepted, while 14 letters must be refused.
        q.addBindValue(QString(length, QChar(0x00C4)));
        QCOMPARE(q.exec(), length == size);
    }
}

// The value 2 fits a small integer column, so its refusal has to come from a constraint on the
// values, not from the type.
void StoreSchemaTest::logicalHoldsOnlyZeroOrOne() {
    auto store = freshStore();
    QVERIFY(store);
    for (int value : {0, 1, 2}) {
        QSqlQuery q(store->database());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO \"SALARY\" (\"NAME\", \"CAREER_LADDER\") VALUES (?, ?)")));
        // A different name for each value, so that a duplicate key cannot be what makes an insert
        // fail.
        q.addBindValue(QStringLiteral("e%1").arg(value));
        q.addBindValue(value);
        QCOMPARE(q.exec(), value != 2);
    }
}

void StoreSchemaTest::reopeningKeepsTheRows() {
    const QString location = newLocation();
    {
        // The inner block ends this store before the location is opened again, so the second one
        // has to find the row in the database.
        auto store = openStore(location);
        QVERIFY(store);
        QVERIFY(store->apply({inserted(row(TableId::Salary, QStringLiteral("KEPT")))}).ok());
    }
    auto again = openStore(location);
    QVERIFY(again);
    // Exactly one: the row was neither lost nor doubled, and opening added none.
    QCOMPARE(again->employeeCount(), 1);
    QVERIFY(again->employeeNamed(QStringLiteral("KEPT")));
}

void StoreSchemaTest::storeOfAnotherLayoutIsNotOpened() {
    const QString location = newLocation();
    {
        auto store = openStore(location);
        QVERIFY(store);
        // Declared after the store and therefore destroyed before it, so no query outlives the
        // connection it uses.
        QSqlQuery q(store->database());
        QVERIFY(q.exec(QStringLiteral("UPDATE \"SALARY_SCHEMA_VERSION\" SET \"VERSION\" = 99")));
    }
    QString error;
    QVERIFY(!Store::open(location, &error));
    QVERIFY2(error.contains(QLatin1String("version 99")), qPrintable(error));
}

// Each row pairs one SQL change with the end of the message it must cause. Rows with onSqlite
// false are skipped there, so their message can use PostgreSQL's type names.
void StoreSchemaTest::storeWhoseColumnsWereChangedIsNotOpened_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("onSqlite");
    // Columns no trigger names: the others cannot be dropped or changed as simply.
    QTest::newRow("column dropped") << QStringLiteral("ALTER TABLE \"SALHIST\" DROP COLUMN \"Total_Paid\"")
                                    << QStringLiteral("the table SALHIST has no column Total_Paid") << true;
    QTest::newRow("column added") << QStringLiteral("ALTER TABLE \"SALPERS\" ADD COLUMN \"FAX\" VARCHAR(13)")
                                  << QStringLiteral("the table SALPERS has a column FAX that this program does not know")
                                  << true;
    QTest::newRow("table dropped") << QStringLiteral("DROP TABLE \"SALHIST\"")
                                   << QStringLiteral("the table SALHIST is missing") << true;
    QTest::newRow("schedule column added")
        << QStringLiteral("ALTER TABLE \"SALSCHED\" ADD COLUMN \"NOTE\" TEXT")
        << QStringLiteral("the table SALSCHED has a column NOTE that this program does not know") << true;
    // SQLite cannot change a column's type in place.
    QTest::newRow("type changed") << QStringLiteral("ALTER TABLE \"SALHIST\" ALTER COLUMN \"Total_Paid\" TYPE TEXT")
                                  << QStringLiteral("the column Total_Paid of SALHIST is of type text, not double "
                                                    "precision")
                                  << false;
}

// Changed outside the program: refused at open, naming the table and the column,
// before a missing column could be read as anything.
void StoreSchemaTest::storeWhoseColumnsWereChangedIsNotOpened() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(bool, onSqlite);
    if (backend() == Backend::Sqlite && !onSqlite)
        QSKIP("not a change SQLite can make");
    const QString location = newLocation();
    {
        auto store = openStore(location);
        QVERIFY(store);
        QSqlQuery q(store->database());
        // PostgreSQL refuses the change while the analysts' view of SALHIST depends on it.
        if (backend() == Backend::Postgres)
            QVERIFY(q.exec(QStringLiteral("DROP VIEW salary_history")));
        QVERIFY2(q.exec(change), qPrintable(change));
    }
    QString error;
    QVERIFY(!Store::open(location, &error));
    // Only a part of the message is compared, but that part holds both the general reason and the
    // exact table or column.
    QVERIFY2(error.contains(QLatin1String("its tables were changed outside this program: ") + message),
             qPrintable(error));
}

// SQLite can take an unknown name in double quotes for a string literal. The query would then
// succeed and give the text Exempted for the row, so a mistyped column would pass unnoticed; the
// store's connection must report an error instead.
void StoreSchemaTest::unknownQuotedNameIsAnError() {
    auto store = freshStore();
    QVERIFY(store);
    QVERIFY(store->apply({inserted(row(TableId::Salary, QStringLiteral("ADAMS")))}).ok());
    QSqlQuery q(store->database());
    QVERIFY(!q.exec(QStringLiteral("SELECT \"Exempted\" FROM \"SALARY\"")));
}

// A date can arrive as text or as a QDate, and both must give the same day. Text that is not a
// real day written as yyyy-MM-dd is expected as QDate(), the invalid date; the calendar of QDate
// has no year 0.
void StoreSchemaTest::datesReadAsTheEnginesGiveThem_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("read");
    QTest::newRow("text") << QVariant(QStringLiteral("1998-03-16")) << QDate(1998, 3, 16);
    QTest::newRow("a date") << QVariant(QDate(1997, 6, 2)) << QDate(1997, 6, 2);
    QTest::newRow("no such day") << QVariant(QStringLiteral("1998-02-30")) << QDate();
    QTest::newRow("a letter") << QVariant(QStringLiteral("1998-03-1x")) << QDate();
    QTest::newRow("short") << QVariant(QStringLiteral("1998-3-16")) << QDate();
    QTest::newRow("year 0") << QVariant(QStringLiteral("0000-01-01")) << QDate();
}

void StoreSchemaTest::datesReadAsTheEnginesGiveThem() {
    QFETCH(QVariant, stored);
    QFETCH(QDate, read);
    // No store is needed, since normalized() gets the value directly. toDate() turns an empty
    // variant into an invalid date too, so the test does not tell those two results apart.
    const QVariant value = normalized(field(table(TableId::Salhist), QStringLiteral("Date_History")), stored);
    QCOMPARE(value.toDate(), read);
}

// The change is the SET list of an UPDATE on the single row; an empty one leaves the row as the
// store wrote it.
void StoreSchemaTest::directReadsGiveWhatQtGives_data() {
    QTest::addColumn<QString>("change");  // of the row as stored, outside the program
    QTest::addColumn<bool>("sqliteOnly");  // what PostgreSQL's column types refuse
    QTest::newRow("as the program writes it") << QString() << false;
    QTest::newRow("blanks") << QStringLiteral("\"POSITION\" = NULL, \"TotalPay\" = NULL, \"Start_Date\" = NULL") << false;
    QTest::newRow("shortest fractions") << QStringLiteral("\"TotalPay\" = 0.1, \"TotalNet\" = 1e-300, \"WorkYear\" = -0.0")
                                        << false;
    QTest::newRow("many digits") << QStringLiteral("\"TotalPay\" = 89999999999999.99, \"WorkYearCalc\" = 12345.67") << false;
    // The first day is already in the inserted row, as the Start_Date of 1 January in year 1; this
    // adds the last.
    QTest::newRow("the first and last typed days") << QStringLiteral("\"DATE_this_step\" = '9999-12-31'") << false;
    // In SQLite's TEXT columns these are plain strings, while PostgreSQL stores them as real
    // dates, including its two infinities.
    QTest::newRow("days past them") << QStringLiteral("\"DATE_this_grade\" = '10000-01-01', \"DATE_this_step\" = '0044-03-15 BC', "
                                                    "\"DATE_NEXT_step\" = 'infinity', \"Date_next_grade\" = '-infinity'")
                                    << false;
    // PostgreSQL keeps a numeric in groups of four decimal digits. In such a column, the 27 digits
    // before the point here fill seven groups, -0.05 has no group before the point, and
    // 100000000.5 has two groups of zeros between its 1 and its fraction.
    QTest::newRow("a number of many digit groups")
        << QStringLiteral("\"WorkYearCalc\" = 123456789012345678901234567.89, \"WorkYear\" = 1e300") << false;
    QTest::newRow("a number below one") << QStringLiteral("\"WorkYearCalc\" = -0.05") << false;
    QTest::newRow("a number with zero groups") << QStringLiteral("\"WorkYearCalc\" = 100000000.5") << false;
    QTest::newRow("an integer in a money column") << QStringLiteral("\"TotalPay\" = 12") << true;
    QTest::newRow("a number as text") << QStringLiteral("\"TotalPay\" = '12.5', \"WorkDay\" = ' 3 '") << true;
    // SQLite converts text to a number on storing only if all of it is a number. '12abc' stays
    // text, so the readers meet a string in a numeric column.
    QTest::newRow("text that is no number") << QStringLiteral("\"TotalNet\" = '12abc'") << true;
    QTest::newRow("dates of other shapes") << QStringLiteral("\"Start_Date\" = '1998-3-16', \"DATE_this_grade\" = "
                                                             "'1998-02-30', \"DATE_this_step\" = '19980316'")
                                           << true;
    QTest::newRow("a logical as text") << QStringLiteral("\"CAREER_LADDER\" = 'false'") << true;
}

// What a batch reads through the engine's library is what Qt's driver gives for
// every field.
void StoreSchemaTest::directReadsGiveWhatQtGives() {
    QFETCH(QString, change);
    QFETCH(bool, sqliteOnly);
    if (sqliteOnly && backend() == Backend::Postgres)
        QSKIP("PostgreSQL's column types do not hold it");
    auto store = freshStore();
    QVERIFY(store);
    // Values that are easily damaged on the way: letters of two and three UTF-8 bytes, fractions
    // without an exact binary form such as 0.29, a negative amount and the earliest typed date.
    QVERIFY(store->apply({inserted(row(TableId::Salary, QStringLiteral("Zoë Ádams"),
                                       {{"POSITION", QStringLiteral("Clerk – payroll")},
                                        {"CAREER_LADDER", true},
                                        {"DATE_this_grade", QDate(1997, 10, 1)},
                                        {"Start_Date", QDate(1, 1, 1)},
                                        {"TotalPay", 1234567.89},
                                        {"TotalNet", -0.01},
                                        {"WorkYear", 0.5},
                                        {"WorkYearCalc", 0.29}}))})
                .ok());
    QSqlQuery q(store->database());
    if (!change.isEmpty()) {
        // Where a CHECK keeps the column, SQLite's is set aside for the odd values.
        QVERIFY(q.exec("PRAGMA ignore_check_constraints = ON") || backend() == Backend::Postgres);
        QVERIFY2(q.exec(QStringLiteral("UPDATE \"SALARY\" SET ") + change), qPrintable(q.lastError().text()));
    }
    // Both readers get the same statement, with the columns in definition order, so column i
    // belongs to fields[i]. The quotes matter on PostgreSQL, which folds unquoted names to lower
    // case.
    const auto& fields = table(TableId::Salary).fields;
    QStringList columns;
    for (const FieldDef& f : fields)
        columns << QLatin1Char('"') + QLatin1String(f.name) + QLatin1Char('"');
    const QString sql = QStringLiteral("SELECT %1 FROM \"SALARY\"").arg(columns.join(QStringLiteral(", ")));
    QVERIFY(q.exec(sql) && q.next());
    DirectQuery direct(store->database());
    QString error;
    // The steps depend on each other and stop at the first failure, so error holds the text of the
    // step that failed. next() must succeed before value() is read.
    QVERIFY2(direct.prepare(sql, &error) && direct.exec(&error) && direct.next(), qPrintable(error));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int column = static_cast<int>(i);
        // Qt's drivers can give NULL as a null variant that still carries a type. It is replaced
        // by an empty QVariant here, as the types are compared too.
        const QVariant viaQt = q.isNull(column) ? QVariant() : normalized(fields[i], q.value(column));
        const QVariant read = direct.value(fields[i], column);
        // Equality alone is too weak: variants holding the int 12 and the double 12.0 compare
        // equal, and so do 0.0 and -0.0. The type and the sign are therefore checked separately.
        QVERIFY2(read == viaQt && read.typeId() == viaQt.typeId() &&
                     std::signbit(read.toDouble()) == std::signbit(viaQt.toDouble()),
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(QLatin1String(fields[i].name), read.toString(),
                                                                    viaQt.toString())));
    }
    // The table holds one row, so a second step must find nothing.
    QVERIFY(!direct.next());
    QVERIFY(direct.finish(&error));
}

}  // namespace

// Runs the whole suite against one engine and returns QtTest's result, which is 0 when no test
// failed.
int runSchemaTests(Backend backend, int argc, char** argv) {
    StoreSchemaTest test(backend);
    return QTest::qExec(&test, argc, argv);
}

}  // namespace salary::model::testing

#include "test_store_schema.moc"
