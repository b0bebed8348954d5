#include "postgres_engine.h"

#include "postgres_copy.h"
#include "postgres_handle.h"

#include <QVariant>

#include <string>

namespace salary::model::postgres {
namespace {

// A value in COPY's text form: a number in its shortest text that reads back as the
// same value, any other value as its text, escaped; \N for NULL.
void appendValue(std::string* out, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType: appendCopyNull(out); return;
    case QMetaType::Double: appendCopyNumber(out, *static_cast<const double*>(v.constData())); return;
    case QMetaType::LongLong: appendCopyNumber(out, *static_cast<const qlonglong*>(v.constData())); return;
    case QMetaType::Int: appendCopyNumber(out, *static_cast<const int*>(v.constData())); return;
    default: break;
    }
    if (v.isNull()) {
        appendCopyNull(out);
        return;
    }
    const QByteArray text = v.toString().toUtf8();
    appendCopyText(out, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

}  // namespace

// A COPY costs little more than its rows: small batches keep the memory of the rows
// waiting to be staged small.
int PostgresEngine::importRowsPerBatch() const { return 1000; }

bool PostgresEngine::stageImportRows(const QSqlDatabase& db, const QString& table, const QStringList& types,
                                     const std::vector<QVariant>& values, QString* error) const {
    const auto columns = static_cast<std::size_t>(types.size());
    const std::size_t rows = values.size() / columns;
    if (rows == 0)
        return true;
    PGconn* handle = postgresHandle(db);
    if (!handle) {
        *error = QStringLiteral("The PostgreSQL connection is closed.");
        return false;
    }
    settleReads(handle);
    return copyRowsIn(handle, table, {}, rows,
                      [&values, columns](std::string* out, std::size_t row) {
                          for (std::size_t c = 0; c < columns; ++c) {
                              if (c)
                                  *out += '\t';
                              appendValue(out, values[row * columns + c]);
                          }
                      },
                      error);
}

}  // namespace salary::model::postgres
