#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace salary::testing {

// The salary executable run as a user runs it, with no store or day from the
// environment.
struct SalaryRun {
    int exitCode = -1;
    QString out, err;
};

// environment: NAME=value entries set for the run, NAME= ones removed.
inline SalaryRun runSalary(const QStringList& args, const QString& workingDirectory = {},
                           const QStringList& environment = {}) {
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("SALARY_DB");
    env.remove("SALARY_AS_OF");
    for (const QString& entry : environment) {
        const auto at = entry.indexOf('=');
        if (at + 1 == entry.size())
            env.remove(entry.left(at));
        else
            env.insert(entry.left(at), entry.mid(at + 1));
    }
    p.setProcessEnvironment(env);
    p.start(SALARY_EXECUTABLE, args);
    if (!p.waitForFinished(120000))
        qWarning("salary did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace salary::testing
