#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QSqlDriver;

namespace salary::model {

class Store;

// Word from a PostgreSQL store that another connection has stored a change: the
// store's triggers send a notice for every statement that changes an employee's rows.
// SQLite sends none; its data version tells instead.
class ChangeNotices : public QObject {
    Q_OBJECT
public:
    // Listens on the store's own connection, for as long as both live.
    explicit ChangeNotices(const Store& store, QObject* parent = nullptr);
    ~ChangeNotices() override;

    // False when no notice will come: SQLite, a read-only store (a standby cannot
    // listen), a store of a layout that sends none, or a server that refused to listen.
    bool listening() const { return !channel_.isEmpty(); }
    // SQLite: a count that moves whenever another connection commits; on a read-only
    // store, one that moves as changes arrive (a standby's replayed log position);
    // nullopt on PostgreSQL otherwise, whose notices tell instead, or when it cannot
    // be read.
    std::optional<qint64> dataVersion() const;

signals:
    // Another connection stored something. The store's own writes are not told, and
    // a burst of notices (a save of several rows, an import) is told once.
    void changedElsewhere();

private:
    void heard(const QString& channel, bool fromElsewhere);

    const Store& store_;
    QPointer<QSqlDriver> driver_;
    QString channel_;
    bool told_ = false;
};

}  // namespace salary::model
