#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace salary::exchange {

// Items made on a thread of their own (a file's rows read and checked, a batch at a
// time) and taken in their order on the caller's thread (the batch staged), the two at
// once. A few items wait between them at most, so that memory does not grow with
// their number; each taken item goes back to the maker's thread to be destroyed
// there, so that what that thread allocates it also frees.
template <typename Item>
class ReadAhead {
public:
    // make runs on the other thread; it hands each item to give, which says false
    // once the taker has stopped, and returns whether it succeeded.
    using Give = std::function<bool(Item&&)>;
    // At most mostWaiting items wait between the threads.
    ReadAhead(std::size_t mostWaiting, std::function<bool(const Give& give)> make)
        : mostWaiting_(mostWaiting), make_(std::move(make)) {
        try {
            maker_ = std::thread([this] {
                const bool made = make_([this](Item&& item) { return give(std::move(item)); });
                std::lock_guard lock(mutex_);
                made_ = made;
                finished_ = true;
                changed_.notify_all();
            });
        } catch (const std::system_error&) {
            // No thread to be had: takeEach makes the items itself, one after the other.
        }
    }
    ~ReadAhead() {
        if (!maker_.joinable())
            return;
        stop();
        maker_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Each item in order until take says false; then whether make succeeded (false
    // too when take stopped it).
    bool takeEach(const std::function<bool(Item&)>& take) {
        if (!maker_.joinable())
            return make_([&take](Item&& item) {
                Item made = std::move(item);
                return take(made);
            });
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || finished_; });
            if (waiting_.empty())
                return made_;
            Item item = std::move(waiting_.front());
            waiting_.pop_front();
            changed_.notify_all();
            lock.unlock();
            const bool taken = take(item);
            lock.lock();
            spent_.push_back(std::move(item));
            if (!taken) {
                lock.unlock();
                stop();
                return false;
            }
        }
    }

private:
    bool give(Item&& item) {
        std::deque<Item> spent;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < mostWaiting_ || stopped_; });
        spent.swap(spent_);
        if (stopped_)
            return false;
        waiting_.push_back(std::move(item));
        changed_.notify_all();
        lock.unlock();
        return true;  // the spent items go here, on this thread
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

    const std::size_t mostWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> waiting_;
    std::deque<Item> spent_;  // taken, to be destroyed by the maker
    bool finished_ = false;
    bool stopped_ = false;
    bool made_ = false;
    std::function<bool(const Give& give)> make_;
    std::thread maker_;
};

}  // namespace salary::exchange
