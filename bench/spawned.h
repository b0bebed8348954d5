#pragma once

#include <QString>
#include <QStringList>

namespace salary::bench {

// A program run to its end as a process of its own: its time, and its peak resident
// memory (which a process spawned does not add to the one that spawned it).
struct Run {
    double seconds = 0;
    double peakMiB = 0;
};

// Runs program with its standard output and error into the files out and errors;
// fails the benchmark when it cannot start or does not end well.
Run spawned(const QString& program, const QStringList& arguments, const QString& out, const QString& errors);

}  // namespace salary::bench
