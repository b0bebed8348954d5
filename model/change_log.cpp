#include "change_log.h"

#include "audit_chain.h"
#include "engine.h"
#include "upgrade_steps.h"
#include "value_digest.h"

namespace salary::model {
namespace {

// The string is built on the first call, and the setter and the getter below share it through the
// returned reference.
QString& defaultSource() {
    static QString source = QStringLiteral("unknown");
    return source;
}

}  // namespace

void setDefaultChangeSource(const QString& source) { defaultSource() = source; }
QString defaultChangeSource() { return defaultSource(); }

LoggedWrite::LoggedWrite(QSqlDatabase db, const Engine& engine, ChangeContext context, Writes writes)
    : db_(db), engine_(engine), context_(std::move(context)), writes_(writes), tx_(db, engine) {}

bool LoggedWrite::begin(QString* error, bool snapshot) {
    if ((writes_ == Writes::Logged && !sealBacklog(db_, engine_, error)) || !tx_.begin(error))
        return false;
    QSqlQuery q(db_);
    if (snapshot && !engine_.takeWriteSnapshot(q, error))
        return false;
    if (!engine_.setChangeContext(q, context_, error))
        return false;
    if (context_.bulk && context_.entered) {
        digestsBefore_ = tableDigests(q, engine_, currentSchemaVersion(), error);
        if (!digestsBefore_)
            return false;
    }
    // Read under SQLite's write lock: no other writer adds entries until this one
    // commits.
    if (!engine_.writerReadsLog())
        return true;
    const auto last = lastEntryId(db_, error);
    if (!last)
        return false;
    lastEntryBefore_ = *last;
    return true;
}

// The digests first: on PostgreSQL the summary ends the bulk write.
bool LoggedWrite::summary(const QString& text, QString* error) {
    if (digestsBefore_ && !engine_.logDigests(db_, context_, *digestsBefore_, error))
        return false;
    QSqlQuery q(db_);
    return engine_.logSummary(q, context_, text, error);
}

bool LoggedWrite::commit(QString* error) {
    QSqlQuery q(db_);
    // A write that logged nothing leaves sealing to the next one that does, where the
    // writer reads whether it did.
    bool logged = writes_ == Writes::Logged;
    if (engine_.writerReadsLog()) {
        const auto last = lastEntryId(db_, error);
        if (!last)
            return false;
        logged = *last != lastEntryBefore_;
    }
    return (!logged || sealPending(db_, engine_, error)) && engine_.clearChangeContext(q, error) && tx_.commit(error);
}

QString rowCounts(qint64 inserted, qint64 changed, qint64 deleted) {
    return QStringLiteral("%1 inserted, %2 changed, %3 deleted").arg(inserted).arg(changed).arg(deleted);
}

}  // namespace salary::model
