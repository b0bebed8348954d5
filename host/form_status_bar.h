#pragma once

#include <QStatusBar>

class QLabel;

namespace salary::host {

// The form window's status line: whether the record shown has changes not yet stored.
class FormStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit FormStatusBar(QWidget* parent = nullptr);

    void showUnstored(bool unstored);
    bool showsUnstored() const;

private:
    QLabel* unstored_;
};

}  // namespace salary::host
