#include "named_amounts.h"

#include <QDataStream>
#include <QIODevice>

namespace salary::reports {

bool NamedAmountsList::add(const NamedAmounts& named, QString* error) {
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out << named.name << qint64{named.stored} << qint64{named.computed};
    if (!file_.append(record, error))
        return false;
    ++size_;
    return true;
}

bool NamedAmountsList::finish(QString* error) { return file_.endRun(error); }

bool NamedAmountsList::forEach(const std::function<bool(const NamedAmounts&)>& take, QString* error) const {
    error->clear();
    if (file_.runs() == 0)
        return true;
    SpillFile::Reader reader = file_.reader(0);
    QByteArray record;
    while (reader.next(&record, error)) {
        QDataStream in(record);
        NamedAmounts named;
        qint64 stored = 0, computed = 0;
        in >> named.name >> stored >> computed;
        if (in.status() != QDataStream::Ok) {
            *error = QStringLiteral("The report's working file is damaged.");
            return false;
        }
        named.stored = stored;
        named.computed = computed;
        if (!take(named))
            return false;
    }
    return error->isEmpty();
}

}  // namespace salary::reports
