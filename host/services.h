#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace salary::model {
class Store;
}

namespace salary::host {

enum class MouseShape { Arrow, Wait };

// The user-facing services of the host: beep, message boxes, the mouse pointer and
// today's date. Each goes through a replaceable handler so that tests can watch and
// answer them.
class Services {
public:
    static Services& instance();

    void Beep();
    bool msgQuestion(const QString& title, const QString& question);  // true for Yes
    void MsgInfo(const QString& title, const QString& text);
    // A folder the user picks; empty when they pick none.
    QString chooseFolder(const QString& title);
    void SetMouseShape(MouseShape shape);
    MouseShape mouseShape() const { return shape_; }

    // The system date, unless fixed by --as-of / SALARY_AS_OF so results can be
    // checked as of a given day.
    QDate Today() const;
    void setAsOf(std::optional<QDate> day) { asOf_ = day; }

    using QuestionHandler = std::function<bool(const QString& title, const QString& question)>;
    using InfoHandler = std::function<void(const QString& title, const QString& text)>;
    void setBeepHandler(std::function<void()> h) { beep_ = std::move(h); }
    void setQuestionHandler(QuestionHandler h) { question_ = std::move(h); }
    void setInfoHandler(InfoHandler h) { info_ = std::move(h); }
    using FolderHandler = std::function<QString(const QString& title)>;
    void setFolderHandler(FolderHandler h) { folder_ = std::move(h); }
    void resetHandlers();

private:
    Services();
    std::function<void()> beep_;
    QuestionHandler question_;
    InfoHandler info_;
    FolderHandler folder_;
    MouseShape shape_ = MouseShape::Arrow;
    std::optional<QDate> asOf_;
};

inline Services& services() { return Services::instance(); }

// Whether file, which the user chose to write (a PDF, printing to a file), is one of
// the store's own files; if so the user is told, under title, to choose another.
bool refusedAsStoreFile(const model::Store& store, const QString& file, const QString& title);

}  // namespace salary::host
