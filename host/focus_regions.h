#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;

namespace salary::host {

// A part of a page the focus can be moved to as a whole: its widgets in tab order,
// and, where the region knows better than the last widget it had, where to enter it.
struct FocusRegion {
    QList<QWidget*> members;
    std::function<QWidget*()> entry;  // may be empty, or give null
};

// F6 moves the focus to the next region, Shift+F6 to the one before; a region is
// entered where the focus last was in it, or at its first widget that takes it.
class FocusRegions : public QObject {
public:
    FocusRegions(QWidget* window, std::vector<FocusRegion> regions);

    bool handleKey(const QKeyEvent* key);  // true when the key was F6
    void move(bool forward);

private:
    int regionOf(const QWidget* w) const;
    QWidget* entryOf(int region) const;

    QWidget* window_;
    std::vector<FocusRegion> regions_;
    std::vector<QPointer<QWidget>> last_;
};

}  // namespace salary::host
