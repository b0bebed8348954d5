#pragma once

#include <QObject>

class QSocketNotifier;

namespace salary::host {

// SIGTERM, SIGINT and SIGHUP end the event loop as a normal quit does, so that the
// store is closed (and SQLite removes its -wal and -shm) on the way out. The signal
// handler only writes a byte to a pipe; the quit happens in the event loop.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    void takeSignal();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace salary::host
