#pragma once

#include "forms/salary/salary_form.h"
#include "host/form_host.h"
#include "host/services.h"
#include "support/test_store.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace salary::testing {

// The salary form of a variant, built on a test store, with beeps and message boxes
// caught instead of shown.
struct FormFixture {
    TestStore data;
    host::FormHost formHost;
    std::unique_ptr<host::Form> owned;
    forms::SalaryForm* form = nullptr;
    int beeps = 0;
    QStringList infos;               // "title: text"
    QStringList questions;
    bool answerYes = false;

    explicit FormFixture(const QString& formsDir = SALARY_FORMS_DIR) : formHost(data.location, formsDir) {
        auto& s = host::services();
        s.setBeepHandler([this] { ++beeps; });
        s.setInfoHandler([this](const QString& t, const QString& m) { infos << t + ": " + m; });
        s.setQuestionHandler([this](const QString& t, const QString& q) {
            questions << t + ": " + q;
            return answerYes;
        });
        s.setAsOf(QDate(1998, 3, 16));
    }
    ~FormFixture() {
        owned.reset();
        host::services().resetHandlers();
        host::services().SetMouseShape(host::MouseShape::Arrow);
    }

    // Builds the form; open() runs its open event and shows it.
    forms::SalaryForm& build(const forms::FormVariant& variant = forms::viewingVariant()) {
        owned = forms::createSalaryForm(formHost, *data.store, variant);
        form = static_cast<forms::SalaryForm*>(owned.get());
        return *form;
    }
    forms::SalaryForm& open(const forms::FormVariant& variant = forms::viewingVariant()) {
        build(variant);
        form->open();
        form->show();
        if (!QTest::qWaitForWindowActive(form->window()))
            qWarning("form window did not become active");
        return *form;
    }

    template <class W = QWidget> W* widget(const QString& name) const { return form->objectAs<W>(name); }
    // A top-bar button that has no name, found by its caption.
    QPushButton* buttonCaptioned(const QString& caption) const {
        for (auto* button : form->page()->findChildren<QPushButton*>())
            for (auto* label : button->findChildren<QLabel*>())
                if (label->text() == caption)
                    return button;
        return nullptr;
    }
    QString focusName() const { return form->focusedObject().widget ? form->focusedObject().widget->objectName() : QString(); }
};

}  // namespace salary::testing
