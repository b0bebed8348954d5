#pragma once

#include <QStatusBar>

class QLabel;

namespace salary::host {

// The form window's status line: whether the record shown has changes not yet stored,
// and whether another user has stored it since; the record's number of how many there
// are, the store, the user and whether they may change records.
class FormStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit FormStatusBar(QWidget* parent = nullptr);

    void showUnstored(bool unstored);
    bool showsUnstored() const;
    void showChangedElsewhere(bool changed);
    bool showsChangedElsewhere() const;
    void showRecord(qint64 number, qint64 count);
    void showStore(const QString& store, const QString& user, bool mayUpdate);
    QString recordText() const;
    QString storeText() const;
    // What the program did to the store as it opened it (an upgrade), until the form closes.
    void showStoreNote(const QString& note);
    QString storeNoteText() const;

private:
    QLabel* unstored_;
    QLabel* changedElsewhere_;
    QLabel* record_;
    QLabel* store_;
    QLabel* storeNote_;
};

}  // namespace salary::host
