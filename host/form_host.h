#pragma once

#include "form.h"

#include <QString>

#include <memory>
#include <vector>

namespace salary::host {

class FormModule;

// Opens forms by name from the form modules in the forms folder, each on its own
// view of the store, and keeps them until they close.
class FormHost : public QObject {
    Q_OBJECT
public:
    FormHost(QString storeLocation, QString formsDir);
    ~FormHost() override;

    const QString& storeLocation() const { return storeLocation_; }

    // Loads the module named formName (any letter case), builds the form, runs its
    // open event and shows it. Null when there is no such module or the store
    // cannot be opened; nothing else happens then.
    Form* openForm(const QString& formName);
    // The same with a module given directly (tests, and modules linked in).
    Form* openForm(const QString& formName, FormModule& module);

    const QString& lastError() const { return lastError_; }
    std::vector<Form*> openForms() const;

signals:
    void formClosed(salary::host::Form* form);

private:
    FormModule* loadModule(const QString& formName);

    struct OpenForm;
    QString storeLocation_;
    QString formsDir_;
    QString lastError_;
    std::vector<std::unique_ptr<OpenForm>> open_;
};

}  // namespace salary::host
