#include "salary_form.h"

#include "host/form_module.h"

#include <QObject>

namespace salary::forms {

// The viewing form SALARY as a plug-in the host opens by name.
class SalaryModule : public QObject, public host::FormModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SALARY_FORM_MODULE_IID)
    Q_INTERFACES(salary::host::FormModule)
public:
    std::unique_ptr<host::Form> create(host::FormHost& host, model::Store& store) override {
        return createSalaryForm(host, store, viewingVariant());
    }
};

}  // namespace salary::forms

#include "salary_module.moc"
