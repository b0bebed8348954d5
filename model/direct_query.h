#pragma once

#include "schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>

namespace salary::model {

class DirectReader;

// A read run through the engine's own library (SQLite's, or PostgreSQL's libpq) on
// the connection of a Qt database, inside whatever transaction it has open. For the
// reads of a batch over every employee: Qt's per-value conversions cost more than
// reading the rows does. Placeholders are `?`; values are bound in order.
class DirectQuery {
public:
    explicit DirectQuery(const QSqlDatabase& db);
    ~DirectQuery();
    DirectQuery(const DirectQuery&) = delete;
    DirectQuery& operator=(const DirectQuery&) = delete;

    bool prepare(const QString& sql, QString* error);
    bool isPrepared() const;
    void bind(const QString& value);
    void bind(qint64 value);
    // Runs it with the values bound since the last run.
    bool exec(QString* error);
    // The same for a result too large to hold at once, read a part at a time: on
    // PostgreSQL through a cursor, so in the transaction the caller keeps open.
    bool execInParts(QString* error);
    // The same sent ahead, its rows read later: PostgreSQL's server runs it while the
    // client does other work, until anything else is run on the connection (see
    // postgres::settleReads). A failure shows when its rows are read (finish()).
    void execAhead();
    // The next row of the last run; false at its end or when reading failed: finish()
    // then tells which.
    bool next();
    // Ends the run (a read left open would hold SQLite's read lock); false with *error
    // set when reading its rows failed.
    bool finish(QString* error);

    bool isNull(int column) const;
    // UTF-8; valid until the next row (of a column that holds no text: until the next text())
    std::string_view text(int column) const;
    QString string(int column) const;
    qint64 integer(int column) const;
    // A stored value of field, as normalized() gives it.
    QVariant value(const FieldDef& field, int column) const;

private:
    std::unique_ptr<DirectReader> reader_;
};

}  // namespace salary::model
