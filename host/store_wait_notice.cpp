/*
 * Keeps a window painting while a store call waits for locks, and lays a label over its middle
 * once the wait reaches 300 ms. The constructor hands the store a callback; each call stamps
 * lastCall_, shows the label if it is due and runs the event loop without user input. A 100 ms
 * timer, started with the label, takes the notice down after the calls have stopped.
 */
#include "store_wait_notice.h"

#include "services.h"

#include "model/store.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace salary::host {
namespace {

// A short wait passes unremarked.
constexpr std::chrono::milliseconds kQuietWait{300};

// A count, not a flag: an event handled in one wait may start another, and leaving the inner one
// (2 to 1) must not end the outer.
int waitDepth = 0;

}  // namespace

StoreWaitNotice::StoreWaitNotice(model::Store& store, QWidget* window) : store_(store), window_(window) {
    done_.setInterval(100);
    connect(&done_, &QTimer::timeout, this, &StoreWaitNotice::hideWhenDone);
    store_.whileWaitingForLocks([this](std::chrono::milliseconds waited) { this->waiting(waited); });
}

StoreWaitNotice::~StoreWaitNotice() {
    // The callback captures this, so the store must drop it before the object goes.
    store_.whileWaitingForLocks({});
    delete label_;
}

bool StoreWaitNotice::isShown() const { return label_ && label_->isVisible(); }

bool StoreWaitNotice::eventsInsideAWait() { return waitDepth > 0; }

void StoreWaitNotice::waiting(std::chrono::milliseconds waited) {
    lastCall_ = std::chrono::steady_clock::now();
    if (waited >= kQuietWait && window_ && !isShown()) {
        if (!label_) {
            label_ = new QLabel(QStringLiteral("Waiting for another program to finish writing the store…"), window_);
            label_->setObjectName(QStringLiteral("StoreWaitNotice"));
            // A tooltip's colours, as the palette gives them.
            label_->setBackgroundRole(QPalette::ToolTipBase);
            label_->setForegroundRole(QPalette::ToolTipText);
            label_->setAutoFillBackground(true);
            label_->setFrameStyle(QFrame::Box | QFrame::Plain);
            label_->setMargin(6);
        }
        label_->adjustSize();
        label_->move((window_->width() - label_->width()) / 2, (window_->height() - label_->height()) / 2);
        label_->show();
        label_->raise();
        // False when the cursor already had the wait shape, so that hideWhenDone leaves that
        // cursor alone.
        waitShape_ = services().mouseShape() != MouseShape::Wait;
        if (waitShape_)
            services().SetMouseShape(MouseShape::Wait);
        done_.start();
    }
    // Paint and run timers; what the user types or clicks waits until the write is done.
    ++waitDepth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --waitDepth;
}

void StoreWaitNotice::hideWhenDone() {
    // With the last call at 0 ms, a tick at 100 ms leaves the notice up and one at 200 ms hides
    // it.
    if (std::chrono::steady_clock::now() - lastCall_ < std::chrono::milliseconds(150))
        return;
    done_.stop();
    if (label_)
        label_->hide();
    if (waitShape_)
        services().SetMouseShape(MouseShape::Arrow);
    waitShape_ = false;
}

}  // namespace salary::host
