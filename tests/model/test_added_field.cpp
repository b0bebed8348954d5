// Fields added the way upgrade_steps.h tells, each by a step of a layout after
// today's: new stores and upgraded ones both have them, store them, log their changes
// and count them as inputs of the results; and the store suites about the layout,
// reading and writing pass with them.
#include "store_suites.h"

#include "model/change_entries.h"
#include "model/layout_for_tests.h"
#include "model/upgrade_steps.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

namespace salary::model::testing {
namespace {

// The two fields that main adds to the layout, one for SALARY and one for SALHIST. The data rows
// and the test take the names from here, so they agree with what was added.
const FieldDef kEmployeeField{"Badge_Number", FieldType::Alpha, 8};
const FieldDef kHistoryField{"Grant_Code", FieldType::Alpha, 6};

// Reads the version straight from the table; -1 means that the query failed or that there is no
// such employee.
qint64 rowVersion(const Store& store, const QString& name) {
    QSqlQuery q(store.database());
    q.prepare(QStringLiteral("SELECT \"ROW_VERSION\" FROM \"SALARY\" WHERE \"NAME\" = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

std::vector<ChangeEntry> entriesAfter(const Store& store, qint64 id) {
    QString error;
    // The upper bound is the largest qint64, so no later entry is cut off. On failure the error
    // goes to the test log and the caller gets an empty list.
    auto entries = readChangesAfter(store.database(), id, std::numeric_limits<qint64>::max(), &error);
    if (!entries)
        qWarning().noquote() << error;
    return entries.value_or(std::vector<ChangeEntry>{});
}

class AddedFieldTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void addedFieldIsStoredAndLogged_data();
    void addedFieldIsStoredAndLogged();
};

void AddedFieldTest::addedFieldIsStoredAndLogged_data() {
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("field");
    // Makes four rows, two kinds of store times two tables. The TableId travels as an int, which
    // Qt's meta types already know, and the test casts it back.
    for (const bool upgraded : {false, true}) {
        const char* store = upgraded ? "first release upgraded" : "new store";
        QTest::addRow("%s, employee field", store) << upgraded << int(TableId::Salary)
                                                   << QString::fromLatin1(kEmployeeField.name);
        QTest::addRow("%s, history field", store) << upgraded << int(TableId::Salhist)
                                                  << QString::fromLatin1(kHistoryField.name);
    }
}

void AddedFieldTest::addedFieldIsStoredAndLogged() {
    QFETCH(bool, upgraded);
    QFETCH(int, table);
    QFETCH(QString, field);
    const auto id = static_cast<TableId>(table);
    const QString location = upgraded ? firstReleaseLocation() : newLocation();
    QVERIFY(!location.isEmpty());
    auto store = openStore(location);
    QVERIFY(store);
    // Whether created or upgraded, the store must be at the current layout once it is open;
    // otherwise it would lack the field under test.
    QCOMPARE(store->stamp().layout, currentSchemaVersion());

    const QString name = QStringLiteral("FIELD, FAY");
    const auto earlier = entriesAfter(*store, 0);
    // The log may already hold entries, so the test's own are read from the last id on. This
    // relies on the entries coming in id order.
    const qint64 logged = earlier.empty() ? 0 : earlier.back().id();
    Record employee = row(TableId::Salary, name);
    std::vector<RowChange> insert;
    // The row with the new field goes last in both cases, so insertEntries.back() is its log
    // entry. For the history field the employee is inserted as well, which makes two changes and
    // two entries.
    if (id == TableId::Salary) {
        employee.setValue(field, QStringLiteral("B-1"));
        insert = {inserted(employee)};
    } else {
        insert = {inserted(employee), inserted(row(TableId::Salhist, name, {{kHistoryField.name, QStringLiteral("B-1")}}))};
    }
    const WriteResult added = store->apply(insert);
    QVERIFY2(added.ok(), qPrintable(added.message));
    // Reads the row from the store afresh at each call. A missing row gives a blank record, so the
    // comparison fails instead of reading from an empty result.
    const auto stored = [&] {
        if (id == TableId::Salary)
            return store->employeeNamed(name).value_or(Record::blank(id));
        const auto history = store->historyOf(name);
        return history.empty() ? Record::blank(id) : history.front();
    };
    const Record before = stored();
    QCOMPARE(before.value(field).toString(), QStringLiteral("B-1"));
    const auto insertEntries = entriesAfter(*store, logged);
    QCOMPARE(insertEntries.size(), insert.size());
    // An inserted row is logged as one JSON object, its values keyed by field name.
    const QJsonObject insertedValues =
        QJsonDocument::fromJson(insertEntries.back().text(ChangeEntry::NewValue).toUtf8()).object();
    QCOMPARE(insertedValues.value(field).toString(), QStringLiteral("B-1"));

    // A change of the new field alone: one entry naming it, and the employee's
    // results are stale.
    const qint64 version = rowVersion(*store, name);
    // Starts from the record as the store returned it, so that the pair given to updated() differs
    // in this one field.
    Record after = before;
    after.setValue(field, QStringLiteral("C-2"));
    const WriteResult changed = store->apply({updated(before, after)});
    QVERIFY2(changed.ok(), qPrintable(changed.message));
    QCOMPARE(stored().value(field).toString(), QStringLiteral("C-2"));
    const auto updateEntries = entriesAfter(*store, insertEntries.back().id());
    QCOMPARE(updateEntries.size(), std::size_t{1});
    const ChangeEntry& entry = updateEntries.front();
    QCOMPARE(entry.text(ChangeEntry::Table), QString::fromLatin1(model::table(id).name));
    QCOMPARE(entry.text(ChangeEntry::Field), field);
    QCOMPARE(entry.text(ChangeEntry::Action), QStringLiteral("update"));
    QCOMPARE(entry.text(ChangeEntry::OldValue), QStringLiteral("B-1"));
    QCOMPARE(entry.text(ChangeEntry::NewValue), QStringLiteral("C-2"));
    // The version is that of the SALARY row in both cases: a change to a history row must raise
    // its employee's version too.
    QVERIFY(rowVersion(*store, name) > version);
}

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model;
    using namespace salary::model::testing;
    QCoreApplication app(argc, argv);
    // Both must be added before a store is created or opened, because the layout they extend is
    // the one new stores get and old ones are upgraded to.
    addFieldForTests(TableId::Salary, kEmployeeField);
    addFieldForTests(TableId::Salhist, kHistoryField);
    int failures = 0;
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        AddedFieldTest test(backend);
        failures += QTest::qExec(&test, argc, argv);
        // AddedFieldTest runs for each backend, the shared suites only where the backend is
        // configured. They run in this process, so they see the two added fields as well.
        if (backendConfigured(backend))
            for (auto suite : {runSchemaTests, runLayoutTests, runReadTests, runWriteTests})
                failures += suite(backend, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "test_added_field.moc"
