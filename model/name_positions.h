#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace salary::model {

// Every kBlock-th employee name in NAME order, so that a position is reached by
// reading at most one block of the NAME index, whatever the number of employees. It
// is built in the background, on a connection of its own, and is used only while the
// name order's version, which the store's triggers raise, is the one it was built at.
class NamePositions {
public:
    static constexpr qint64 kBlock = 1000;

    struct Marks {
        qint64 version = 0;
        std::vector<QString> names;  // names[i]: the name at position i * kBlock
    };

    // connection: the store's, whose settings the build's own connection takes.
    explicit NamePositions(QString connection);
    ~NamePositions();  // stops a build under way
    NamePositions(const NamePositions&) = delete;
    NamePositions& operator=(const NamePositions&) = delete;

    // The marks of that version of the name order; null when there are none yet, and
    // then their build is started unless one runs.
    std::shared_ptr<const Marks> of(qint64 version);
    // The same, waiting up to `wait` for a build.
    std::shared_ptr<const Marks> of(qint64 version, std::chrono::milliseconds wait);

private:
    void build(const std::stop_token& stop);

    QString connection_;
    std::mutex mutex_;
    std::condition_variable built_;
    std::shared_ptr<const Marks> marks_;
    bool building_ = false;
    std::optional<qint64> tried_;  // the version the last build started at
    std::jthread worker_;
};

// The version of the name order the store's triggers keep; nothing when the store
// cannot tell.
std::optional<qint64> nameOrderVersion(const QString& connection);

// The position of name among the marks: the last block whose first name is not after
// it, or nothing when name comes before every mark. Names compare as the stores
// compare them: by the bytes of their UTF-8 text.
std::optional<std::size_t> blockOf(const NamePositions::Marks& marks, const QString& name);

}  // namespace salary::model
