#pragma once

#include <QFrame>

namespace salary::host {

class Form;

// A tab below a page's panels: a box that the keyboard can reach. Space or Enter on it
// runs its mouseDown methods, exactly as a press of the mouse on it does, so that the
// tabs stay the only thing that changes the panel; Left and Right go to the tab
// beside it without pressing it.
class PageTab : public QFrame {
    Q_OBJECT
public:
    PageTab(Form& form, const QString& caption);

    QString caption() const { return caption_; }
    // The panel it shows: the tab of the panel on display is the row's one tab stop,
    // the others are reached with the arrows.
    void setPanel(QWidget* panel);
    void press();  // what Space, Enter and a screen reader's press action do

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void focusNeighbour(int step);

    Form& form_;
    QString caption_;
    QWidget* panel_ = nullptr;
};

// Screen readers see the tabs as page tabs with a press action.
void installPageTabAccessibility();

}  // namespace salary::host
