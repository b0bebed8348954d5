/*
 * Turns change log entries into text for people, JSON or CSV. An EntryWriter is made once per
 * output, given the entries in order through add() and closed with finish(); making it already
 * writes the opening, so nothing else should go to the stream in between. A count of the entries
 * written decides where JSON needs its commas and line breaks. The helpers that word who made a
 * change and what it was serve the table form, while JSON and CSV give the columns one by one.
 */
#include "audit_listing.h"

#include "model/change_log_sql.h"
#include "model/exchange/csv.h"
#include "model/exchange/csv_values.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace salary::app {
namespace {

using model::ChangeEntry;

// A missing value shows as "(blank)", which keeps it apart from a value that is an empty text.
QString valueText(const std::optional<QString>& v) { return v ? *v : QStringLiteral("(blank)"); }

QJsonValue jsonOf(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

}  // namespace

// With no role the operating-system user is returned as it is, which may be empty too.
QString whoOf(const ChangeEntry& e) {
    const QString os = e.text(ChangeEntry::OsUser), db = e.text(ChangeEntry::DbUser);
    if (db.isEmpty())
        return os;
    return os.isEmpty() ? db : QStringLiteral("%1 (%2)").arg(os, db);
}

QString whatOf(const ChangeEntry& e) {
    const QString action = e.text(ChangeEntry::Action);
    // The three values go into one arg() call, which fills all the places in a single pass: a
    // stored value that contains "%3" is shown as it is and not filled in again.
    if (action == QLatin1String("update"))
        return QStringLiteral("%1: %2 -> %3")
            .arg(e.text(ChangeEntry::Field), valueText(e.columns[ChangeEntry::OldValue]),
                 valueText(e.columns[ChangeEntry::NewValue]));
    if (action == QLatin1String("restrict") || action == QLatin1String("unrestrict"))
        return action + QStringLiteral(" personal values");
    // A bulk write's digest of the table before and after it; the first has no before.
    if (action == QLatin1String("digest") && e.columns[ChangeEntry::OldValue])
        return QStringLiteral("digest %1 -> %2").arg(e.text(ChangeEntry::OldValue), e.text(ChangeEntry::NewValue));
    // These actions take something away, so what they are about stands in the old value; the rest
    // show the new one. A first digest, having no old value, also ends here and reads "digest" and
    // its new value.
    const bool taken = action == QLatin1String("delete") || action == QLatin1String("revoke") ||
                       action == QLatin1String("deny");
    return action + QLatin1Char(' ') + e.text(taken ? ChangeEntry::OldValue : ChangeEntry::NewValue);
}

EntryWriter::EntryWriter(Format format, QTextStream& out) : format_(format), out_(out) {
    if (format_ == Format::Json) {
        out_ << "[";
    } else if (format_ == Format::Csv) {
        QStringList header;
        // The header follows the order of kChangeLogColumns with the seal last; add() writes its
        // records in the order of the entry's columns, so the two orders have to agree.
        for (const char* c : model::kChangeLogColumns)
            header << QString::fromLatin1(c);
        header << QString::fromLatin1(model::kSealColumn);
        out_ << exchange::csvRecord(header);
    }
}

void EntryWriter::add(const ChangeEntry& e) {
    switch (format_) {
    case Format::Table: {
        QStringList record{e.text(ChangeEntry::ChangedAt), whoOf(e), e.text(ChangeEntry::Source)};
        if (const QString table = e.text(ChangeEntry::Table); !table.isEmpty())
            record << table;
        if (const QString employee = e.text(ChangeEntry::Employee); !employee.isEmpty())
            record << employee;
        // The row key is left out when it only repeats the employee already on the line.
        if (const QString key = e.text(ChangeEntry::RowKey); !key.isEmpty() && key != e.text(ChangeEntry::Employee))
            record << QLatin1Char('#') + key;
        record << whatOf(e);
        out_ << record.join(QStringLiteral("  ")) << (e.seal ? "" : "  (unsealed)") << '\n';
        break;
    }
    case Format::Json: {
        // The index c picks both the key and the column, so this list needs one name per column,
        // in the order of the entry's columns.
        static const char* const keys[] = {"id",       "changedAt", "osUser", "dbUser", "source",   "table",
                                           "employee", "rowKey",    "field",  "action", "oldValue", "newValue"};
        QJsonObject o;
        // The id is written as a number and a missing value as null, so JSON keeps apart a missing
        // and an empty text, which CSV writes alike.
        for (std::size_t c = 0; c < e.columns.size(); ++c)
            o.insert(QLatin1String(keys[c]), c == ChangeEntry::Id ? QJsonValue(e.id()) : jsonOf(e.columns[c]));
        o.insert(QLatin1String("sealed"), e.seal.has_value());
        out_ << (written_ == 0 ? "\n" : ",\n") << QJsonDocument(o).toJson(QJsonDocument::Compact);
        break;
    }
    case Format::Csv: {
        QStringList record;
        // The seal covers the values as stored; a reader drops the ' again to check it.
        for (const auto& column : e.columns)
            record << exchange::csvSafeText(column.value_or(QString()));
        record << e.seal.value_or(QString());
        out_ << exchange::csvRecord(record);
        break;
    }
    }
    ++written_;
}

// Two entries give "[", each object on a line of its own with a comma between them, and "]" on the
// last line; no entries give "[]". Table and CSV need no ending, so a caller writing only those
// may leave this call out.
void EntryWriter::finish() {
    if (format_ == Format::Json)
        out_ << (written_ == 0 ? "]\n" : "\n]\n");
}

}  // namespace salary::app
