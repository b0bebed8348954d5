/*
 * Turns the database's notices on the store's connection into one Qt signal. The constructor
 * subscribes and routes notices to heard, which filters them and queues changedElsewhere. channel_
 * is set only once the subscription succeeds, so an empty one means not listening.
 */
#include "change_notices.h"

#include "engine.h"
#include "store.h"

#include <QSqlDriver>
#include <QVariant>

namespace salary::model {

ChangeNotices::ChangeNotices(const Store& store, QObject* parent) : QObject(parent), store_(store) {
    // A read-only store is compared instead: a standby refuses to listen.
    if (store.isReadOnly())
        return;
    QSqlDatabase db = store.database();
    const QString channel = store.engine().changeChannel(db);
    if (channel.isEmpty())
        return;
    driver_ = db.driver();
    if (!driver_ || !driver_->subscribeToNotification(channel))
        return;
    channel_ = channel;
    connect(driver_, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource source, const QVariant&) {
                heard(name, source == QSqlDriver::OtherSource);
            });
}

std::optional<qint64> ChangeNotices::dataVersion() const {
    const Engine& engine = store_.engine();
    return store_.isReadOnly() ? engine.readOnlyVersion(store_.database()) : engine.dataVersion(store_.database());
}

ChangeNotices::~ChangeNotices() {
    // driver_ is a QPointer and turns null if the driver is destroyed first.
    if (listening() && driver_ && driver_->isOpen())
        driver_->unsubscribeFromNotification(channel_);
}

void ChangeNotices::heard(const QString& channel, bool fromElsewhere) {
    // While told_ is set a signal is already queued, so three notices taken together give one.
    if (channel != channel_ || !fromElsewhere || told_)
        return;
    // Once the notices that came in together are all taken.
    told_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a notice that arrives while the slots run queues
            // another.
            told_ = false;
            emit changedElsewhere();
        },
        Qt::QueuedConnection);
}

}  // namespace salary::model
