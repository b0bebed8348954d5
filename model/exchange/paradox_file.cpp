#include "paradox_file.h"

#include "paradox_layout.h"
#include "paradox_reader.h"
#include "table_wire.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salary::exchange::paradox {
namespace {

namespace L = layout;

// The child's answer starts with one of these.
constexpr char kTableAnswer = 'T';
constexpr char kErrorAnswer = 'E';

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void failWithErrno(const char* what) {
    throw ReadError(std::string(what) + ": " + std::strerror(errno));
}

std::string describe(const SandboxResult& r, const SandboxLimits& limits) {
    using S = SandboxResult::Status;
    switch (r.status) {
    case S::Finished: break;
    case S::TimedOut:
        return "reading the file took longer than " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.wallClock).count()) +
               " seconds; the file may be damaged";
    case S::OutOfMemory:
        return "reading the file needed more memory than is allowed; the file may be damaged";
    case S::OutputTooLarge: return "the file holds more than this program reads";
    case S::Failed: return "the reader stopped unexpectedly (" + r.detail + "); the file may be damaged";
    case S::NotStarted: return "the reader process could not be started (" + r.detail + ")";
    }
    return {};
}

}  // namespace

Table loadTableFile(const std::string& path) {
    // Non-blocking, so that a FIFO or a device cannot hold the open.
    const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        failWithErrno("the file cannot be opened");
    struct stat st {};
    if (fstat(fd.get(), &st) != 0)
        failWithErrno("the file cannot be read");
    if (!S_ISREG(st.st_mode))
        throw ReadError("this is not a regular file");
    // As much as the header describes, however long the file: bytes past its blocks
    // are none of the table's.
    unsigned char header[L::kCommonHeaderEnd] = {};
    const ssize_t headerRead = pread(fd.get(), header, sizeof header, 0);
    if (headerRead < 0)
        failWithErrno("the file cannot be read");
    const std::size_t described = describedFileSize({header, static_cast<std::size_t>(headerRead)});
    const auto size = static_cast<std::size_t>(st.st_size);
    const std::size_t wanted = described == 0 ? size : std::min(size, described);
    if (wanted > kMaxFileSize)
        throw ReadError("the table takes " + std::to_string(wanted) + " bytes, more than the " +
                        std::to_string(kMaxFileSize) + " this program can hold in memory");
    std::vector<unsigned char> bytes(wanted);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failWithErrno("the file cannot be read");
        if (n == 0)
            throw ReadError("the file became shorter while it was read");
        done += static_cast<std::size_t>(n);
    }
    return readTable(bytes);
}

FileReadResult readTableFile(const std::string& path, const SandboxLimits& limits) {
    const SandboxResult run = runSandboxed(
        [&path] {
            try {
                return kTableAnswer + serialize(loadTableFile(path));
            } catch (const ReadError& e) {
                return kErrorAnswer + std::string(e.what());
            }
        },
        limits);
    if (!run.finished())
        return {std::nullopt, describe(run, limits)};
    if (run.output.starts_with(kErrorAnswer))
        return {std::nullopt, run.output.substr(1, 500)};
    if (!run.output.starts_with(kTableAnswer))
        return {std::nullopt, "the reader gave no answer"};
    try {
        return {deserialize(std::string_view(run.output).substr(1)), {}};
    } catch (const ReadError& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace salary::exchange::paradox
