#pragma once

#include <QtPlugin>

#include <memory>

namespace salary::model {
class Store;
}

namespace salary::host {

class Form;
class FormHost;

// A form module: a plug-in that builds one form by its name.
class FormModule {
public:
    virtual ~FormModule() = default;
    virtual std::unique_ptr<Form> create(FormHost& host, model::Store& store) = 0;
};

}  // namespace salary::host

#define SALARY_FORM_MODULE_IID "org.salary.FormModule/1"
Q_DECLARE_INTERFACE(salary::host::FormModule, SALARY_FORM_MODULE_IID)
