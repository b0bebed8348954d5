#pragma once

#include <QString>
#include <QVariant>
#include <QtPlugin>

#include <memory>

namespace salary::host {

// What a shared-variable library offers the forms.
class SharedVariables {
public:
    virtual ~SharedVariables() = default;
    virtual bool getUpdateAccess() = 0;
    virtual void setVar(const QVariant& value) = 0;
    virtual QVariant var() const = 0;  // what setVar kept, for whatever reads it outside the forms
};

// The plug-in that is a shared-variable library.
class SharedVariablesModule {
public:
    virtual ~SharedVariablesModule() = default;
    virtual std::unique_ptr<SharedVariables> open(const QString& storeLocation) = 0;
};

// The folder of the program's own plug-ins, found from the executable's own path so
// that an installation runs wherever it lies: the form modules in its forms/, the
// alias folders beside them.
QString pluginFolder();

// A form's handle on a library opened by an alias path such as ":VOR:VarLib". The
// alias names a folder by a setting (environment SALARY_ALIAS_<ALIAS>, else the
// folder in the plug-in folder named after the alias in lower case). A handle whose
// open failed answers false to getUpdateAccess and ignores setVar.
class Library {
public:
    Library();
    ~Library();
    Library(Library&&) noexcept;
    Library& operator=(Library&&) noexcept;

    bool open(const QString& aliasPath, const QString& storeLocation);
    bool isOpen() const { return impl_ != nullptr; }
    bool getUpdateAccess();
    void setVar(const QVariant& value);
    QVariant var() const;
    const QString& lastError() const { return error_; }

    static QString aliasFolder(const QString& alias);

private:
    std::unique_ptr<SharedVariables> impl_;
    QString error_;
};

}  // namespace salary::host

#define SALARY_SHARED_VARIABLES_IID "org.salary.SharedVariables/1"
Q_DECLARE_INTERFACE(salary::host::SharedVariablesModule, SALARY_SHARED_VARIABLES_IID)
