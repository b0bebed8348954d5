/*
 * Reads a table file in a sandboxed child process and hands its layout and rows to callbacks in
 * the calling one. In the child, sendTable runs readTable over a FileBytes and sends what it finds
 * as pieces. In the program, PieceReader joins the arriving bytes into pieces again, checks their
 * form and order and calls the callbacks. streamTableFile connects the two and turns each kind of
 * failure into a text; readTableFile gathers the stream into one Table.
 */
#include "paradox_file.h"

#include "paradox_layout.h"
#include "paradox_reader.h"
#include "table_wire.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salary::exchange::paradox {
namespace {

namespace L = layout;

// The child's answer is a series of pieces, each a kind byte, a 32-bit length and
// that many bytes: the layout (a table without rows), rows (a table), then the end
// (the number of rows sent) or an error (its text).
constexpr char kLayoutPiece = 'L';
// There may be many of these, or none when the table is empty.
constexpr char kRowsPiece = 'R';
constexpr char kEndPiece = 'D';
constexpr char kErrorPiece = 'E';
// One kind byte and four length bytes.
constexpr std::size_t kPieceHead = 5;
// A threshold rather than a cap: a block's rows are added whole before the test, so blocks of 100
// rows give pieces of 4100.
constexpr std::size_t kRowsPerPiece = 4096;
// Far above what kRowsPerPiece rows of 255 fields can take; a longer piece is no
// answer of the reader's.
constexpr std::size_t kLongestPiece = std::size_t{256} << 20;
// Applied by the sender and again by the receiver, which does not rely on the child having done
// so.
constexpr std::size_t kLongestErrorText = 500;
// CPU time the child may take beyond the base limit, per byte of file it reads.
constexpr std::size_t kFileBytesPerCpuSecond = std::size_t{16} << 20;

// Owns a file descriptor and closes it at the end of its scope. Copying is ruled out because two
// owners would close the same number twice.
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

// The reason comes from errno, so this has to follow the failed call directly, before another call
// can change it.
[[noreturn]] void failWithErrno(const char* what) {
    throw ReadError(std::string(what) + ": " + std::strerror(errno));
}

// The text for a run that did not finish; a finished one gives an empty string. Only the time
// limit is quoted, in whole seconds.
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
    case S::Stopped: return "the reading was stopped";
    }
    return {};
}

// A file read through pread, a window at a time.
class FileBytes : public TableBytes {
public:
    // The descriptor is borrowed and must stay open as long as this object reads. The size is what
    // openTable found to be the table's, which can be less than the file's length.
    FileBytes(int fd, std::size_t size) : fd_(fd), size_(size) {}
    std::size_t size() const override { return size_; }
    // The range must lie within size(). The span returned points into the window, so the next read
    // may invalidate it.
    std::span<const unsigned char> read(std::size_t offset, std::size_t length) override {
        // With the first 1048576 bytes in the window, a read of 4096 bytes at 1048000 ends past
        // them, so the window is filled again from 1048000 on.
        if (offset < start_ || offset + length > start_ + window_.size()) {
            // Reads ahead a full window where it can, but takes more when a longer range is asked
            // for and stops at the table's end.
            window_.resize(std::min(size_ - offset, std::max(length, kWindow)));
            std::size_t done = 0;
            while (done < window_.size()) {
                // One pread may give fewer bytes than asked for or be interrupted by a signal, so
                // the loop goes on until the window is full. Zero bytes mean the end of the file,
                // which the size taken at opening had placed further on.
                const ssize_t n = pread(fd_, window_.data() + done, window_.size() - done,
                                        static_cast<off_t>(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    failWithErrno("the file cannot be read");
                if (n == 0)
                    throw ReadError("the file became shorter while it was read");
                done += static_cast<std::size_t>(n);
            }
            start_ = offset;
        }
        return std::span<const unsigned char>(window_).subspan(offset - start_, length);
    }

private:
    static constexpr std::size_t kWindow = std::size_t{1} << 20;
    int fd_;
    std::size_t size_;
    std::size_t start_ = 0;
    std::vector<unsigned char> window_;
};

// The length goes low byte first, as PieceReader::take reads it: a payload of 300 bytes is
// preceded by the kind and 2C 01 00 00.
std::string piece(char kind, std::string_view payload) {
    std::string out(1, kind);
    const auto length = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(length >> (8 * i) & 0xFF);
    out += payload;
    return out;
}

// Opens the file and tells how much of it is the table's: as much as the header
// describes, however long the file; bytes past its blocks are none of the table's.
std::size_t openTable(const std::string& path, int* fd) {
    // Non-blocking, so that a FIFO or a device cannot hold the open.
    *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (*fd < 0)
        failWithErrno("the file cannot be opened");
    // Asking about the open descriptor, not the path, describes the very file that will be read,
    // even if the path is replaced meanwhile.
    struct stat st {};
    if (fstat(*fd, &st) != 0)
        failWithErrno("the file cannot be read");
    if (!S_ISREG(st.st_mode))
        throw ReadError("this is not a regular file");
    unsigned char header[L::kCommonHeaderEnd] = {};
    // A file shorter than the common header gives fewer bytes here. Its described size is then 0,
    // and the real size goes on to readTable, which reports the file as too short.
    const ssize_t headerRead = pread(*fd, header, sizeof header, 0);
    if (headerRead < 0)
        failWithErrno("the file cannot be read");
    const std::size_t described = describedFileSize({header, static_cast<std::size_t>(headerRead)});
    const auto size = static_cast<std::size_t>(st.st_size);
    // A 2048-byte header with three blocks of 2 KB describes 8192 bytes: of a file of 10000 bytes
    // 8192 count, while one of 6000 keeps its 6000 and fails later at the block that is cut off.
    return described == 0 ? size : std::min(size, described);
}

// In the child: the table's pieces, sent as they are read.
void sendTable(const std::string& path, const SendPiece& send) {
    try {
        int fd = -1;
        const std::size_t size = openTable(path, &fd);
        const Descriptor file(fd);
        FileBytes bytes(file.get(), size);
        // Keeps the code page and fields for the whole run, while its rows are emptied after each
        // piece. Every rows piece is thus a complete table that the program can compare with the
        // layout.
        Table pending;
        std::uint64_t sent = 0;
        const auto sendRows = [&] {
            if (pending.rows.empty())
                return;
            send(piece(kRowsPiece, serialize(pending)));
            sent += pending.rows.size();
            pending.rows.clear();
        };
        readTable(
            bytes,
            [&](const TableLayout& layout) {
                pending.codePage = layout.codePage;
                pending.fields = layout.fields;
                send(piece(kLayoutPiece, serialize(pending)));
            },
            [&](std::vector<Row>& rows) {
                for (Row& row : rows)
                    pending.rows.push_back(std::move(row));
                if (pending.rows.size() >= kRowsPerPiece)
                    sendRows();
            });
        // The rows still below the threshold have to go before the end piece, whose count includes
        // them.
        sendRows();
        std::string count;
        for (int i = 0; i < 8; ++i)
            count += static_cast<char>(sent >> (8 * i) & 0xFF);
        send(piece(kEndPiece, count));
    } catch (const ReadError& e) {
        // Pieces sent earlier are not taken back: the program may already have handed on rows when
        // this one arrives.
        send(piece(kErrorPiece, std::string_view(e.what()).substr(0, kLongestErrorText)));
    }
}

// In the program: the child's pieces, checked as they arrive.
class PieceReader {
public:
    // The callbacks and the text are kept by reference, so they must outlive the reader.
    PieceReader(const std::function<void(const TableLayout&)>& takeLayout,
                const std::function<bool(const std::vector<Row>&)>& takeRows, const std::string& stopped)
        : takeLayout_(takeLayout), takeRows_(takeRows), stopped_(stopped) {}

    // false: the answer is refused or taking stopped; error() says why.
    bool take(std::string_view bytes) {
        // Bytes arrive cut at arbitrary places, so a call may bring part of a piece or several; an
        // unfinished tail waits in buffer_ for the next call.
        buffer_.append(bytes);
        std::size_t at = 0;
        while (buffer_.size() - at >= kPieceHead) {
            std::uint32_t length = 0;
            for (std::size_t i = 0; i < 4; ++i)
                length |= std::uint32_t{static_cast<unsigned char>(buffer_[at + 1 + i])} << (8 * i);
            // Tested as soon as the head is there, so a false length cannot make the buffer grow
            // while its payload is awaited.
            if (length > kLongestPiece)
                return refuse("the reader's result holds a piece longer than any it sends");
            if (buffer_.size() - at - kPieceHead < length)
                break;
            if (!takePiece(buffer_[at], std::string_view(buffer_).substr(at + kPieceHead, length)))
                return false;
            at += kPieceHead + length;
        }
        // The payload views handed to takePiece point into buffer_, so the used bytes are removed
        // only after the loop.
        buffer_.erase(0, at);
        return true;
    }
    // After the child ended: whether its answer was whole.
    bool whole() {
        // An earlier error keeps its own text. Otherwise a child that ended without an end piece,
        // or left part of a piece behind, has not given a full answer.
        if (error_.empty() && (!ended_ || !buffer_.empty()))
            error_ = "the reader gave no answer";
        return error_.empty();
    }
    const std::string& error() const { return error_; }

private:
    bool refuse(std::string why) {
        error_ = std::move(why);
        return false;
    }
    bool takePiece(char kind, std::string_view payload) {
        if (ended_)
            return refuse("the reader's result has bytes after its last value");
        try {
            switch (kind) {
            case kLayoutPiece: {
                if (layout_)
                    return refuse("the reader's result holds two layouts");
                Table t = deserialize(payload);
                if (!t.rows.empty())
                    return refuse("the reader's result holds rows before its layout");
                // The piece carries no record count, so the last value is 0 here.
                layout_ = TableLayout{t.codePage, std::move(t.fields), 0};
                takeLayout_(*layout_);
                return true;
            }
            case kRowsPiece: {
                Table t = deserialize(payload);
                // This also refuses rows that come before any layout.
                if (!layout_ || t.fields != layout_->fields || t.codePage != layout_->codePage)
                    return refuse("the reader's result holds rows of another layout");
                rows_ += t.rows.size();
                if (!takeRows_(t.rows))
                    return refuse(stopped_);
                return true;
            }
            case kEndPiece: {
                std::uint64_t count = 0;
                // Stopping at eight bytes keeps the shift below 64 bits; a payload of another
                // length is refused just below.
                for (std::size_t i = 0; i < payload.size() && i < 8; ++i)
                    count |= std::uint64_t{static_cast<unsigned char>(payload[i])} << (8 * i);
                // Comparing the counts finds rows that were lost on the way.
                if (!layout_ || payload.size() != 8 || count != rows_)
                    return refuse("the reader's result does not hold the rows it counts");
                ended_ = true;
                return true;
            }
            case kErrorPiece: return refuse(std::string(payload.substr(0, kLongestErrorText)));
            default: return refuse("the reader gave no answer");
            }
        } catch (const ReadError& e) {
            // A ReadError from deserialize or from a callback becomes a refusal instead of leaving
            // take.
            return refuse(e.what());
        }
    }

    const std::function<void(const TableLayout&)>& takeLayout_;
    const std::function<bool(const std::vector<Row>&)>& takeRows_;
    const std::string& stopped_;
    std::string buffer_;
    std::optional<TableLayout> layout_;
    std::uint64_t rows_ = 0;
    bool ended_ = false;
    std::string error_;
};

}  // namespace

// Rows already given to takeRows are not withdrawn when a later piece fails, so on a non-empty
// result the caller must discard what it took.
std::string streamTableFile(const std::string& path, const std::function<void(const TableLayout&)>& takeLayout,
                            const std::function<bool(const std::vector<Row>& rows)>& takeRows,
                            const std::string& stopped, const SandboxLimits& given) {
    // The child's time follows the file's size: a table of a large office takes
    // longer to read than the base limit allows, and no file is larger than it looks.
    SandboxLimits limits = given;
    // A failure here is passed over, since the child meets it on opening the file and reports it.
    // A file of 160 MiB adds 10 seconds; one below 16 MiB adds none.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        limits.cpuSeconds += static_cast<unsigned>(static_cast<std::size_t>(st.st_size) / kFileBytesPerCpuSecond);
    PieceReader reader(takeLayout, takeRows, stopped);
    const SandboxResult run = runSandboxedStreaming([&path](const SendPiece& send) { sendTable(path, send); },
                                                    [&reader](std::string_view bytes) { return reader.take(bytes); },
                                                    limits);
    // This status comes first because the reader itself ended the run and holds the precise
    // reason, which describe would replace with a general one.
    if (run.status == SandboxResult::Status::Stopped)
        return reader.error();
    if (!run.finished())
        return describe(run, limits);
    // A child can end normally and still have sent an incomplete answer or an error piece.
    return reader.whole() ? std::string() : reader.error();
}

FileReadResult readTableFile(const std::string& path, const SandboxLimits& limits) {
    Table table;
    const std::string stopped = "the table holds more records than this program reads";
    const std::string error = streamTableFile(
        path,
        [&](const TableLayout& layout) {
            table.codePage = layout.codePage;
            table.fields = layout.fields;
        },
        [&](const std::vector<Row>& rows) {
            // Dividing the limit avoids a product that could overflow, and testing before the
            // insert keeps the table within it.
            if (table.rows.size() + rows.size() > kMaxCells / table.fields.size())
                return false;
            table.rows.insert(table.rows.end(), rows.begin(), rows.end());
            return true;
        },
        stopped, limits);
    // The rows gathered so far are dropped, so a partial table is not returned.
    if (!error.empty())
        return {std::nullopt, error};
    return {std::move(table), {}};
}

}  // namespace salary::exchange::paradox
