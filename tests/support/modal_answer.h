#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kvz::test {

// Answers the modal windows that the code under test shows, from inside their own event loops:
// act gets each window as it stands shown, up to times times (once more for a window that
// stays open after an act, as one that refuses its input). The test fails when fewer windows
// were shown. Nothing of it outlives the object, so no act can reach a later test.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> act, int times = 1)
        : act_(std::move(act)), times_(times)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
        timer_.start();
    }
    ~ModalAnswer()
    {
        timer_.stop();
        EXPECT_EQ(shown_, times_) << "the dialog was shown " << shown_ << " of " << times_
                                  << " times";
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    [[nodiscard]] int Shown() const { return shown_; }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (acting_ || !modal || !modal->isVisible())
            return;
        // An act that opens a window of its own is not answered by itself.
        acting_ = true;
        ++shown_;
        if (shown_ >= times_)
            timer_.stop();
        act_(modal);
        acting_ = false;
    }

    std::function<void(QWidget*)> act_;
    int times_;
    int shown_ = 0;
    bool acting_ = false;
    QTimer timer_;
};

} // namespace kvz::test
