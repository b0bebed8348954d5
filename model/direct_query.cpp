/*
 * Forwards each call to the reader the connection's engine supplies, with QString turned into
 * UTF-8 on the way in and back on the way out. A successful prepare() comes first: binding,
 * running and reading use reader_ without a null check.
 */
#include "direct_query.h"

#include "direct_reader.h"
#include "engine.h"

namespace salary::model {

// An invalid connection leaves reader_ null, which prepare() reports as an error and isPrepared()
// as false.
DirectQuery::DirectQuery(const QSqlDatabase& db) : reader_(db.isValid() ? engineOf(db).directReader(db) : nullptr) {}
// Defaulted here because the header only forward-declares DirectReader, and unique_ptr needs the
// complete type to delete it.
DirectQuery::~DirectQuery() = default;

bool DirectQuery::prepare(const QString& sql, QString* error) {
    if (!reader_) {
        *error = QStringLiteral("The database connection is closed.");
        return false;
    }
    return reader_->prepare(sql.toUtf8(), error);
}

bool DirectQuery::isPrepared() const { return reader_ && reader_->isPrepared(); }
void DirectQuery::bind(const QString& value) { reader_->bind(value.toUtf8()); }
void DirectQuery::bind(qint64 value) { reader_->bind(value); }
bool DirectQuery::exec(QString* error) { return reader_->exec(error); }
bool DirectQuery::execInParts(QString* error) { return reader_->execInParts(error); }
void DirectQuery::execAhead() { reader_->execAhead(); }
bool DirectQuery::next() { return reader_->next(); }
bool DirectQuery::finish(QString* error) { return reader_->finish(error); }
bool DirectQuery::isNull(int column) const { return reader_->isNull(column); }
std::string_view DirectQuery::text(int column) const { return reader_->text(column); }
QString DirectQuery::string(int column) const {
    const std::string_view text = reader_->text(column);
    // Copies the bytes by length, so the result outlives the row the view belongs to.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
qint64 DirectQuery::integer(int column) const { return reader_->integer(column); }
QVariant DirectQuery::value(const FieldDef& field, int column) const { return reader_->value(field, column); }

}  // namespace salary::model
