#include "host/library.h"
#include "model/store.h"

#include <QObject>

namespace salary::varlib {
namespace {

// One value for the whole session, whichever form handed it over.
QVariant& sessionValue() {
    static QVariant value;
    return value;
}

class VarLib final : public host::SharedVariables {
public:
    explicit VarLib(QString storeLocation) : storeLocation_(std::move(storeLocation)) {}

    // The right is read from the store at each question, so a revoke takes effect at
    // once; the user is the operating system's (the database's on PostgreSQL), not a
    // name anyone can type. Asking makes no store where there is none.
    bool getUpdateAccess() override {
        QString error;
        const auto store = model::Store::openExisting(storeLocation_, &error);
        return store && !store->isReadOnly() && store->actingUserMayUpdate();
    }
    void setVar(const QVariant& value) override { sessionValue() = value; }
    QVariant var() const override { return sessionValue(); }

private:
    QString storeLocation_;
};

}  // namespace

class VarLibModule : public QObject, public host::SharedVariablesModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SALARY_SHARED_VARIABLES_IID)
    Q_INTERFACES(salary::host::SharedVariablesModule)
public:
    std::unique_ptr<host::SharedVariables> open(const QString& storeLocation) override {
        return std::make_unique<VarLib>(storeLocation);
    }
};

}  // namespace salary::varlib

#include "var_lib.moc"
