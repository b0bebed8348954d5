#pragma once

#include <QList>

class QWidget;

namespace salary::host {

class Form;

// Tab stops that follow each other in a closed ring: Tab moves from each to the next
// and from the last back to the first, Shift+Tab the other way round. The focus chain
// holds the links between neighbours; the link that closes the ring, which no chain
// can hold, is kept by a filter on its two ends.
void makeTabRing(Form& form, const QList<QWidget*>& ring);

}  // namespace salary::host
