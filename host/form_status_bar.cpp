#include "form_status_bar.h"

#include <QLabel>

namespace salary::host {

FormStatusBar::FormStatusBar(QWidget* parent)
    : QStatusBar(parent),
      unstored_(new QLabel(QStringLiteral("Not stored"), this)),
      changedElsewhere_(new QLabel(QStringLiteral("Changed by another user since it was shown"), this)) {
    setSizeGripEnabled(false);
    for (QLabel* l : {unstored_, changedElsewhere_}) {
        addWidget(l);
        l->hide();
    }
}

void FormStatusBar::showUnstored(bool unstored) { unstored_->setVisible(unstored); }

bool FormStatusBar::showsUnstored() const { return !unstored_->isHidden(); }

void FormStatusBar::showChangedElsewhere(bool changed) { changedElsewhere_->setVisible(changed); }

bool FormStatusBar::showsChangedElsewhere() const { return !changedElsewhere_->isHidden(); }

}  // namespace salary::host
