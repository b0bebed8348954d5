#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace salary::exchange {

struct SandboxLimits {
    std::chrono::milliseconds wallClock{15'000};
    unsigned cpuSeconds = 10;
    std::size_t extraMemory = std::size_t{1} << 30;  // address space beyond what the process holds
    std::size_t outputBytes = std::size_t{256} << 20;
};

struct SandboxResult {
    enum class Status { Finished, TimedOut, OutOfMemory, OutputTooLarge, Failed, NotStarted };
    Status status = Status::NotStarted;
    std::string output;  // the job's return value, when Finished
    std::string detail;  // what ended the job, when not Finished
    bool finished() const { return status == Status::Finished; }
};

// Runs the job in a forked child process under the limits and returns what the job
// returned. Whatever the job does to its copy of the memory stays in the child: it
// never returns into the caller's code, writes no file and dumps no core, and is
// killed when it outlives the wall clock. The job must not use threads or Qt.
SandboxResult runSandboxed(const std::function<std::string()>& job, const SandboxLimits& limits = {});

}  // namespace salary::exchange
