#pragma once

#include "support/form_fixture.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace salary::testing {

// What a user does to a form: clicks buttons and tabs, types into fields and history
// cells. Only real events reach the widgets.
struct FormDriver {
    FormFixture& f;

    QLineEdit* field(const char* name) const { return f.widget<QLineEdit>(name); }
    QTableView* history() const { return f.widget<QTableView>("SALHIST"); }
    void clickTab(const char* tab) const { QTest::mouseClick(f.widget(tab), Qt::LeftButton, {}, QPoint(5, 5)); }
    // A button by its name, or by its caption for the unnamed ones of the top bar.
    void click(const QString& button) const {
        QWidget* w = f.form->object(button);
        if (!w)
            w = f.buttonCaptioned(button);
        QVERIFY2(w, qPrintable("no button " + button));
        QTest::mouseClick(w, Qt::LeftButton);
    }
    void typeInto(const char* name, const QString& text) const {
        QTest::mouseClick(field(name), Qt::LeftButton);
        QTest::keyClick(field(name), Qt::Key_A, Qt::ControlModifier);  // select what the field holds
        QTest::keyClicks(field(name), text);
    }
    int column(const char* caption) const {
        for (int c = 0; c < history()->model()->columnCount(); ++c)
            if (history()->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    void clickCell(int row, int col) const {
        const QModelIndex index = history()->model()->index(row, col);
        history()->scrollTo(index);
        QTest::mouseClick(history()->viewport(), Qt::LeftButton, {}, history()->visualRect(index).center());
    }
    QLineEdit* openCell() const {  // closed editors linger hidden
        for (auto* e : history()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Types into a history cell as a user does: the first key opens the editor, unless
    // the cell is being edited already (a new row's date).
    void typeCell(int row, const char* columnCaption, const QString& text) const {
        const bool current = history()->currentIndex() == history()->model()->index(row, column(columnCaption));
        if (QLineEdit* open = openCell(); open && current) {
            QTest::keyClicks(open, text);
            return;
        }
        if (!current)
            clickCell(row, column(columnCaption));
        QTest::keyClick(history(), text.at(0).toLatin1());
        QLineEdit* editor = openCell();
        QVERIFY(editor);
        QTest::keyClicks(editor, text.mid(1));
    }
};

}  // namespace salary::testing
