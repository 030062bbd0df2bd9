/*
 * Checks what the message functions ask for and what they return when a box is answered or closed.
 * BoxRecorder catches requests before a box appears, so captions, kinds and button sets are
 * compared as data, while OnBox lets a real QMessageBox open and acts on it from inside the modal
 * call. An OnBox answer has to exist before the question is asked, because asking blocks until the
 * box closes.
 */
#include "common/messages.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace common;

namespace {

class BoxRecorder {
public:
    BoxRecorder()
    {
        SetMessageInterceptor([this](const MessageRequest& r) {
            requests.push_back(r);
            return mrOk;
        });
    }
    // The interceptor holds a pointer to this object, so it has to be removed before the object
    // goes; a later message would otherwise write into a dead vector.
    ~BoxRecorder() { SetMessageInterceptor({}); }
    std::vector<MessageRequest> requests;
};

// Runs act on the box once it is shown; the test fails when it never is.
std::unique_ptr<kvz::test::ModalAnswer> OnBox(std::function<void(QMessageBox*)> act)
{
    // Captures act by value, since it runs long after OnBox has returned.
    return std::make_unique<kvz::test::ModalAnswer>([act](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text)
{
    // Compares the full label, including the ampersand that marks the shortcut letter, so "&Да" is
    // found and "Да" is not.
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

TEST(Messages, CaptionsOfTheBoxes)
{
    BoxRecorder r;
    ShowError(QString(), QStringLiteral("e"));
    ShowError(QStringLiteral("Запуск"), QStringLiteral("e"));
    ShowWarning(QStringLiteral("w"));
    ShowInfo(QStringLiteral("i"));
    ASSERT_EQ(r.requests.size(), 4u);
    EXPECT_EQ(r.requests[0].caption, QString::fromUtf8("Ошибка"));
    EXPECT_EQ(r.requests[0].kind, MessageKind::Error);
    EXPECT_EQ(r.requests[1].caption, QString::fromUtf8("Запуск"));
    EXPECT_EQ(r.requests[2].caption, QString::fromUtf8("Внимание"));
    EXPECT_EQ(r.requests[2].kind, MessageKind::Warning);
    EXPECT_EQ(r.requests[3].caption, QString::fromUtf8("Информация"));
    EXPECT_EQ(r.requests[3].kind, MessageKind::Information);
}

TEST(Messages, AnEmptyErrorShowsNothingButEmptyWarningsShow)
{
    BoxRecorder r;
    ShowError(QStringLiteral("c"), QString());
    ShowErrorOwned(QStringLiteral("c"), QString());
    EXPECT_TRUE(r.requests.empty());
    ShowWarning(QString());
    ShowInfo(QString());
    EXPECT_EQ(r.requests.size(), 2u);
}

TEST(Messages, BoxTextShowsCarriageReturnsAsLineBreaks)
{
    // The pair \r\n has to become a single break. Turning each \r into \n without regard to pairs
    // would give an empty line between b and c.
    EXPECT_EQ(BoxText(QStringLiteral("a\rb\r\nc")), QStringLiteral("a\nb\nc"));
}

TEST(Messages, ConfirmationClosedByItsCloseButtonIsCancel)
{
    for (const MsgButtons buttons : {mbYes | mbCancel, mbYes | mbNo, mbOK | mbCancel}) {
        const auto answer = OnBox([](QMessageBox* box) { box->close(); });
        // Closing gives mrCancel even for Yes and No, where no Cancel button is offered.
        // AskQuestion differs: there closing counts as mrNo.
        EXPECT_EQ(AskConfirm(QStringLiteral("?"), buttons), mrCancel) << buttons;
    }
}

TEST(Messages, ConfirmationHasExactlyTheRequestedButtons)
{
    auto answer = OnBox([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Подтверждение"));
        EXPECT_EQ(box->buttons().size(), 3);
        EXPECT_NE(ButtonWithText(box, QString::fromUtf8("&Да")), nullptr);
        EXPECT_NE(ButtonWithText(box, QString::fromUtf8("Отмена")), nullptr);
        QAbstractButton* all = ButtonWithText(box, QString::fromUtf8("Да &всем"));
        ASSERT_NE(all, nullptr);
        all->click();
    });
    EXPECT_EQ(AskConfirm(QStringLiteral("?"), mbYes | mbCancel | mbYesToAll), mrYesToAll);

    answer =
        OnBox([](QMessageBox* box) { ButtonWithText(box, QString::fromUtf8("&Нет"))->click(); });
    EXPECT_EQ(AskConfirm(QStringLiteral("?"), mbYes | mbNo | mbCancel), mrNo);
}

TEST(Messages, QuestionButtonSets)
{
    BoxRecorder r;
    AskQuestion(QStringLiteral("q"), mbYes | mbNo);
    AskQuestion(QStringLiteral("q"), mbYes | mbNo | mbCancel);
    AskQuestion(QStringLiteral("q"), mbYes);
    ASSERT_EQ(r.requests.size(), 3u);
    EXPECT_EQ(r.requests[0].buttons, mbYes | mbNo);
    EXPECT_EQ(r.requests[1].buttons, mbYes | mbNo | mbCancel);
    // Yes alone is not shown as asked; the request falls back to OK and Cancel.
    EXPECT_EQ(r.requests[2].buttons, mbOK | mbCancel);
    EXPECT_EQ(r.requests[0].caption, QString::fromUtf8("Подтверждение"));
}

TEST(Messages, QuestionAnswersYesAndNo)
{
    auto answer = OnBox([](QMessageBox* box) {
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        ButtonWithText(box, QString::fromUtf8("&Да"))->click();
    });
    EXPECT_EQ(AskQuestion(QStringLiteral("q")), mrYes);
    // The new answer is set up only after the first question has returned, so each one meets its
    // own box.
    answer = OnBox([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(AskQuestion(QStringLiteral("q")), mrNo);
}
