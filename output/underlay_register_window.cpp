/*
 * Builds a small non-modal tool window with two buttons that run the underlay's move commands
 * through the editor's action registry. The open flag and the last position live at file scope, so
 * they outlast the window that set them. The constructor reads the position and raises the flag;
 * closing stores the position and lowers the flag.
 */
#include "output/underlay_register_window.h"

#include "common/form_font.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/action_names.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace output {

using namespace project::action_names;

namespace {

bool gOpen = false;
// Where the first window of a run appears; later ones take the place stored on closing.
QPoint gPosition(300, 300);

} // namespace

UnderlayRegisterWindow::UnderlayRegisterWindow(project::Editor& editor, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), editor_(editor)
{
    setObjectName(QStringLiteral("TFormImageRegister"));
    setWindowTitle(QStringLiteral("Подстройка изображения"));
    // Closing deletes the object, so nothing worth keeping can be a member.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    moveFromTo_ = new QPushButton(QStringLiteral("Инструмент перемещения подложки по двум точкам"));
    moveFromTo_->setObjectName(QStringLiteral("BTN_IMAGE_MOVE_FROM_TO"));
    moveToTop_ =
        new QPushButton(QStringLiteral("Инструмент перемещения подложки по верхне-левому углу"));
    moveToTop_->setObjectName(QStringLiteral("BTN_IMAGE_MOVE_TO_TOP"));
    layout->addWidget(moveFromTo_);
    layout->addWidget(moveToTop_);
    connect(moveFromTo_, &QPushButton::clicked, this,
            [this] { editor_.Actions().Execute(ACT_IMAGE_MOVE_FROM_TO); });
    connect(moveToTop_, &QPushButton::clicked, this,
            [this] { editor_.Actions().Execute(ACT_IMAGE_MOVE_TO_TOP); });
    common::EnlargeFontIfBig(this);
    resize(400, 78);
    move(gPosition);
    gOpen = true;
}

UnderlayRegisterWindow::~UnderlayRegisterWindow()
{
    // Covers destruction without a close event, for example by the parent.
    gOpen = false;
}

bool UnderlayRegisterWindow::IsOpen()
{
    return gOpen;
}

QPoint UnderlayRegisterWindow::RememberedPosition()
{
    return gPosition;
}

void UnderlayRegisterWindow::closeEvent(QCloseEvent* event)
{
    // Closing goes back to the selection tool; the window is always let close.
    editor_.Actions().Execute(ACT_TOOL_SELECT);
    gPosition = pos();
    // Deletion on close is deferred, so until the destructor runs IsOpen() would still answer
    // true.
    gOpen = false;
    event->accept();
}

} // namespace output
