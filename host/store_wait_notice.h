#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QLabel;
class QWidget;

namespace salary::model {
class Store;
}

namespace salary::host {

// While a write of the form's store waits for another program's write lock, the
// window keeps painting and says what it waits for; the notice goes when the write
// goes on. The user's input waits with the write.
class StoreWaitNotice : public QObject {
    Q_OBJECT
public:
    StoreWaitNotice(model::Store& store, QWidget* window);
    ~StoreWaitNotice() override;

    bool isShown() const;
    // Whether events are being handled inside a wait: the store's connection is then
    // in the middle of a statement and must not be used until it ends.
    static bool eventsInsideAWait();

private:
    void waiting(std::chrono::milliseconds waited);
    void hideWhenDone();

    model::Store& store_;
    QPointer<QWidget> window_;
    QPointer<QLabel> label_;
    QTimer done_;
    std::chrono::steady_clock::time_point lastCall_;
    bool waitShape_ = false;  // the wait cursor is the notice's to take back
};

}  // namespace salary::host
