#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace common {

// Buttons of the question boxes, combined with |.
enum MsgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbYesToAll = 1u << 4,
};
using MsgButtons = unsigned;

// Results of the boxes and modal dialogs.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
    mrYesToAll = 10,
};

enum class MessageKind { Error, Warning, Information, Confirmation, Question, Plain };

// One box about to be shown: its kind, caption, text (line breaks as "\r" or "\n") and, for
// the questions, the buttons.
struct MessageRequest {
    MessageKind kind = MessageKind::Plain;
    QString caption;
    QString text;
    MsgButtons buttons = 0;
};

// The application window that owns the boxes (the main window); none before it exists.
void SetMessageOwner(QWidget* owner);
[[nodiscard]] QWidget* MessageOwner();

// A window that stands in front of every other while it is shown (the wait window), or none:
// the boxes shown meanwhile belong to it, so that they come above it, and its control (its
// "Стоп") is disabled while a box waits for an answer.
void SetFrontWindow(QWidget* window, QWidget* control);
// Clears the front window when it is that window.
void ReleaseFrontWindow(QWidget* window);
// The front window while it is shown; none otherwise.
[[nodiscard]] QWidget* FrontWindow();

// Tests answer boxes without showing them: the interceptor gets every request and returns the
// result (mrOk for the boxes without a choice); a negative answer lets the box be shown.
using MessageInterceptor = std::function<int(const MessageRequest&)>;
void SetMessageInterceptor(MessageInterceptor interceptor);

// An error box captioned caption ("Ошибка" when empty); nothing at all for an empty text.
void ShowError(const QString& caption, const QString& text);
// The same, owned by the active window (a dialog) instead of the main window.
void ShowErrorOwned(const QString& caption, const QString& text);
// A warning box captioned "Внимание"; shown also for an empty text.
void ShowWarning(const QString& text);
// An information box captioned "Информация"; shown also for an empty text.
void ShowInfo(const QString& text);
// A plain box captioned with the application title.
void ShowMessage(const QString& text);

// A beep, then the confirmation dialog "Подтверждение" with exactly the given buttons ("&Да",
// "&Нет", "OK", "Отмена", "Да &всем"). Closing it without a button gives mrCancel.
int AskConfirm(const QString& text, MsgButtons buttons);
// A beep, then a question box "Подтверждение" on top of every window: Yes and No give those
// two buttons, Yes, No and Cancel three, any other set OK and Cancel. Closing it gives
// mrCancel when it has a Cancel button, else mrNo.
int AskQuestion(const QString& text, MsgButtons buttons = mbYes | mbNo);

// A question box captioned with the application title and the given buttons (Yes, No and
// Cancel for the save question of the project). Closing it gives mrCancel when it has a
// Cancel button, else mrNo.
int AskApplicationQuestion(const QString& text, MsgButtons buttons);

// The text of a box: the "\r" line breaks of the program's texts shown as line breaks.
[[nodiscard]] QString BoxText(const QString& text);

} // namespace common
