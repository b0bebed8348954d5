#include "form_status_bar.h"

#include <QLabel>

namespace salary::host {

FormStatusBar::FormStatusBar(QWidget* parent)
    : QStatusBar(parent),
      unstored_(new QLabel(QStringLiteral("Not stored"), this)),
      changedElsewhere_(new QLabel(QStringLiteral("Changed by another user since it was shown"), this)),
      record_(new QLabel(this)),
      store_(new QLabel(this)),
      storeNote_(new QLabel(this)) {
    setSizeGripEnabled(false);
    for (QLabel* l : {unstored_, changedElsewhere_}) {
        addWidget(l);
        l->hide();
    }
    addWidget(storeNote_);
    storeNote_->hide();
    addPermanentWidget(record_);
    addPermanentWidget(store_);
}

void FormStatusBar::showRecord(qint64 number, qint64 count) {
    record_->setText(number > 0 && number <= count ? QStringLiteral("Record %1 of %2").arg(number).arg(count)
                     : number > count              ? QStringLiteral("New record (%1 stored)").arg(count)
                                                   : QStringLiteral("No records"));
}

void FormStatusBar::showStore(const QString& store, const QString& user, bool mayUpdate) {
    store_->setText(QStringLiteral("%1 | %2 | %3").arg(store, user,
                                                       mayUpdate ? QStringLiteral("may change records")
                                                                 : QStringLiteral("read only")));
}

QString FormStatusBar::recordText() const { return record_->text(); }

QString FormStatusBar::storeText() const { return store_->text(); }

void FormStatusBar::showStoreNote(const QString& note) {
    storeNote_->setText(note);
    storeNote_->setVisible(!note.isEmpty());
}

QString FormStatusBar::storeNoteText() const { return storeNote_->isHidden() ? QString() : storeNote_->text(); }

void FormStatusBar::showUnstored(bool unstored) { unstored_->setVisible(unstored); }

bool FormStatusBar::showsUnstored() const { return !unstored_->isHidden(); }

void FormStatusBar::showChangedElsewhere(bool changed) { changedElsewhere_->setVisible(changed); }

bool FormStatusBar::showsChangedElsewhere() const { return !changedElsewhere_->isHidden(); }

}  // namespace salary::host
