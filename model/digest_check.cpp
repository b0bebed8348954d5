#include "digest_check.h"

#include "change_log_sql.h"
#include "engine.h"
#include "schema.h"
#include "sql_names.h"
#include "sql_query.h"
#include "upgrade_steps.h"
#include "value_digest.h"

#include <QSqlError>
#include <QSqlRecord>

#include <map>

namespace salary::model {
namespace {

// How many rows a mismatch names at most, and how many log rows are read at a time
// where other queries run between them.
constexpr int kMostRowsNamed = 5;
constexpr int kPage = 1000;
// A bound on following one row through its renames.
constexpr int kMostRenames = 1000;

// Of a query on its row, or of a row read.
template <class Row>
std::optional<QString> textAt(const Row& q, int column) {
    if (q.isNull(column))
        return std::nullopt;
    return q.value(column).toString();
}

struct Entry {
    qint64 id = 0;
    QString employee, rowKey, field, action;
    std::optional<QString> oldValue, newValue;
};

// The columns entryAt reads, in its order.
const QString kEntryColumns =
    QStringLiteral("\"ENTRY_ID\", \"EMPLOYEE\", \"ROW_KEY\", \"FIELD\", \"ACTION\", \"OLD_VALUE\", \"NEW_VALUE\"");

template <class Row>
Entry entryAt(const Row& q) {
    return {q.value(0).toLongLong(),  q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(),    textAt(q, 5),          textAt(q, 6)};
}

bool keyedByName(const TableDef& t) { return !t.manyPerEmployee; }

const FieldDef* enteredField(const TableDef& t, const QString& name) {
    const auto i = fieldIndex(t, name);
    if (!i)
        return nullptr;
    const FieldDef& f = t.fields[static_cast<std::size_t>(*i)];
    return isComputedField(f.name) ? nullptr : &f;
}

struct Rename {
    qint64 id = 0;
    QString from, to;
};

struct TableAccount {
    FieldDigests carried;
    qint64 since = 0;  // the last digest entry that changed the table, 0 for none
    std::vector<Rename> renames;  // since then
};

class Checker {
public:
    Checker(const QSqlDatabase& db, const Engine& engine) : db_(db), engine_(engine) {}

    std::optional<std::vector<DigestMismatch>> run(QString* error);

private:
    bool readLog(QString* error);
    void add(const Entry& e, const TableDef& t, TableAccount& account);
    bool rekey(const TableDef& t, const Rename& r, TableAccount& account, QString* error);
    bool currentRow(const TableDef& t, const QString& key, std::map<QString, std::optional<QString>>* row,
                    bool* found, QString* error);
    bool nameRows(const TableDef& t, qint64 since, QStringList* rows, QString* error);

    QSqlDatabase db_;
    const Engine& engine_;
    std::array<TableAccount, 3> accounts_;
    std::vector<DigestMismatch> mismatches_;
};

std::optional<std::vector<DigestMismatch>> Checker::run(QString* error) {
    if (!db_.transaction()) {
        *error = sqlErrorText(db_.lastError());
        return std::nullopt;
    }
    QSqlQuery q(db_);
    const auto digests = [&]() -> std::optional<TableDigests> {
        // The log and the tables as of one moment.
        if (!engine_.takeReadSnapshot(q, error))
            return std::nullopt;
        if (!readLog(error))
            return std::nullopt;
        return tableDigests(q, engine_, currentSchemaVersion(), error);
    }();
    bool ok = digests.has_value();
    for (std::size_t i = 0; ok && i < accounts_.size(); ++i) {
        const TableDef& t = tables()[i];
        TableAccount& account = accounts_[i];
        for (const Rename& r : account.renames)
            if (!(ok = rekey(t, r, account, error)))
                break;
        if (!ok)
            break;
        const QStringList fields = differingFields(account.carried, (*digests)[i]);
        if (fields.isEmpty())
            continue;
        DigestMismatch m{QString::fromLatin1(t.name), fields, 0, {}};
        ok = nameRows(t, account.since, &m.rows, error);
        mismatches_.push_back(m);
    }
    db_.rollback();
    if (!ok)
        return std::nullopt;
    return mismatches_;
}

bool Checker::readLog(QString* error) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!salary::model::run(q,
                            QStringLiteral("SELECT %1, \"TABLE_NAME\" FROM %2 WHERE \"TABLE_NAME\" IN "
                                           "('SALARY', 'SALPERS', 'SALHIST') ORDER BY \"ENTRY_ID\"")
                                .arg(kEntryColumns, quoted(kChangeLogTable)),
                            {}, error))
        return false;
    while (q.next()) {
        const auto id = tableByName(q.value(7).toString());
        if (!id)
            continue;
        add(entryAt(q), table(*id), accounts_[static_cast<std::size_t>(*id)]);
    }
    return true;
}

void Checker::add(const Entry& e, const TableDef& t, TableAccount& account) {
    if (e.action == QLatin1String(kDigestAction)) {
        // The first entry of a store's account has no digest before it.
        const bool start = !e.oldValue;
        const FieldDigests before = start ? FieldDigests{} : digestsOf(*e.oldValue).value_or(FieldDigests{});
        const FieldDigests after = digestsOf(e.newValue.value_or(QString())).value_or(FieldDigests{});
        // A rename before it moved values whose digest the log cannot give here.
        const QStringList fields = differingFields(before, account.carried);
        if (!start && account.renames.empty() && !fields.isEmpty())
            mismatches_.push_back({QString::fromLatin1(t.name), fields, e.id, {}});
        // What the log says of each row holds across a bulk write that left the
        // table as it was.
        if (start || !differingFields(before, after).isEmpty())
            account.since = e.id;
        account.carried = after;
        account.renames.clear();
    } else if (e.action == QLatin1String("insert") && e.newValue) {
        addRow(account.carried, t, e.rowKey, *e.newValue, false);
    } else if (e.action == QLatin1String("delete") && e.oldValue) {
        addRow(account.carried, t, e.rowKey, *e.oldValue, true);
    } else if (e.action == QLatin1String("update")) {
        const FieldDef* f = enteredField(t, e.field);
        if (!f)
            return;
        if (keyedByName(t) && e.field == QLatin1String("NAME")) {
            // The row's key changes with it: its other values are moved by rekey.
            const QString from = e.oldValue.value_or(QString()), to = e.newValue.value_or(QString());
            account.carried[e.field] += valueHash(t, to, *f, e.newValue) - valueHash(t, from, *f, e.oldValue);
            account.renames.push_back({e.id, from, to});
            return;
        }
        account.carried[e.field] += valueHash(t, e.rowKey, *f, e.newValue) - valueHash(t, e.rowKey, *f, e.oldValue);
    }
}

// The values a renamed row had just after its rename are the old values of its next
// change of each field, or else those it has at its end: deleted, or as it is now.
// No bulk write came after (it would have been the last digest entry).
bool Checker::rekey(const TableDef& t, const Rename& r, TableAccount& account, QString* error) {
    std::map<QString, std::optional<QString>> values;
    QString name = r.to;
    qint64 after = r.id;
    bool ended = false;
    for (int hop = 0; hop < kMostRenames && !ended; ++hop) {
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (!salary::model::run(q,
                                // A rename is logged under the new name.
                                QStringLiteral("SELECT %1 FROM %2 WHERE \"TABLE_NAME\" = ? AND \"ENTRY_ID\" > ? AND "
                                               "(\"EMPLOYEE\" = ? OR (\"FIELD\" = 'NAME' AND \"OLD_VALUE\" = ?)) "
                                               "ORDER BY \"ENTRY_ID\"")
                                    .arg(kEntryColumns, quoted(kChangeLogTable)),
                                {QString::fromLatin1(t.name), after, name, name}, error))
            return false;
        std::vector<Entry> entries;
        while (q.next())
            entries.push_back(entryAt(q));
        q.finish();
        bool renamed = false;
        for (const Entry& e : entries) {
            if (e.action == QLatin1String("update")) {
                values.try_emplace(e.field, e.oldValue);
                if (e.field == QLatin1String("NAME") && e.oldValue == name) {
                    name = e.newValue.value_or(QString());
                    after = e.id;
                    renamed = true;
                    break;
                }
            } else if (e.action == QLatin1String("delete")) {
                for (const auto& [f, text] : rowValues(t, e.oldValue.value_or(QString())))
                    values.try_emplace(QString::fromLatin1(f->name), text);
                for (const FieldDef& f : digestedFields(t, currentSchemaVersion()))
                    values.try_emplace(QString::fromLatin1(f.name), std::nullopt);
                ended = true;
                break;
            }
        }
        if (renamed)
            continue;
        if (!ended) {
            std::map<QString, std::optional<QString>> now;
            bool found = false;
            if (!currentRow(t, name, &now, &found, error))
                return false;
            for (const auto& [f, text] : now)
                values.try_emplace(f, text);
        }
        break;
    }
    for (const auto& [field, text] : values) {
        const FieldDef* f = enteredField(t, field);
        if (f && field != QLatin1String("NAME"))
            account.carried[field] += valueHash(t, r.to, *f, text) - valueHash(t, r.from, *f, text);
    }
    return true;
}

bool Checker::currentRow(const TableDef& t, const QString& key, std::map<QString, std::optional<QString>>* row,
                         bool* found, QString* error) {
    QStringList columns;
    const auto fields = digestedFields(t, currentSchemaVersion());
    for (const FieldDef& f : fields)
        columns << quoted(f.name);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QString keyColumn = quoted(t.manyPerEmployee ? kRowIdColumn : "NAME");
    if (!salary::model::run(q,
                            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                .arg(columns.join(QStringLiteral(", ")), quoted(t.name), keyColumn),
                            {t.manyPerEmployee ? QVariant(key.toLongLong()) : QVariant(key)}, error))
        return false;
    *found = q.next();
    if (!*found)
        return true;
    for (std::size_t i = 0; i < fields.size(); ++i)
        (*row)[QString::fromLatin1(fields[i].name)] = textAt(q, static_cast<int>(i));
    return true;
}

// The rows whose values differ from those the log last gave them since `since`: the
// log's entries of the table read row by row, a page at a time.
bool Checker::nameRows(const TableDef& t, qint64 since, QStringList* rows, QString* error) {
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE \"TABLE_NAME\" = ? AND \"ENTRY_ID\" > ? "
                                          "ORDER BY \"ROW_KEY\", \"ENTRY_ID\"")
                               .arg(kEntryColumns, quoted(kChangeLogTable));
    QString key, employee;
    std::map<QString, std::optional<QString>> known;
    const auto compare = [&]() -> bool {
        if (known.empty())
            return true;
        std::map<QString, std::optional<QString>> now;
        bool found = false;
        if (!currentRow(t, key, &now, &found, error))
            return false;
        if (!found)
            return true;  // renamed since, or deleted where the digest shows it
        QStringList fields;
        for (const auto& [field, text] : known) {
            const FieldDef* f = enteredField(t, field);
            if (f && valueHash(t, key, *f, text) != valueHash(t, key, *f, now[field]))
                fields << field;
        }
        if (!fields.isEmpty())
            *rows << QStringLiteral("%1 (%2)").arg(employee, fields.join(QStringLiteral(", ")));
        return true;
    };
    const auto each = [&](const std::vector<QSqlRecord>& page, bool* stop) {
        for (const QSqlRecord& row : page) {
            const Entry e = entryAt(row);
            if (e.rowKey != key) {
                if (!compare())
                    return false;
                key = e.rowKey;
                known.clear();
            }
            employee = e.employee;
            if (e.action == QLatin1String("insert")) {
                known.clear();
                for (const auto& [f, text] : rowValues(t, e.newValue.value_or(QString())))
                    known[QString::fromLatin1(f->name)] = text;
                for (const FieldDef& f : digestedFields(t, currentSchemaVersion()))
                    known.try_emplace(QString::fromLatin1(f.name), std::nullopt);
            } else if (e.action == QLatin1String("delete")) {
                known.clear();
            } else if (e.action == QLatin1String("update")) {
                known[e.field] = e.newValue;
            }
        }
        *stop = rows->size() >= kMostRowsNamed;
        return true;
    };
    // The entries come in the order of their rows, the log's table name and the entry
    // number the program's own.
    return engine_.forEachPage(db_, QStringLiteral("salary_digest_rows"), select,
                               {QString::fromLatin1(t.name), since}, kPage, each, error) &&
           (rows->size() >= kMostRowsNamed || compare());
}

}  // namespace

std::optional<std::vector<DigestMismatch>> checkValueDigests(const QSqlDatabase& db, const Engine& engine,
                                                             QString* error) {
    return Checker(db, engine).run(error);
}

}  // namespace salary::model
