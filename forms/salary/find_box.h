#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace salary::forms {

class SalaryForm;

// Finds an employee by the start of the name, without regard to letter case: Find
// (Enter) moves to the first one, Find Next (F3, also in the form) to the next one
// after the employee shown. When none is found the box says so and the form stays
// on its employee.
class FindBox : public QDialog {
    Q_OBJECT
public:
    explicit FindBox(SalaryForm& form);

    void findFirst();
    void findNext();
    void ask();  // shows the box with its text selected, ready for typing

private:
    void find(bool afterShown);
    void say(const QString& text);

    SalaryForm& form_;
    QLineEdit* text_;
    QLabel* status_;
};

// The form's find box, made on first use.
FindBox& findBoxOf(SalaryForm& form);

}  // namespace salary::forms
