#include "sandbox.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace salary::exchange {
namespace {

using Clock = std::chrono::steady_clock;
using Status = SandboxResult::Status;

// Exit codes of the child besides 0.
constexpr int kOutOfMemoryExit = 101;
constexpr int kJobFailedExit = 102;
constexpr int kNoLimitsExit = 103;
constexpr int kWriteFailedExit = 104;

// The address space the process holds now; the memory limit comes on top of it, as
// the child starts as a copy of everything the program has mapped.
rlim_t currentAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The hard limit lies above the soft one where the kernel kills at the hard limit
// but only signals at the soft one, so that running out of time reads as such.
bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    rlimit current{};
    if (getrlimit(resource, &current) != 0)
        return false;
    if (current.rlim_max != RLIM_INFINITY) {
        hard = std::min(hard, current.rlim_max);
        soft = std::min(soft, hard);
    }
    const rlimit wanted{soft, hard};
    return setrlimit(resource, &wanted) == 0;
}

bool applyLimits(const SandboxLimits& limits, rlim_t addressSpace) {
    return setLimit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1) &&
           setLimit(RLIMIT_AS, addressSpace, addressSpace) && setLimit(RLIMIT_FSIZE, 0, 0) &&
           setLimit(RLIMIT_CORE, 0, 0);
}

// The parent's handlers (a crash reporter, Qt's) must not run in the child, and the
// limits' signals must reach it.
void defaultSignals() {
    for (int sig = 1; sig < NSIG; ++sig)
        std::signal(sig, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// job sends its answer through its argument and says whether every piece went.
[[noreturn]] void runChild(int out, const std::function<bool(const SendPiece&)>& job, const SandboxLimits& limits,
                           rlim_t addressSpace, bool streaming) {
    defaultSignals();
    if (!applyLimits(limits, addressSpace))
        _exit(kNoLimitsExit);
    // A streaming child blocks on the pipe while the program takes its pieces: the
    // program's clock, not an alarm, times it.
    if (!streaming)
        alarm(static_cast<unsigned>(
            std::chrono::duration_cast<std::chrono::seconds>(limits.wallClock).count() + 1));
    bool sent = false;
    try {
        sent = job([out](std::string_view piece) { return writeAll(out, piece); });
    } catch (const std::bad_alloc&) {
        _exit(kOutOfMemoryExit);
    } catch (...) {
        _exit(kJobFailedExit);
    }
    _exit(sent ? 0 : kWriteFailedExit);
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads the child's output until it closes the pipe, the deadline passes or take
// refuses a piece. idle: the deadline moves on with every piece.
Status collect(int in, Clock::time_point deadline, std::chrono::milliseconds idle,
               const std::function<Status(std::string_view)>& take) {
    char buffer[65536];
    for (;;) {
        pollfd p{in, POLLIN, 0};
        const int ready = poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Status::TimedOut;
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Status::Finished;
        if (const Status s = take({buffer, static_cast<std::size_t>(n)}); s != Status::Finished)
            return s;
        if (idle.count() > 0)
            deadline = Clock::now() + idle;
    }
}

// Waits for the child until the deadline, then kills it. Returns its wait status.
int reap(pid_t pid, Clock::time_point deadline, bool killNow) {
    int status = 0;
    while (!killNow && Clock::now() < deadline) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

SandboxResult judge(int waitStatus, SandboxResult result) {
    if (WIFEXITED(waitStatus)) {
        switch (WEXITSTATUS(waitStatus)) {
        case 0: return result;
        case kOutOfMemoryExit: result.status = Status::OutOfMemory; break;
        case kNoLimitsExit:
            result.status = Status::NotStarted;
            result.detail = "its limits could not be set";
            break;
        default:
            result.status = Status::Failed;
            result.detail = "it ended with exit code " + std::to_string(WEXITSTATUS(waitStatus));
        }
    } else if (WIFSIGNALED(waitStatus)) {
        const int sig = WTERMSIG(waitStatus);
        if (sig == SIGXCPU || sig == SIGALRM) {
            result.status = Status::TimedOut;
        } else {
            result.status = Status::Failed;
            result.detail = std::string("it was ended by signal ") + std::to_string(sig) + " (" +
                            strsignal(sig) + ")";
        }
    }
    result.output.clear();
    return result;
}

SandboxResult run(const std::function<bool(const SendPiece&)>& job, const std::function<Status(std::string_view)>& take,
                  const SandboxLimits& limits, bool streaming) {
    SandboxResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.detail = std::strerror(errno);
        return result;
    }
    const rlim_t addressSpace = currentAddressSpace() + static_cast<rlim_t>(limits.extraMemory);
    const pid_t pid = fork();
    if (pid < 0) {
        result.detail = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        runChild(fds[1], job, limits, addressSpace, streaming);
    }
    close(fds[1]);
    result.status = collect(fds[0], Clock::now() + limits.wallClock,
                            streaming ? limits.wallClock : std::chrono::milliseconds(0), take);
    close(fds[0]);
    const int waitStatus = reap(pid, Clock::now() + limits.wallClock, result.status != Status::Finished);
    if (result.status != Status::Finished) {
        result.output.clear();
        return result;
    }
    return judge(waitStatus, std::move(result));
}

}  // namespace

SandboxResult runSandboxed(const std::function<std::string()>& job, const SandboxLimits& limits) {
    std::string output;
    SandboxResult result = run([&job](const SendPiece& send) { return send(job()); },
                               [&](std::string_view piece) {
                                   output.append(piece);
                                   return output.size() > limits.outputBytes ? Status::OutputTooLarge
                                                                             : Status::Finished;
                               },
                               limits, false);
    if (result.finished())
        result.output = std::move(output);
    return result;
}

SandboxResult runSandboxedStreaming(const std::function<void(const SendPiece& send)>& job,
                                    const std::function<bool(std::string_view piece)>& take,
                                    const SandboxLimits& limits) {
    return run(
        [&job](const SendPiece& send) {
            bool sent = true;
            job([&](std::string_view piece) { return sent = sent && send(piece); });
            return sent;
        },
        [&take](std::string_view piece) { return take(piece) ? Status::Finished : Status::Stopped; }, limits, true);
}

}  // namespace salary::exchange
