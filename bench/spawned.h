#pragma once

#include <QString>
#include <QStringList>

namespace salary::bench {

// A program run to its end as a process of its own: its time, and its peak resident
// memory (which a process spawned does not add to the one that spawned it).
struct Run {
    double seconds = 0;
    double peakMiB = 0;
    QString refused;  // with Ending::MayRefuse: the last line of what it said when it did not end well
};

// Whether a run that does not end well fails the benchmark, or is a figure too: a
// report too large for its format is refused, and that is what it does at that size.
enum class Ending { MustSucceed, MayRefuse };

// Runs program with its standard output and error into the files out and errors;
// fails the benchmark when it cannot start or, unless it may refuse, does not end well.
Run spawned(const QString& program, const QStringList& arguments, const QString& out, const QString& errors,
            Ending ending = Ending::MustSucceed);

}  // namespace salary::bench
