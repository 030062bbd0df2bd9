// The wait window running a job that asks a question, on a real desktop, for the Xvfb test.
// It prints one line when the question stands:
//   question <wait window id> <box id> <x> <y> <1 when "Стоп" is enabled, else 0>
// (<x> <y>: the middle of the box's first button on the screen), then "answer <result>" once
// the question is answered, and ends.

#include "common/form_wait.h"
#include "common/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Главное окно"));
    main.resize(900, 600);
    main.show();
    common::SetMessageOwner(&main);
    common::TFormWait wait;
    wait.SetJobRunner([&](int, common::TMessages&) {
        wait.BCancel()->setEnabled(true);
        wait.PanelInfo()->setText(QStringLiteral("Заполнение отчета..."));
        QTimer::singleShot(1500, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->buttons().isEmpty()) {
                std::printf("no question\n");
                std::fflush(stdout);
                return;
            }
            QAbstractButton* yes = box->buttons().first();
            const QPoint middle = yes->mapToGlobal(yes->rect().center());
            std::printf("question 0x%llx 0x%llx %d %d %d\n",
                        static_cast<unsigned long long>(wait.winId()),
                        static_cast<unsigned long long>(box->winId()), middle.x(), middle.y(),
                        wait.BCancel()->isEnabled() ? 1 : 0);
            std::fflush(stdout);
        });
        const int answer = common::AskQuestion(
            QStringLiteral("Файл уже существует:\r/home/user/Проект/ТД/Техпаспорт (здание) "
                           "А.xls\rЗаменить?"),
            common::mbYes | common::mbNo);
        std::printf("answer %d\n", answer);
        std::fflush(stdout);
    });
    QTimer::singleShot(500, [&] {
        wait.PrepareJob(2, false, QString());
        wait.RunInMainThread = true;
        wait.RunModal();
        QApplication::quit();
    });
    return QApplication::exec();
}
