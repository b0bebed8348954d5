#include "paydesk_variant.h"

#include "forms/salary/salary_form.h"
#include "host/form_module.h"

#include <QObject>

namespace salary::forms {

// The maintenance form PAYDESK as a plug-in the host opens by name.
class PaydeskModule : public QObject, public host::FormModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SALARY_FORM_MODULE_IID)
    Q_INTERFACES(salary::host::FormModule)
public:
    std::unique_ptr<host::Form> create(host::FormHost& host, model::Store& store) override {
        return createSalaryForm(host, store, maintenanceVariant());
    }
};

}  // namespace salary::forms

#include "paydesk_module.moc"
