#pragma once

#include "pay_schedule_rows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace salary::model {

class Engine;

// The upgrade step that makes the pay schedule's table, guarded as the three tables
// are (Engine::payScheduleGuardsSql), with its comments for analysts.
bool keepPaySchedule(QSqlQuery& q, const Engine& engine, int layout, QString* error);

// For a copy of a store's contents (store_copy.h): the schedule's rows from source,
// when it has the table, into target, inside the copy's bulk write.
bool copyPaySchedule(const QSqlDatabase& source, const Engine& sourceEngine, const QSqlDatabase& target,
                     QString* error);

}  // namespace salary::model
