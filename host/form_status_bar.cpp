/*
 * Builds a form window's status line from five labels, which hold all of its state: the show
 * methods set a label's text or visibility, and the query methods read it back from there. Notices
 * that come and go stand on the left; the record and store texts are permanent widgets on the
 * right. A text too long for its label is shortened only while painting, so the query methods
 * still give it whole.
 */
#include "form_status_bar.h"

#include <QLabel>
#include <QPainter>

namespace salary::host {
namespace {

// A text of the status line that never widens the window: where the line is too
// narrow for it, it ends in "…" and its tooltip holds the whole of it. The short ones
// (the record's number, "Not stored") keep up to 24 characters whole while the others
// shrink.
class StatusText : public QLabel {
public:
    enum class Shrinks { First, Last };
    StatusText(const QString& text, Shrinks shrinks, QWidget* parent) : QLabel(text, parent), shrinks_(shrinks) {}
    // With an average character width of 7 pixels, a Last text 120 pixels wide keeps 126 and one
    // 400 wide keeps 168 (24 * 7), unless the "Record…" floor is wider. A First text may shrink to
    // that floor.
    QSize minimumSizeHint() const override {
        const int least = fontMetrics().horizontalAdvance(QStringLiteral("Record…"));
        const int kept = std::min(fontMetrics().horizontalAdvance(text()) + 6, 24 * fontMetrics().averageCharWidth());
        return {shrinks_ == Shrinks::Last ? std::max(least, kept) : least, QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        // Decided at each paint, because the width can change without the text changing.
        setToolTip(shown == text() ? QString() : text());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(room, int(alignment()), shown);
    }

private:
    Shrinks shrinks_;
};

}  // namespace

FormStatusBar::FormStatusBar(QWidget* parent)
    : QStatusBar(parent),
      unstored_(new StatusText(QStringLiteral("Not stored"), StatusText::Shrinks::Last, this)),
      changedElsewhere_(new StatusText(QStringLiteral("Changed by another user since it was shown"),
                                       StatusText::Shrinks::First, this)),
      record_(new StatusText({}, StatusText::Shrinks::Last, this)),
      store_(new StatusText({}, StatusText::Shrinks::First, this)),
      storeNote_(new StatusText({}, StatusText::Shrinks::First, this)) {
    setSizeGripEnabled(false);
    // Hidden explicitly, or they would appear together with the window.
    for (QLabel* l : {unstored_, changedElsewhere_}) {
        addWidget(l);
        l->hide();
    }
    addWidget(storeNote_);
    storeNote_->hide();
    addPermanentWidget(record_);
    addPermanentWidget(store_);
}

void FormStatusBar::showRecord(qint64 number, qint64 count) {
    // Tested in this order, 3 of 10 gives "Record 3 of 10", 11 of 10 gives "New record (10
    // stored)", and 1 of 0 counts as a new record too.
    record_->setText(number > 0 && number <= count ? QStringLiteral("Record %1 of %2").arg(number).arg(count)
                     : number > count              ? QStringLiteral("New record (%1 stored)").arg(count)
                                                   : QStringLiteral("No records: add an employee with INSERT in "
                                                                    "the maintenance form, or File > Import"));
}

void FormStatusBar::showStore(const QString& store, const QString& user, bool mayUpdate) {
    // One arg() call fills all three places in a single pass, so a "%2" within the store's name
    // stays as it is.
    store_->setText(QStringLiteral("%1 | %2 | %3").arg(store, user,
                                                       mayUpdate ? QStringLiteral("may change records")
                                                                 : QStringLiteral("read only")));
}

QString FormStatusBar::recordText() const { return record_->text(); }

QString FormStatusBar::storeText() const { return store_->text(); }

void FormStatusBar::showStoreNote(const QString& note) {
    storeNote_->setText(note);
    storeNote_->setVisible(!note.isEmpty());
}

QString FormStatusBar::storeNoteText() const { return storeNote_->isHidden() ? QString() : storeNote_->text(); }

void FormStatusBar::showUnstored(bool unstored) { unstored_->setVisible(unstored); }

// isHidden() asks for the label's own state; isVisible() would be false as long as the window
// itself is not shown.
bool FormStatusBar::showsUnstored() const { return !unstored_->isHidden(); }

void FormStatusBar::showChangedElsewhere(bool changed) { changedElsewhere_->setVisible(changed); }

bool FormStatusBar::showsChangedElsewhere() const { return !changedElsewhere_->isHidden(); }

}  // namespace salary::host
