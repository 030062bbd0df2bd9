/*
 * Builds the program's modal boxes and turns the way they were left into a result number. A show
 * or ask function first offers its request to the interceptor; on a negative answer, and if a
 * QApplication exists, it runs a Box in a nested event loop, so the caller waits. The main owner,
 * the front window and the interceptor are process-wide statics, set beforehand through the
 * setters. A visible front window replaces whichever owner the function picked.
 */
#include "common/messages.h"

#include "common/global_var.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace common {
namespace {

// The QPointer turns null when the widget is destroyed, so a box asked for later gets no owner
// instead of a dangling one.
QPointer<QWidget>& Owner()
{
    static QPointer<QWidget> owner;
    return owner;
}

struct Front {
    QPointer<QWidget> window;
    QPointer<QWidget> control;
};

Front& FrontState()
{
    static Front front;
    return front;
}

// The owner a box takes: the front window while it is shown, else the owner asked for.
QWidget* BoxOwner(QWidget* owner)
{
    QWidget* front = FrontWindow();
    return front ? front : owner;
}

MessageInterceptor& Interceptor()
{
    static MessageInterceptor interceptor;
    return interceptor;
}

// The answer of the interceptor, or -1 when the box is to be shown.
int Intercept(const MessageRequest& request)
{
    // Calling an empty std::function throws, so an unset interceptor has to be caught here.
    if (!Interceptor())
        return -1;
    return Interceptor()(request);
}

// Widgets need a QApplication. With a bare QCoreApplication, or no application object, the cast
// gives null; the callers then return silently or answer as if the box had been closed.
bool CanShowBoxes()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QString ApplicationTitle()
{
    return QString::fromUtf8(kApplicationTitle);
}

// A message box whose close button and Esc give the result set for closing, whatever the
// buttons are (QMessageBox itself would pick a button).
class Box : public QMessageBox {
public:
    Box(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* owner)
        : QMessageBox(icon, caption, BoxText(text), QMessageBox::NoButton, BoxOwner(owner))
    {
        // Without this Qt guesses the format, and a text with something like "<b>" in it could be
        // taken as markup.
        setTextFormat(Qt::PlainText);
        // Owned by a window that stays on top, the box must stay on top as well, or the
        // window manager may put it under its owner.
        if (parentWidget() && parentWidget() == FrontWindow())
            setWindowFlag(Qt::WindowStaysOnTopHint);
    }

    void AddButton(int result, const QString& caption, bool isDefault = false)
    {
        // The role is the same for the whole set, so it cannot tell the answers apart; the pair
        // stored in results_ does.
        QPushButton* b = addButton(caption, QMessageBox::AcceptRole);
        results_.push_back({b, result});
        if (isDefault)
            setDefaultButton(b);
    }

    void SetCloseResult(int result) { closeResult_ = result; }

    // Ignores the return value of exec() and looks the clicked button up in results_. The front
    // window's control is disabled before the nested loop and put back after it.
    int Run()
    {
        // The front window's control waits with it: "Стоп" is no answer to the question.
        QPointer<QWidget> control;
        // The earlier state is restored rather than plain "enabled": a second box opened over the
        // first finds the control disabled and must leave it so for the first.
        bool wasEnabled = false;
        if (parentWidget() && parentWidget() == FrontWindow()) {
            if (FrontState().control) {
                control = FrontState().control;
                wasEnabled = control->isEnabled();
                control->setEnabled(false);
            }
            // Just under the front window, which stands in the middle of its screen: both are
            // seen, the box above. Its place comes from the screen, for just after the window
            // was shown the window manager may not yet have told where it is.
            if (const QScreen* screen = parentWidget()->screen()) {
                // The box has no final size before it is shown, and width() below needs one.
                adjustSize();
                const QPoint middle = screen->geometry().center();
                // On a 1920 by 1080 screen at 0,0 the middle is 959,539. A box 400 wide under a
                // front window 200 high goes to x = 959 - 200 = 759 and y = 539 + 100 + 12 = 651.
                move(middle.x() - width() / 2, middle.y() + parentWidget()->height() / 2 + 12);
            }
        }
        raise();
        activateWindow();
        exec();
        // The nested loop can delete the control, which leaves this pointer null.
        if (control)
            control->setEnabled(wasEnabled);
        QAbstractButton* clicked = clickedButton();
        for (const auto& [button, result] : results_) {
            // closed_ outranks the clicked button, so Esc or the close button leads to
            // closeResult_ even if a button is recorded as clicked.
            if (button == clicked && !closed_)
                return result;
        }
        return closeResult_;
    }

protected:
    // The base handler is not called: it ignores the close when it finds no escape button. done()
    // ends the loop that Run() waits in.
    void closeEvent(QCloseEvent* event) override
    {
        closed_ = true;
        event->accept();
        done(0);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Esc must not reach the base class, which would look for an escape button of its own.
        // Other keys pass on and keep their usual effect.
        if (event->key() == Qt::Key_Escape) {
            closed_ = true;
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    // The buttons are children of the box, so these raw pointers last as long as it does.
    std::vector<std::pair<QAbstractButton*, int>> results_;
    int closeResult_ = mrCancel;
    bool closed_ = false;
};

void ShowPlainBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                  QWidget* owner)
{
    if (!CanShowBoxes())
        return;
    Box box(icon, caption, text, owner);
    box.AddButton(mrOk, QStringLiteral("OK"), true);
    box.SetCloseResult(mrOk);
    box.Run();
}

void AddButtons(Box& box, MsgButtons buttons)
{
    // The order of the class library's confirmation dialog.
    bool first = true;
    // Adds a button if its bit is set; the first one added becomes the default. For mbNo |
    // mbCancel that is "&Нет", since the mbYes call leaves first untouched.
    auto add = [&](MsgButton b, int result, const char* caption) {
        if (buttons & b) {
            box.AddButton(result, QString::fromUtf8(caption), first);
            first = false;
        }
    };
    add(mbYes, mrYes, "&Да");
    add(mbNo, mrNo, "&Нет");
    add(mbOK, mrOk, "OK");
    add(mbCancel, mrCancel, "Отмена");
    add(mbYesToAll, mrYesToAll, "Да &всем");
}

} // namespace

void SetMessageOwner(QWidget* owner)
{
    Owner() = owner;
}

QWidget* MessageOwner()
{
    return Owner().data();
}

// Visibility is tested at each use, so a window may be registered before it is shown.
void SetFrontWindow(QWidget* window, QWidget* control)
{
    FrontState() = {window, control};
}

void ReleaseFrontWindow(QWidget* window)
{
    // The comparison keeps a window that closes late from clearing the registration of its
    // successor.
    if (FrontState().window == window)
        FrontState() = {};
}

QWidget* FrontWindow()
{
    QWidget* window = FrontState().window.data();
    return window && window->isVisible() ? window : nullptr;
}

void SetMessageInterceptor(MessageInterceptor interceptor)
{
    // An empty function switches interception off again.
    Interceptor() = std::move(interceptor);
}

QString BoxText(const QString& text)
{
    QString shown = text;
    // The pair has to go first; otherwise "a\r\nb" would end up with two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void ShowError(const QString& caption, const QString& text)
{
    if (text.isEmpty())
        return;
    const QString shownCaption = caption.isEmpty() ? QString::fromUtf8("Ошибка") : caption;
    if (Intercept({MessageKind::Error, shownCaption, text, mbOK}) >= 0)
        return;
    ShowPlainBox(QMessageBox::Critical, shownCaption, text, MessageOwner());
}

void ShowErrorOwned(const QString& caption, const QString& text)
{
    if (text.isEmpty())
        return;
    const QString shownCaption = caption.isEmpty() ? QString::fromUtf8("Ошибка") : caption;
    if (Intercept({MessageKind::Error, shownCaption, text, mbOK}) >= 0)
        return;
    // A modal dialog comes first because activeWindow() is null while the application has no
    // focus; the main owner is the last resort.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    ShowPlainBox(QMessageBox::Critical, shownCaption, text, owner ? owner : MessageOwner());
}

void ShowWarning(const QString& text)
{
    const QString caption = QString::fromUtf8("Внимание");
    if (Intercept({MessageKind::Warning, caption, text, mbOK}) >= 0)
        return;
    ShowPlainBox(QMessageBox::Warning, caption, text, MessageOwner());
}

void ShowInfo(const QString& text)
{
    const QString caption = QString::fromUtf8("Информация");
    if (Intercept({MessageKind::Information, caption, text, mbOK}) >= 0)
        return;
    ShowPlainBox(QMessageBox::Information, caption, text, MessageOwner());
}

void ShowMessage(const QString& text)
{
    if (Intercept({MessageKind::Plain, ApplicationTitle(), text, mbOK}) >= 0)
        return;
    ShowPlainBox(QMessageBox::NoIcon, ApplicationTitle(), text, MessageOwner());
}

int AskConfirm(const QString& text, MsgButtons buttons)
{
    const QString caption = QString::fromUtf8("Подтверждение");
    const int answer = Intercept({MessageKind::Confirmation, caption, text, buttons});
    // The interceptor's answer is passed on as it is, without a check that it belongs to one of
    // the buttons.
    if (answer >= 0)
        return answer;
    if (!CanShowBoxes())
        return mrCancel;
    // Placed after both early returns, so an intercepted question makes no sound.
    QApplication::beep();
    Box box(QMessageBox::Question, caption, text, MessageOwner());
    AddButtons(box, buttons);
    box.SetCloseResult(mrCancel);
    return box.Run();
}

int AskApplicationQuestion(const QString& text, MsgButtons buttons)
{
    const int answer = Intercept({MessageKind::Question, ApplicationTitle(), text, buttons});
    if (answer >= 0)
        return answer;
    // Gives the same answer as closing the box would, so callers need no separate case for a run
    // without widgets.
    if (!CanShowBoxes())
        return (buttons & mbCancel) ? mrCancel : mrNo;
    Box box(QMessageBox::Question, ApplicationTitle(), text, MessageOwner());
    AddButtons(box, buttons);
    box.SetCloseResult((buttons & mbCancel) ? mrCancel : mrNo);
    return box.Run();
}

int AskQuestion(const QString& text, MsgButtons buttons)
{
    const QString caption = QString::fromUtf8("Подтверждение");
    // The comparisons below are exact. Yes, No and YesToAll (1 + 2 + 16 = 19) match neither and
    // keep OK and Cancel, so a caller must then expect mrOk, not mrYes. The interceptor sees this
    // reduced set too.
    MsgButtons shown = mbOK | mbCancel;
    if (buttons == (mbYes | mbNo))
        shown = mbYes | mbNo;
    else if (buttons == (mbYes | mbNo | mbCancel))
        shown = mbYes | mbNo | mbCancel;
    const int answer = Intercept({MessageKind::Question, caption, text, shown});
    if (answer >= 0)
        return answer;
    if (!CanShowBoxes())
        return (shown & mbCancel) ? mrCancel : mrNo;
    QApplication::beep();
    Box box(QMessageBox::Question, caption, text, MessageOwner());
    // After the modality: QMessageBox resets its window flags when that is set.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    AddButtons(box, shown);
    box.SetCloseResult((shown & mbCancel) ? mrCancel : mrNo);
    return box.Run();
}

} // namespace common
