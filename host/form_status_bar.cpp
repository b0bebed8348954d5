#include "form_status_bar.h"

#include <QLabel>

namespace salary::host {

FormStatusBar::FormStatusBar(QWidget* parent)
    : QStatusBar(parent), unstored_(new QLabel(QStringLiteral("Not stored"), this)) {
    setSizeGripEnabled(false);
    unstored_->setObjectName(QStringLiteral("notStored"));
    addWidget(unstored_);
    unstored_->hide();
}

void FormStatusBar::showUnstored(bool unstored) { unstored_->setVisible(unstored); }

bool FormStatusBar::showsUnstored() const { return !unstored_->isHidden(); }

}  // namespace salary::host
