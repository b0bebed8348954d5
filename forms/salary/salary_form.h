#pragma once

#include "form_variant.h"

#include "host/form.h"
#include "host/form_host.h"
#include "host/library.h"

#include <QHash>

namespace salary::forms {

// The salary form, viewing or maintenance: the page, its panels and contents, and
// the methods, built for one variant.
class SalaryForm : public host::Form {
    Q_OBJECT
public:
    const FormVariant& variant() const { return variant_; }
    host::FormHost& formHost() { return host_; }

    // A place objects are laid in: "page", "panelArea", "navBar", "summaryInner", ...
    QWidget* place(const QString& id) const { return places_.value(id); }
    void addPlace(const QString& id, QWidget* w) { places_.insert(id, w); }

    // Runs a calculation inside the viewing form's edit-mode bracket; the maintenance
    // form is in edit mode throughout and runs it as it is. It never runs on a record
    // another user has changed since; its results are one step of undo. On a store
    // that takes no changes the viewing form shows the results and stores nothing.
    template <class F> void inEditBracket(F&& calculation) {
        if (!ensureCurrent())
            return;
        if (!variant_.editModeThroughout)
            Edit();
        cursor().beginStep();
        calculation();
        cursor().endStep();
        if (!variant_.editModeThroughout && cursor().store().isReadOnly())
            cursor().keepShownUnstored();
        if (!variant_.editModeThroughout && !EndEdit().ok())
            cursor().cancelEdit();
    }

    // The award a history row held when the user arrived in it, and which row that was.
    struct AwardBefore {
        quint64 row = 0;
        QVariant amount;
    };

    // Form-level variables.
    host::Library TheLibrary;
    QVariant inputVar;
    std::optional<AwardBefore> OldAmount;

private:
    // Built by createSalaryForm only, which lays its parts on it.
    SalaryForm(host::FormHost& host, model::Store& store, const FormVariant& variant);
    friend std::unique_ptr<host::Form> createSalaryForm(host::FormHost& host, model::Store& store,
                                                        const FormVariant& variant);

    host::FormHost& host_;
    const FormVariant& variant_;
    QHash<QString, QWidget*> places_;
};

// The salary form of the variant, with all its parts.
std::unique_ptr<host::Form> createSalaryForm(host::FormHost& host, model::Store& store,
                                             const FormVariant& variant);

}  // namespace salary::forms
