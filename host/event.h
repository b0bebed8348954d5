#pragma once

#include <QString>

#include <functional>

namespace salary::host {

enum class Event { Open, Arrive, Depart, MouseDown, MouseRightUp, KeyPhysical, PushButton };

class Form;

// What a method learns of the event it handles, and how it steers the standard
// handling: DisableDefault() skips it, doDefault() runs it at once.
class EventInfo {
public:
    EventInfo(Event kind, QString target, bool preFilter, QString vchar = {})
        : kind_(kind), target_(std::move(target)), preFilter_(preFilter), vchar_(std::move(vchar)) {}

    Event kind() const { return kind_; }
    const QString& target() const { return target_; }  // object name, empty for the form
    bool isPreFilter() const { return preFilter_; }
    const QString& VChar() const { return vchar_; }    // "VK_PRIOR", "VK_F9", ... for keys

    void DisableDefault() { defaultDisabled_ = true; }
    void doDefault() {
        if (!defaultDone_ && runDefault_)
            runDefault_();
        defaultDone_ = true;
    }
    bool defaultDisabled() const { return defaultDisabled_; }
    bool defaultDone() const { return defaultDone_; }

    void setDefaultAction(std::function<void()> action) { runDefault_ = std::move(action); }
    void setPreFilter(bool preFilter) { preFilter_ = preFilter; }

private:
    Event kind_;
    QString target_;
    bool preFilter_;
    QString vchar_;
    bool defaultDisabled_ = false;
    bool defaultDone_ = false;
    std::function<void()> runDefault_;
};

using Method = std::function<void(EventInfo&)>;

}  // namespace salary::host
