#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace salary::model {

class Engine;

// A table whose entered values are not what its log leads to.
struct DigestMismatch {
    QString table;
    QStringList fields;  // whose digests differ
    // The entry of the bulk write whose digest before it wrote did not match: the
    // change came before it. 0: the table as it is now does not match.
    qint64 beforeEntry = 0;
    // Where the log knows what a row held: "DOE, JANE (PAY_GRADE)", a few at most.
    QStringList rows;
};

// Carries each table's digest (value_digest.h) forward through the log, from its
// first digest entry or from empty tables, by every entry's old and new values, and
// compares it with the digest each bulk write found before it wrote and with the
// tables as they are. One read transaction, the log and the tables read a row at a
// time. nullopt with *error set when the store cannot be read.
std::optional<std::vector<DigestMismatch>> checkValueDigests(const QSqlDatabase& db, const Engine& engine,
                                                             QString* error);

}  // namespace salary::model
