#pragma once

#include "model/audit_chain.h"

#include <QObject>
#include <QTimer>

namespace salary::model {
class Store;
}

namespace salary::host {

// Seals what other writers left unsealed in the change log while the window is used:
// one batch, in its own short write transaction, each turn of the event loop, so
// that opening a form never waits for a backlog. A read-only store is left as it is;
// should a batch fail, the next write of the program seals the backlog before it
// begins.
class BacklogSealing : public QObject {
    Q_OBJECT
public:
    BacklogSealing(model::Store& store, QObject* parent = nullptr);

    void start();
    bool isSealing() const { return timer_.isActive(); }

private:
    void sealABatch();

    model::Store& store_;
    model::BacklogSealer sealer_;
    QTimer timer_;
};

}  // namespace salary::host
