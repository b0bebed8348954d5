#pragma once

#include "schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace salary::model {

class Engine;

// A digest of a field's entered values that does not depend on the order of the rows:
// the sum, modulo 2^64, of a hash of each value that is not blank, taken together with
// its table, its row's key (NAME, or ROW_ID for SALHIST) and its field. A change of
// one value moves it by the difference of two hashes, which the log's old and new
// values give; a value changed where the log did not see it leaves a digest that the
// log does not lead to. Computed results are not in it. One digest per field, so that
// a mismatch names its field, and so that the masked view of the log hides the
// digests of personal fields as it hides their values.
using ValueDigest = quint64;
using FieldDigests = std::map<QString, ValueDigest>;  // a field not in it has 0
using TableDigests = std::array<FieldDigests, 3>;  // in TableId order

// The log's entries that carry a table's digest: a bulk writer's, with the digest
// before it wrote (OLD_VALUE) and after (NEW_VALUE); or one that starts the log's
// account of a store that had rows before it, with NEW_VALUE only.
inline constexpr const char* kDigestAction = "digest";

// The entered fields of a table, as the layout has them.
std::vector<FieldDef> digestedFields(const TableDef& table, int layout);

// The hash of one value, given as an engine's text of it (a logged value, or a
// column read as text); nullopt stands for blank and hashes to 0.
ValueDigest valueHash(const TableDef& table, const QString& rowKey, const FieldDef& field,
                      const std::optional<QString>& text);

// Adds (or, removed, takes away) the hashes of a row's fields as an inserted or
// deleted row's entry holds them: a JSON object of its entered fields.
void addRow(FieldDigests& digests, const TableDef& table, const QString& rowKey, const QString& json, bool removed);
// The same JSON object read as each field's text; blank fields left out.
std::vector<std::pair<const FieldDef*, QString>> rowValues(const TableDef& table, const QString& json);

// As a digest entry holds them: a JSON object of each field's digest in decimal, the
// fields at 0 left out; nullopt for text of another shape.
QString digestText(const FieldDigests& digests);
std::optional<FieldDigests> digestsOf(const QString& text);
// The fields whose digests differ.
QStringList differingFields(const FieldDigests& a, const FieldDigests& b);

// The pieces of valueHash, for an engine that sums the hashes itself: the bytes the
// hash of a value is taken of, appended to out (numeric: of a field digested as a
// number; number: the value where the engine holds it as a number, else its text),
// and the hash of such bytes.
void appendDigestBytes(QByteArray& out, QByteArrayView table, QByteArrayView key, QByteArrayView field, bool numeric,
                       std::optional<double> number, QByteArrayView text);
ValueDigest digestHashOf(QByteArrayView bytes);
// Whether the field's values are digested as numbers.
bool digestedAsNumber(const FieldDef& field);

// Inside a transaction: the three tables' digests as they are now, of their fields of
// the layout, computed by the engine (on PostgreSQL by salary_value_digests, with the
// caller's rights).
std::optional<TableDigests> tableDigests(QSqlQuery& q, const Engine& engine, int layout, QString* error);

}  // namespace salary::model
