#pragma once

#include "record.h"

#include <QSqlQuery>
#include <QString>

namespace salary::model {

// Whole rows of the three tables in SQL: the statements, and values between a
// Record and its columns. A blank value, empty text included, is stored as NULL.

QString selectColumns(TableId table);  // in field order; SALHIST's row id last
QString insertSql(TableId table);
// Both write only where the row still holds every value of `before`. An update
// writes only the fields it changes; changing none, it is a query for the row.
QString updateSql(const Record& before, const Record& after);
QString deleteSql(const Record& before);
// Whether the update writes computed results and nothing else, which no trigger logs.
bool writesComputedResultsOnly(const Record& before, const Record& after);

void bindFields(QSqlQuery& query, const Record& record);
// The values bindFields binds, for a statement of many rows.
void appendStoredValues(std::vector<QVariant>& values, const Record& record);
void bindChanges(QSqlQuery& query, const Record& before, const Record& after);  // for updateSql
void bindMatch(QSqlQuery& query, const Record& before);  // after bindChanges for an update

Record readRecord(const QSqlQuery& query, TableId table);

}  // namespace salary::model
