#include "bench_stores.h"

#include <QProcess>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace salary;

namespace {

// The seconds from spawning the program to its exit, its output thrown away.
double timedRun(const char* program, const char* argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0)
        bench::fail(QStringLiteral("cannot start %1").arg(program));
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench::fail(QStringLiteral("%1 %2 failed").arg(program, argument));
    return took.count();
}

// How many shared libraries the dynamic loader starts for the program.
int librariesLoaded(const char* program, const char* argument) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_DEBUG", "libs");
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(program), {QString::fromLocal8Bit(argument)});
    if (!p.waitForFinished())
        bench::fail(QStringLiteral("%1 did not finish").arg(program));
    return static_cast<int>(QString::fromLocal8Bit(p.readAllStandardError()).count(QStringLiteral("calling init:")));
}

}  // namespace

// salary --help beside a Qt Core program that prints a line, each started many times
// in turn so that both meet the same load on the machine. The salary program is the
// one built here, or the one named (an installed one, an older build).
int main(int argc, char** argv) {
    const char* salary = argc > 1 ? argv[1] : SALARY_EXECUTABLE;
    constexpr int kRuns = 300;
    std::vector<double> help, floor;
    for (int i = 0; i < kRuns; ++i) {
        help.push_back(timedRun(salary, "--help"));
        floor.push_back(timedRun(CORE_ONLY_PROGRAM, "--help"));
    }
    bench::printHeader();
    bench::printFigure(QStringLiteral("salary --help"), "-", kRuns, bench::median(help),
                       QStringLiteral("a Qt Core program printing a line"), bench::median(floor), 1.5);
    std::printf("median: salary --help %.2f ms, the Qt Core program %.2f ms\n", bench::median(help) * 1e3,
                bench::median(floor) * 1e3);
    std::printf("shared libraries loaded: salary --help %d, the Qt Core program %d\n",
                librariesLoaded(salary, "--help"), librariesLoaded(CORE_ONLY_PROGRAM, "--help"));
    return 0;
}
