#include "backlog_sealing.h"

#include "store_wait_notice.h"

#include "model/sql_query.h"
#include "model/store.h"

namespace salary::host {

BacklogSealing::BacklogSealing(model::Store& store, QObject* parent)
    : QObject(parent),
      store_(store),
      sealer_(store) {
    // Each time the event loop has nothing else to do.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &BacklogSealing::sealABatch);
}

void BacklogSealing::start() {
    if (!store_.isReadOnly())
        timer_.start();
}

void BacklogSealing::sealABatch() {
    // The connection is in the middle of a statement of the form's own.
    if (StoreWaitNotice::eventsInsideAWait())
        return;
    QString error;
    const auto sealed = sealer_.sealNextBatch(&error);
    if (!sealed)
        qCWarning(model::storeLog) << "sealing the change log's backlog failed:" << error;
    if (!sealed || sealer_.done(*sealed))
        timer_.stop();
}

}  // namespace salary::host
