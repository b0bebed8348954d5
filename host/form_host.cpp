/*
 * Finds a form's plug-in module in the forms folder and has it build the form on a store opened
 * just for that form. Opening by name looks up the module and passes it to the overload that does
 * the work, which callers holding a module can use directly. A failure returns null and leaves its
 * reason in lastError_. Closed forms stay in open_ until the next opening sweeps them out.
 */
#include "form_host.h"

#include "changes_view.h"
#include "file_dialogs.h"

#include "form_module.h"
#include "form_status_bar.h"
#include "store_wait_notice.h"

#include <QDir>
#include <QPluginLoader>
#include <QRegularExpression>

namespace salary::host {

// Members are destroyed in reverse order, so the notice and the form go before the store they were
// built on. Keep the store first.
struct FormHost::OpenForm {
    std::unique_ptr<model::Store> store;
    std::unique_ptr<Form> form;
    std::unique_ptr<StoreWaitNotice> waitNotice;
};

FormHost::FormHost(QString storeLocation, QString formsDir)
    : storeLocation_(std::move(storeLocation)), formsDir_(std::move(formsDir)) {
    listFilesByNameOnly();
}

FormHost::~FormHost() = default;

FormModule* FormHost::loadModule(const QString& formName) {
    // A form name is a plain word: it can never reach outside the forms folder.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(formName).hasMatch()) {
        lastError_ = QStringLiteral("%1 is no form name.").arg(formName);
        return nullptr;
    }
    const QDir dir(formsDir_);
    const QString wanted = formName.toLower();
    for (const QString& file : dir.entryList(QDir::Files)) {
        const QString base = QFileInfo(file).completeBaseName().toLower();
        // Letter case is ignored and a "lib" prefix allowed: for "Salary", both salary.dll and
        // libsalary.so match.
        if (base != wanted && base != QStringLiteral("lib") + wanted)
            continue;
        // The loader's destructor does not unload the library, so the module returned stays valid
        // after it.
        QPluginLoader loader(dir.filePath(file));
        auto* module = qobject_cast<FormModule*>(loader.instance());
        if (module)
            return module;
        lastError_ = loader.errorString();
    }
    if (lastError_.isEmpty())
        lastError_ = QStringLiteral("There is no form %1 in %2.").arg(formName, formsDir_);
    return nullptr;
}

Form* FormHost::openForm(const QString& formName) {
    lastError_.clear();
    FormModule* module = loadModule(formName);
    return module ? openForm(formName, *module) : nullptr;
}

Form* FormHost::openForm(const QString& formName, FormModule& module) {
    // Destroys the forms closed since the last opening, with their stores; pointers to them are
    // invalid from here on.
    std::erase_if(open_, [](const auto& e) { return e->form->isClosed(); });
    QString error;
    auto entry = std::make_unique<OpenForm>();
    // What an upgrade of an older store did, and why the store takes no changes, are
    // shown on the form's status line.
    QStringList notes;
    model::OpenRules rules;
    rules.tell = [&notes](const QString& what) { notes << what; };
    entry->store = model::Store::open(storeLocation_, &error, rules);
    if (!entry->store) {
        lastError_ = error;
        return nullptr;
    }
    // The change log names the form that wrote a change.
    entry->store->setChangeSource(formName.toUpper());
    entry->form = module.create(*this, *entry->store);
    if (!entry->form) {
        lastError_ = QStringLiteral("The module of %1 built no form.").arg(formName);
        return nullptr;
    }
    Form* form = entry->form.get();
    addChangesCommand(*form, *entry->store);
    entry->waitNotice = std::make_unique<StoreWaitNotice>(*entry->store, form->window());
    connect(form, &Form::closed, this, [this, form] { emit formClosed(form); });
    if (const QString note = entry->store->readOnlyNote(); !note.isEmpty())
        notes << note;
    else if (const QString why = entry->store->whyNoChanges(); !why.isEmpty())
        notes << why;
    // The entry is listed before the form's open event runs, so openForms() already includes it
    // then. Moving the entry leaves the form where it is, so the raw pointer still holds.
    open_.push_back(std::move(entry));
    form->open();
    form->show();
    form->statusBar()->showStoreNote(notes.join(QStringLiteral("; ")));
    return form;
}

std::vector<Form*> FormHost::openForms() const {
    std::vector<Form*> forms;
    for (const auto& e : open_)
        if (!e->form->isClosed())
            forms.push_back(e->form.get());
    return forms;
}

}  // namespace salary::host
