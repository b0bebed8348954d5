#include "form.h"

#include "conflict_dialog.h"
#include "form_status_bar.h"
#include "store_watch.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTimer>

namespace salary::host {

void Form::setRefreshInterval(int milliseconds) { refreshTimer_->setInterval(milliseconds); }

void Form::lookForChangesElsewhere() {
    // Not while a dialog of the form's own waits for an answer, nor inside a look.
    if (looking_ || closed_ || hidden_ || !opened_ || QApplication::activeModalWidget())
        return;
    const QScopedValueRollback looking(looking_, true);
    const StoreWatch::Seen seen = watch_->lookAgain();
    if (seen == StoreWatch::Seen::Nothing)
        return;
    // Without word from the store, only the record shown is compared with it.
    if (seen == StoreWatch::Seen::CannotTell && !cursor_.isStale())
        return;
    if (!hasUnstoredChanges()) {
        cursor_.reload();
        return;
    }
    if (cursor_.isStale()) {
        changedElsewhere_ = true;
        statusBar_->showChangedElsewhere(true);
    }
}

bool Form::ensureCurrent() {
    lookForChangesElsewhere();
    if (!changedElsewhere_)
        return true;
    if (!acceptPendingEdit())
        return false;
    settleConflict();
    return !changedElsewhere_;
}

Form::~Form() {
    // The widgets read the record cursor until they are gone, and hiding them sends
    // focus events: they go first, with no method left to run and nothing to store.
    closed_ = true;
    refreshTimer_->stop();
    methods_.clear();
    unnamedMethods_.clear();
    formMethods_ = {};
    disconnect(&cursor_, nullptr, this, nullptr);
    window_.reset();
}

PostResult Form::storeRecord() {
    return afterCommit([this] { return cursor_.post(); });
}

bool Form::settleConflict() {
    auto fields = cursor_.unstoredBesideStored();
    for (ConflictField& f : fields)
        f.caption = captionOf(f.table, f.field);
    const QString name = cursor_.value(model::TableId::Salary, QStringLiteral("NAME")).toString();
    switch (askConflictChoice(window_.get(), name, fields)) {
    case ConflictChoice::StoreMine: {
        const PostResult r = cursor_.storeMineOverStored();
        if (!r.ok())
            tellRefused(r);
        return r.ok();
    }
    case ConflictChoice::ShowTheirs: cursor_.reload(); return false;
    case ConflictChoice::ShowTheirsListMine:
        cursor_.reload();
        showUnstoredEdits(window_.get(), name, fields);
        return false;
    }
    return false;
}

}  // namespace salary::host
