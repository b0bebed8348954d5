/*
 * Loads a batch of import rows into a staging table through one prepared INSERT, bound and stepped
 * once for each row. It skips QSqlQuery, so common value types reach SQLite without a conversion
 * to text. No transaction is opened here: rows stored before a failure stay unless the caller
 * rolls back.
 */
#include "sqlite_engine.h"

#include "sqlite_handle.h"

#include <sqlite3.h>

namespace salary::model::sqlite {
namespace {

// The statement's values, bound as they are: text without a copy (SQLite reads it
// before the next row is bound).
int bind(sqlite3_stmt* insert, int at, const QVariant& v) {
    // The stored type picks the call, so the cast to the variant's own data is valid; types not
    // listed go in as UTF-8 text.
    switch (v.typeId()) {
    case QMetaType::UnknownType: return sqlite3_bind_null(insert, at);
    case QMetaType::Double: return sqlite3_bind_double(insert, at, *static_cast<const double*>(v.constData()));
    case QMetaType::LongLong: return sqlite3_bind_int64(insert, at, *static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Int: return sqlite3_bind_int(insert, at, *static_cast<const int*>(v.constData()));
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        // A null string becomes NULL, while an empty one stays empty text.
        if (text.isNull())
            return sqlite3_bind_null(insert, at);
        // The length is in bytes, two for each UTF-16 unit: "Anna" gives 8.
        return sqlite3_bind_text16(insert, at, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
    }
    default: break;
    }
    if (v.isNull())
        return sqlite3_bind_null(insert, at);
    const QByteArray text = v.toString().toUtf8();
    // The converted text dies on return, so SQLite must copy it here.
    return sqlite3_bind_text(insert, at, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

int SqliteEngine::importRowsPerBatch() const { return 1000; }

bool SqliteEngine::stageImportRows(const QSqlDatabase& db, const QString& table, const QStringList& types,
                                   const std::vector<QVariant>& values, QString* error) const {
    sqlite3* handle = sqliteHandle(db);
    if (!handle) {
        *error = QStringLiteral("The SQLite connection is closed.");
        return false;
    }
    const auto columns = static_cast<std::size_t>(types.size());
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(table, QStringList(types.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &insert, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    bool inserted = true;
    // With 3 columns and 6 values, rows start at 0 and 3; at 6 no full row is left and the loop
    // ends.
    for (std::size_t row = 0; inserted && row + columns <= values.size(); row += columns) {
        for (std::size_t c = 0; inserted && c < columns; ++c)
            inserted = bind(insert, static_cast<int>(c) + 1, values[row + c]) == SQLITE_OK;
        inserted = inserted && sqlite3_step(insert) == SQLITE_DONE;
        // A stepped statement takes no new values until it is reset.
        sqlite3_reset(insert);
    }
    // The message is read before finalize, while it still describes the failed bind or step.
    if (!inserted)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(insert);
    return inserted;
}

}  // namespace salary::model::sqlite
