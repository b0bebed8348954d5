#pragma once

#include <QPointer>
#include <QWidget>

namespace salary::host {

// A ring drawn around whatever widget of the page has the keyboard focus: the page's
// display fields, radio buttons and tabs draw no focus of their own, and a field's
// own caret alone is easy to lose. It takes no clicks and covers only the ring.
class FocusOutline : public QWidget {
    Q_OBJECT
public:
    explicit FocusOutline(QWidget* page);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void follow(QWidget* now);
    void place();

    QWidget* page_;
    QPointer<QWidget> target_;
};

}  // namespace salary::host
