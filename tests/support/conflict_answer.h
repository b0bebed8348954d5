#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace salary::testing {

// When the conflict dialog comes up, shows it to seen and clicks the button captioned
// choice, as the user would.
inline void answerConflict(QObject* owner, const QString& choice, const std::function<void(QDialog&)>& seen) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, choice, seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "conflict")
            return;
        timer->deleteLater();
        seen(*dialog);
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == choice)
                QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start(10);
}

}  // namespace salary::testing
