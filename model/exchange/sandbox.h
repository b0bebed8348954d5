#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace salary::exchange {

struct SandboxLimits {
    std::chrono::milliseconds wallClock{15'000};
    unsigned cpuSeconds = 10;
    std::size_t extraMemory = std::size_t{1} << 30;  // address space beyond what the process holds
    std::size_t outputBytes = std::size_t{256} << 20;
};

struct SandboxResult {
    enum class Status { Finished, TimedOut, OutOfMemory, OutputTooLarge, Failed, NotStarted, Stopped };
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

// The same for a job that sends its answer a piece at a time, each handed to take as
// it arrives; nothing is gathered. The wall clock counts from the child's last piece,
// so that a long answer taken slowly is not cut off, while a child that stops sending
// is; outputBytes does not apply (take bounds what it keeps). take returning false
// ends the child (Stopped). send returns false once the pipe is gone.
using SendPiece = std::function<bool(std::string_view piece)>;
SandboxResult runSandboxedStreaming(const std::function<void(const SendPiece& send)>& job,
                                    const std::function<bool(std::string_view piece)>& take,
                                    const SandboxLimits& limits = {});

}  // namespace salary::exchange
