#pragma once

#include <QStatusBar>

class QLabel;

namespace salary::host {

// The form window's status line: whether the record shown has changes not yet stored,
// and whether another user has stored it since.
class FormStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit FormStatusBar(QWidget* parent = nullptr);

    void showUnstored(bool unstored);
    bool showsUnstored() const;
    void showChangedElsewhere(bool changed);
    bool showsChangedElsewhere() const;

private:
    QLabel* unstored_;
    QLabel* changedElsewhere_;
};

}  // namespace salary::host
