#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kvz::test {

// Acts on the next modal window once it is shown (polling, since the window opens inside a
// nested event loop). Returns a flag that tells whether it was reached.
inline std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> act, int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, reached, clock, poll, timeoutMs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *reached = true;
            act(modal);
            return;
        }
        if (clock->elapsed() < timeoutMs)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
    return reached;
}

} // namespace kvz::test
