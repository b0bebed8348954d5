// The pay schedule's table on both backends: replaced whole and logged, a change made
// outside the program logged field by field, written by holders of the update right
// only, and carried by a backup.
#include "test_stores.h"

#include "support/shell_statement.h"

#include "model/backup.h"
#include "model/change_entries.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace salary::model::testing {
namespace {

// The rate is in hundredths: 4'000'000 is logged as 40000.00 and 4'150'050 as 41500.50. The second
// has cents so that a rounding to whole units would show.
const std::vector<PayScheduleEntry> kRows{{"GS", 1, QDate(2026, 1, 1), 4'000'000, 52},
                                          {"GS", 2, QDate(2026, 1, 1), 4'150'050, 0}};

// Shortens a whole row, logged as a JSON object, to its grade and rate, such as "{GS 41500.50}".
// Anything else, such as "52" or an empty value, passes through as it is. The fixed two decimals
// make the text the same however a backend writes the number.
QString valueOf(const QString& text) {
    const QJsonDocument row = QJsonDocument::fromJson(text.toUtf8());
    if (!row.isObject())
        return text;
    return QStringLiteral("{%1 %2}").arg(row["GRADE"].toString()).arg(row["ANNUAL_RATE"].toDouble(), 0, 'f', 2);
}

// The log's entries of the schedule: "ROW_KEY ACTION FIELD OLD -> NEW", a whole row
// by its rate.
QStringList scheduleEntries(const Store& store) {
    using E = ChangeEntry;
    QStringList lines;
    QString error;
    // Starts from entry 0, so the lines cover the schedule's whole history in the order of the
    // log; entries of other tables are passed over.
    forEachLoggedChange(store.database(), 0, [&](const E& e) {
        if (e.text(E::Table) == QLatin1String(kPayScheduleTable))
            lines << QStringLiteral("%1 %2 %3 %4 -> %5")
                         .arg(e.text(E::RowKey), e.text(E::Action), e.text(E::Field), valueOf(e.text(E::OldValue)),
                              valueOf(e.text(E::NewValue)));
    }, &error);
    return lines;
}

using salary::testing::shell;

class PayScheduleStoreTest : public StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private slots:
    void theScheduleIsReplacedWholeAndLogged() {
        auto store = freshStore();
        QVERIFY(store);
        store->setChangeSource(QStringLiteral("schedule import"));
        QVERIFY(store->replacePaySchedule(kRows).ok());
        QString error;
        QCOMPARE(*store->paySchedule(&error), kRows);
        // The second row is in the old schedule and the new, to see what a replacement does with a
        // row that stays.
        QVERIFY(store->replacePaySchedule({kRows[1]}).ok());
        QCOMPARE(*store->paySchedule(&error), std::vector<PayScheduleEntry>{kRows[1]});
        // A replacement deletes every old row before it inserts the new ones, so the unchanged
        // GS/2 is logged as both. An entry for a whole row has no field name, which leaves the
        // extra spaces; a delete ends in "-> " with nothing after it.
        QCOMPARE(scheduleEntries(*store), (QStringList{"GS/1/2026-01-01 insert   -> {GS 40000.00}",
                                                       "GS/2/2026-01-01 insert   -> {GS 41500.50}",
                                                       "GS/1/2026-01-01 delete  {GS 40000.00} -> ",
                                                       "GS/2/2026-01-01 delete  {GS 41500.50} -> ",
                                                       "GS/2/2026-01-01 insert   -> {GS 41500.50}"}));
    }

    void aChangeOutsideTheProgramIsLoggedFieldByField() {
        auto store = freshStore();
        QVERIFY(store);
        QVERIFY(store->replacePaySchedule(kRows).ok());
        QString error;
        QVERIFY2(shell(*store, "UPDATE \"SALSCHED\" SET \"ANNUAL_RATE\" = 40500, \"WAITING_WEEKS\" = 26 "
                               "WHERE \"STEP\" = 1"),
                 qPrintable(error));
        // SQLite runs the triggers of one change in its own order.
        QStringList entries = scheduleEntries(*store).mid(2);
        // The two inserts of the setup are cut off by mid(2); sorting then puts ANNUAL_RATE before
        // WAITING_WEEKS on both backends.
        entries.sort();
        // One statement changed two fields of one row, so there are two entries. PostgreSQL logs
        // the rate with its two decimals, SQLite without.
        QCOMPARE(entries, (QStringList{QStringLiteral("GS/1/2026-01-01 update ANNUAL_RATE 40000%1 -> 40500%1")
                                                  .arg(sqlite() ? QString() : QStringLiteral(".00")),
                                              QStringLiteral("GS/1/2026-01-01 update WAITING_WEEKS 52 -> 26")}));
        if (!sqlite())
            QVERIFY(!shell(*store, "TRUNCATE \"SALSCHED\"", &error));
    }

    void onlyAHolderChangesIt() {
        auto store = freshStore();
        QVERIFY(store);
        QVERIFY(store->replacePaySchedule(kRows).ok());
        // Stays null on SQLite, where the store already open is the one that loses the right.
        std::unique_ptr<Store> other;
        if (sqlite()) {
            QString error;
            const QString clerk = QStringLiteral("nobody");
            // The right goes to another name first and is then taken from the user running the
            // test.
            QVERIFY(store->grant(clerk, &error));
            QVERIFY(store->revoke(Store::currentOsUser(), &error));
        } else {
            ensureDatabaseUser(QStringLiteral("sched_clerk"));
            other = openStore(locationAs(location_, QStringLiteral("sched_clerk")));
            QVERIFY(other);
            QString error;
            // Plain SQL goes round the program's own check, so here the database itself has to
            // refuse.
            QVERIFY(!shell(*other, "DELETE FROM \"SALSCHED\"", &error));
            QVERIFY2(error.contains("permission denied"), qPrintable(error));
        }
        Store& clerk = other ? *other : *store;
        // An empty schedule would clear the table if it were let through, so finding kRows again
        // below shows that nothing was deleted.
        const WriteResult refused = clerk.replacePaySchedule({});
        QCOMPARE(refused.outcome, WriteOutcome::Refused);
        QVERIFY2(refused.message.startsWith("Only a user who holds the update right may change the pay schedule"),
                 qPrintable(refused.message));
        QString error;
        QCOMPARE(*clerk.paySchedule(&error), kRows);
    }

    void aBackupCarriesIt() {
        auto store = freshStore();
        QVERIFY(store);
        QVERIFY(store->replacePaySchedule(kRows).ok());
        // Declared before the restored copy, so that store is closed before its directory is
        // removed.
        QTemporaryDir dir;
        const QString backup = QDir(dir.path()).filePath("backup.sqlite"), restored = QDir(dir.path()).filePath("r.sqlite");
        QString error;
        QVERIFY2(backupStore(*store, backup, false, &error), qPrintable(error));
        BackupResult result;
        QVERIFY2(restoreStore(backup, restored, &result, &error), qPrintable(error));
        auto copy = openStore(restored);
        QVERIFY(copy);
        QCOMPARE(*copy->paySchedule(&error), kRows);
        // The log has to come across too, and restoring must add no schedule entries of its own.
        QCOMPARE(scheduleEntries(*copy), scheduleEntries(*store));
    }

private:
    bool sqlite() const { return backend() == Backend::Sqlite; }
    // Set by freshStore and kept so that a test can open the same store again as another user.
    QString location_;
    std::unique_ptr<Store> freshStore() {
        location_ = newLocation();
        return openStore(location_);
    }
};

}  // namespace
}  // namespace salary::model::testing

int main(int argc, char** argv) {
    using namespace salary::model::testing;
    return runOnEachBackend<PayScheduleStoreTest>(argc, argv);
}

#include "test_pay_schedule_store.moc"
