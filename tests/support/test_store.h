#pragma once

#include "model/engine.h"
#include "model/store.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace salary::testing {

// A store in a fresh temporary folder, removed with the fixture.
struct TestStore {
    QTemporaryDir dir;
    QString location = dir.filePath(QStringLiteral("test.sqlite"));
    // Member order matters: open() reads location, which needs dir, and on destruction the store
    // goes before its folder is removed.
    std::unique_ptr<model::Store> store = open();

    // Each further call opens another Store on the same file, owned by the caller.
    std::unique_ptr<model::Store> open() const {
        QString error;
        auto s = model::Store::open(location, &error);
        if (!s)
            qFatal("cannot open test store: %s", qPrintable(error));
        return s;
    }

    void addEmployee(const QString& name, const QVariantMap& values = {}) {
        auto r = model::Record::blank(model::TableId::Salary);
        r.setValue("NAME", name);
        for (auto it = values.begin(); it != values.end(); ++it)
            r.setValue(it.key(), it.value());
        insert(r);
    }
    void addPersonal(const QString& name, const QVariantMap& values) {
        auto r = model::Record::blank(model::TableId::Salpers);
        r.setValue("NAME", name);
        for (auto it = values.begin(); it != values.end(); ++it)
            r.setValue(it.key(), it.value());
        insert(r);
    }
    void addHistory(const QString& name, const QDate& date, QVariantMap values = {}) {
        auto r = model::Record::blank(model::TableId::Salhist);
        r.setValue("NAME", name);
        r.setValue("Date_History", date);
        for (auto it = values.begin(); it != values.end(); ++it)
            r.setValue(it.key(), it.value());
        insert(r);
    }
    void insert(const model::Record& r) {
        const auto w = store->apply({{model::RowChange::Kind::Insert, {}, r}});
        if (!w.ok())
            qFatal("cannot insert test row: %s", qPrintable(w.message));
    }
};

// Measured and checked per engine: where the floor or the expected figure differs.
inline bool isPostgres(const model::Store& store) { return store.engine().name() == QLatin1String("PostgreSQL"); }

}  // namespace salary::testing
