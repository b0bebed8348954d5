/*
 * Walks the NAME index in hops of kBlock rows and keeps the names it lands on, so that a position
 * can be reached from a mark nearby. The version that nameOrderVersion reads is what of() takes,
 * and blockOf places a name among the marks it returns. A missing set is built on a worker thread,
 * one build at a time, with the mutex guarding marks_, building_ and tried_. Finished marks are
 * shared and constant, so a caller may go on using them while a newer set takes their place.
 */
#include "name_positions.h"

#include "sql_names.h"
#include "sql_query.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace salary::model {
namespace {

// The counter keeps names apart when several objects build on the same store connection.
QString buildConnectionName(const QString& connection) {
    static std::atomic<quint64> next{0};
    return connection + QStringLiteral("-positions-%1").arg(++next);
}

std::optional<qint64> versionOn(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(quoted(kNameOrderColumn), quoted(kCountTable))) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Hops over the NAME index a block at a time. Empty when the read failed or was stopped.
std::optional<NamePositions::Marks> readMarks(const QSqlDatabase& db, const std::stop_token& stop) {
    const auto before = versionOn(db);
    if (!before)
        return std::nullopt;
    NamePositions::Marks marks{*before, {}};
    const QString name = quoted("NAME"), employees = quoted("SALARY");
    QSqlQuery first(db), next(db);
    first.setForwardOnly(true);
    next.setForwardOnly(true);
    if (!first.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(name, employees)))
        return std::nullopt;
    if (first.next())
        marks.names.push_back(first.value(0).toString());
    first.finish();
    if (!next.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1 LIMIT 1 OFFSET %3")
                          .arg(name, employees)
                          .arg(NamePositions::kBlock)))
        return std::nullopt;
    // The mark itself is row 0 of its hop, so OFFSET 1000 lands on the next one. With 2500 names
    // the marks are those at 0, 1000 and 2000, and the hop from 2000 finds no row and ends the
    // loop.
    while (!marks.names.empty() && !stop.stop_requested()) {
        next.addBindValue(marks.names.back());
        if (!next.exec())
            return std::nullopt;
        if (!next.next())
            break;
        marks.names.push_back(next.value(0).toString());
        next.finish();
    }
    // Good only when no one changed the order meanwhile: each hop read the store as
    // it was at its own start.
    if (stop.stop_requested() || versionOn(db) != before)
        return std::nullopt;
    return marks;
}

}  // namespace

NamePositions::NamePositions(QString connection) : connection_(std::move(connection)) {}

NamePositions::~NamePositions() {
    worker_.request_stop();
    if (worker_.joinable())
        worker_.join();
}

std::shared_ptr<const NamePositions::Marks> NamePositions::of(qint64 version) {
    std::unique_lock lock(mutex_);
    if (marks_ && marks_->version == version)
        return marks_;
    // A version is tried once: after a failed build it yields null until another version has been
    // tried.
    if (building_ || tried_ == version)
        return nullptr;
    building_ = true;
    tried_ = version;
    lock.unlock();
    // The thread before, if any, has ended: it clears building_ last.
    worker_ = std::jthread([this](std::stop_token stop) { build(stop); });
    return nullptr;
}

std::shared_ptr<const NamePositions::Marks> NamePositions::of(qint64 version, std::chrono::milliseconds wait) {
    if (auto marks = of(version))
        return marks;
    std::unique_lock lock(mutex_);
    built_.wait_for(lock, wait, [&] { return !building_; });
    return marks_ && marks_->version == version ? marks_ : nullptr;
}

void NamePositions::build(const std::stop_token& stop) {
    const QString name = buildConnectionName(connection_);
    std::optional<Marks> marks;
    {
        // The clone lives in this block because removeDatabase needs every handle to the
        // connection gone. The thread makes its own, since a Qt connection belongs to the thread
        // that created it.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(connection_, name);
        if (db.open())
            marks = readMarks(db, stop);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    std::lock_guard lock(mutex_);
    if (marks)
        marks_ = std::make_shared<const Marks>(std::move(*marks));
    // Cleared after a failure too, so that waiters wake; older marks then stay.
    building_ = false;
    built_.notify_all();
}

std::optional<qint64> nameOrderVersion(const QString& connection) {
    return versionOn(QSqlDatabase::database(connection, false));
}

std::optional<std::size_t> blockOf(const NamePositions::Marks& marks, const QString& name) {
    const QByteArray key = name.toUtf8();
    // With marks B, K and T, the name M finds T as the first mark after it and so falls in block
    // 1; K itself also gives 1, and A gives nothing.
    const auto after = std::upper_bound(marks.names.begin(), marks.names.end(), key,
                                        [](const QByteArray& k, const QString& mark) { return k < mark.toUtf8(); });
    if (after == marks.names.begin())
        return std::nullopt;
    return static_cast<std::size_t>(after - marks.names.begin() - 1);
}

}  // namespace salary::model
