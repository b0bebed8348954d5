/*
 * Starts a program with posix_spawn, waits for it, and turns the wait result into time, peak
 * memory and an outcome. The caller's two files receive the child's output; the errors file is
 * read back here only when the run ends badly. Ending then decides whether that stops the
 * benchmark or is handed back as text in refused.
 */
#include "spawned.h"

#include "bench_stores.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace salary::bench {

Run spawned(const QString& program, const QStringList& arguments, const QString& out, const QString& errors,
            Ending ending) {
    // Owns the bytes that argv points into, so it must be complete before the pointers are taken
    // and outlive the spawn.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outName = QFile::encodeName(out), errName = QFile::encodeName(errors);
    // O_TRUNC lets callers reuse one file for run after run without old output staying behind a
    // shorter answer.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path, not a bare name.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        fail(QStringLiteral("cannot start %1").arg(program));
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    // Linux gives ru_maxrss in KiB: 51200 becomes 50.0 MiB.
    Run run{took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0, {}};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile said(errors);
        said.open(QIODevice::ReadOnly);
        const QString text = QString::fromLocal8Bit(said.readAll());
        if (ending == Ending::MustSucceed)
            fail(QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(' '), text));
        run.refused = WIFSIGNALED(status) ? QStringLiteral("ended by signal %1").arg(WTERMSIG(status))
                                          : text.trimmed().section(QLatin1Char('\n'), -1);
        // A program that failed silently still needs a non-empty refused, which is what marks the
        // run as refused.
        if (run.refused.isEmpty())
            run.refused = QStringLiteral("ended with status %1").arg(WEXITSTATUS(status));
    }
    return run;
}

}  // namespace salary::bench
