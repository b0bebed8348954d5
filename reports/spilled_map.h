#pragma once

#include "spill_file.h"

#include <QDataStream>
#include <QIODevice>

#include <functional>
#include <map>
#include <queue>
#include <vector>

namespace salary::reports {

// A sorted map with more entries than a report should hold in memory: entries gather
// in memory and, once there are `held` of them, are written out as a sorted run;
// reading merges the runs with what is still held, combining the values of a key met
// in more than one. Reading may be repeated. Key is ordered by <; Key and Value are
// written and read with QDataStream's << and >>.
template <class Key, class Value>
class SpilledMap {
public:
    using Combine = std::function<void(Value& into, const Value& more)>;
    using Visit = std::function<bool(const Key&, const Value&)>;

    SpilledMap(std::size_t held, Combine combine) : held_(held), combine_(std::move(combine)) {}

    // Adds value under key, combined with what the key holds already. False with
    // *error set when the working file cannot be written.
    bool add(const Key& key, const Value& value, QString* error) {
        auto [at, fresh] = map_.try_emplace(key, value);
        if (!fresh)
            combine_(at->second, value);
        return map_.size() < held_ || spill(error);
    }

    // Gives every key in order with its combined value. False when visit stops it
    // (*error empty) or the working file cannot be read back (*error set).
    bool forEach(const Visit& visit, QString* error) const {
        error->clear();
        const int runs = spill_.runs();
        struct Head {
            Key key;
            Value value;
        };
        // Runs 0..runs-1 from the file, then what is held.
        std::vector<Head> heads(static_cast<std::size_t>(runs) + 1);
        std::vector<SpillFile::Reader> readers;
        for (int run = 0; run < runs; ++run)
            readers.push_back(spill_.reader(run));
        auto held = map_.begin();
        QByteArray record;
        // Moves a source on to its next entry; false when it has none left or the read failed.
        const auto advance = [&](int source) {
            Head& head = heads[static_cast<std::size_t>(source)];
            if (source == runs) {
                if (held == map_.end())
                    return false;
                head = {held->first, held->second};
                ++held;
                return true;
            }
            if (!readers[static_cast<std::size_t>(source)].next(&record, error))
                return false;
            QDataStream in(record);
            in >> head.key >> head.value;
            if (in.status() != QDataStream::Ok) {
                *error = QStringLiteral("The report's working file is damaged.");
                return false;
            }
            return true;
        };
        const auto later = [&heads](int a, int b) {
            return heads[static_cast<std::size_t>(b)].key < heads[static_cast<std::size_t>(a)].key;
        };
        std::priority_queue<int, std::vector<int>, decltype(later)> next(later);
        const auto step = [&](int source) {
            if (advance(source))
                next.push(source);
            return error->isEmpty();
        };
        for (int source = 0; source <= runs; ++source)
            if (!step(source))
                return false;
        while (!next.empty()) {
            const int source = next.top();
            next.pop();
            Head& head = heads[static_cast<std::size_t>(source)];
            const Key key = std::move(head.key);
            Value value = std::move(head.value);
            if (!step(source))
                return false;
            while (!next.empty() && !(key < heads[static_cast<std::size_t>(next.top())].key)) {
                const int same = next.top();
                next.pop();
                combine_(value, heads[static_cast<std::size_t>(same)].value);
                if (!step(same))
                    return false;
            }
            if (!visit(key, value))
                return false;
        }
        return true;
    }

private:
    bool spill(QString* error) {
        QByteArray record;
        for (const auto& [key, value] : map_) {
            record.clear();
            QDataStream out(&record, QIODevice::WriteOnly);
            out << key << value;
            if (!spill_.append(record, error))
                return false;
        }
        map_.clear();
        return spill_.endRun(error);
    }

    std::size_t held_;
    Combine combine_;
    std::map<Key, Value> map_;
    SpillFile spill_;
};

}  // namespace salary::reports
