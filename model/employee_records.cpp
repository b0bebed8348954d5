/*
 * Presents the employees of a Store through the RecordSource interface: each call is handed
 * straight to the store, with the employee's name as the record key, and nothing is cached here.
 */
#include "record_source.h"

namespace salary::model {
namespace {

class EmployeeRecords : public RecordSource {
public:
    explicit EmployeeRecords(Store& store) : store_(store) {}

    // The reference comes from the store itself, so sources made over one store share its error
    // text instead of each keeping their own.
    const QString& readError() const override { return store_.readError(); }
    qint64 count() const override { return store_.employeeCount(); }
    std::optional<qint64> orderVersion() const override { return store_.nameOrderVersion(); }
    std::optional<Record> first() const override { return store_.firstEmployee(); }
    std::optional<Record> last() const override { return store_.lastEmployee(); }
    std::optional<Record> after(const QString& key) const override { return store_.employeeAfter(key); }
    std::optional<Record> before(const QString& key) const override { return store_.employeeBefore(key); }
    std::optional<Record> at(qint64 index) const override { return store_.employeeAt(index); }
    std::optional<Record> withKey(const QString& key) const override { return store_.employeeNamed(key); }
    qint64 positionOf(const QString& key) const override { return store_.positionOf(key); }
    QStringList keys(qint64 offset, int limit) const override { return store_.employeeNames(offset, limit); }
    std::optional<Record> detailOf(const QString& key) const override { return store_.personalOf(key); }
    std::vector<Record> historyOf(const QString& key) const override { return store_.historyOf(key); }
    // The one method here that is not const, and the reason the store is held by non-const
    // reference.
    WriteResult apply(const std::vector<RowChange>& changes) override { return store_.apply(changes); }

private:
    // Not owned: the store must outlive this object.
    Store& store_;
};

}  // namespace

// The caller owns the returned source but must keep the store alive for as long as it is used.
std::unique_ptr<RecordSource> employeeRecords(Store& store) { return std::make_unique<EmployeeRecords>(store); }

}  // namespace salary::model
