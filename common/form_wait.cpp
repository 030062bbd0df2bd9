/*
 * Shows a small wait window that either counts the steps of a caller's loop or runs one prepared
 * job and closes itself. PrepareJob resets the state both uses share and must come first;
 * ShowProgress calls it itself. For a job, showing the window starts timer1_, which runs the job
 * and stores its outcome, then timer2_ reports it and ends the modal loop. For a loop,
 * progressMode_ keeps that chain from starting, and StepProgress pumps events so that the gauge
 * repaints and "Стоп" is noticed. Everything runs on the calling thread.
 */
#include "common/form_wait.h"

#include "common/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cmath>
#include <exception>

namespace common {
namespace {

// One unit per stripe from a towards b, stopping at b.
int StepTowards(int a, int b, int steps)
{
    if (a < b)
        return std::min(b, a + steps);
    return std::max(b, a - steps);
}

// The QPointer turns null when a parent deletes the window, so a later FormWait() makes a new one
// instead of returning a dangling reference.
QPointer<TFormWait>& Instance()
{
    static QPointer<TFormWait> instance;
    return instance;
}

} // namespace

TCoolGauge::TCoolGauge(QWidget* parent) : QWidget(parent)
{
    resize(100, 20);
}

// Keeps Min below Max, so the two can never meet. min_ is stored before the position is raised
// because SetPosition checks against the new limit: with Position 5 and a new Min of 20, the
// position becomes 20.
void TCoolGauge::SetMin(int value)
{
    if (value >= max_)
        return;
    min_ = value;
    if (position_ < min_)
        SetPosition(min_);
    update();
}

void TCoolGauge::SetMax(int value)
{
    if (value <= min_)
        return;
    max_ = value;
    // Position 80 under a new Max of 50 drops to 50, which SetPosition accepts since max_ is
    // already the new one.
    if (position_ > max_)
        SetPosition(max_);
    update();
}

void TCoolGauge::SetPosition(int value)
{
    if (value < min_ || value > max_ || value == position_)
        return;
    // Long loops make many steps that change nothing visible. At width 100 and Max 1000, going
    // from 0 to 1 leaves both the filled width and the percentage at 0, so no repaint is
    // requested.
    const int before = FilledWidth();
    const QString textBefore = DisplayText();
    position_ = value;
    if (FilledWidth() != before || DisplayText() != textBefore)
        update();
}

void TCoolGauge::InvalidateBand()
{
    band_ = QImage();
    update();
}

// The rounding of the class library: halves to even.
int TCoolGauge::FilledWidth() const
{
    // The division is done in double, since an integer one would lose the fraction. At width 100
    // and Max 200, position 1 gives 0.5 and rounds to 0, position 3 gives 1.5 and rounds to 2.
    return static_cast<int>(std::nearbyint(static_cast<double>(width()) / max_ * position_));
}

QString TCoolGauge::DisplayText() const
{
    const int percent =
        static_cast<int>(std::nearbyint(static_cast<double>(position_) / max_ * 100.0));
    // With the default Text, position 1 of 3 gives "33%%" after the first replacement and "33%"
    // after the second.
    QString text = Text;
    text.replace(QStringLiteral("%d"), QString::number(percent));
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return text;
}

QColor TCoolGauge::StripeColor(int i) const
{
    const int steps = i + 1;
    return QColor(StepTowards(ForeColor1.red(), ForeColor2.red(), steps),
                  StepTowards(ForeColor1.green(), ForeColor2.green(), steps),
                  StepTowards(ForeColor1.blue(), ForeColor2.blue(), steps));
}

// Built on demand and kept until the size changes or InvalidateBand drops it, so a moving position
// only copies a wider part of the same picture.
const QImage& TCoolGauge::Band() const
{
    if (band_.size() != size() && width() > 0 && height() > 0) {
        band_ = QImage(size(), QImage::Format_RGB32);
        QPainter p(&band_);
        if (Style == Gradient) {
            const int w = width();
            for (int i = 0; i < 256; ++i) {
                // Each stripe ends where the next begins, so rounding leaves no gaps. At width
                // 100, stripes 0 and 1 are empty, stripe 2 covers pixel 0 and stripe 255 ends at
                // 100.
                const int x0 = i * w / 256;
                const int x1 = (i + 1) * w / 256;
                p.fillRect(QRect(x0, 0, x1 - x0, height()), StripeColor(i));
            }
        } else {
            p.fillRect(band_.rect(), ForeColor1);
        }
    }
    return band_;
}

void TCoolGauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    band_ = QImage();
}

void TCoolGauge::paintEvent(QPaintEvent*)
{
    // The gauge is composed off screen and copied in one go. The inner block ends the painter on
    // the picture before the picture itself is drawn.
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(BackColor);
    {
        QPainter p(&picture);
        const int filled = FilledWidth();
        if (filled > 0)
            p.drawImage(QPoint(0, 0), Band(), QRect(0, 0, filled, height()));
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(picture.rect(), Qt::AlignCenter, DisplayText());
        // A one-pixel outline extends past the rectangle's right and bottom edges, hence the
        // shrinking by 1.
        if (BorderSingle)
            p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    }
    QPainter screen(this);
    screen.drawImage(0, 0, picture);
}

TFormWait::TFormWait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      panel1_(new QLabel(QString::fromUtf8("Подождите, пожалуйста:"), this)),
      panelInfo_(new QLabel(this)), gauge_(new TCoolGauge(this)), counter_(new QLabel(this)),
      bCancel_(new QPushButton(QString::fromUtf8("Стоп"), this)), picture_(new QLabel(this)),
      timer1_(new QTimer(this)), timer2_(new QTimer(this))
{
    setObjectName(QStringLiteral("FormWait"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(388, 83);
    setAutoFillBackground(true);

    picture_->setGeometry(8, 6, 16, 16);
    picture_->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setGeometry(30, 4, 200, 20);
    QFont bold = font();
    bold.setBold(true);
    panel1_->setFont(bold);
    panelInfo_->setObjectName(QStringLiteral("PanelInfo"));
    panelInfo_->setGeometry(18, 24, 280, 20);
    counter_->setObjectName(QStringLiteral("LabelCounter"));
    counter_->setGeometry(200, 24, 169, 20);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gauge_->setObjectName(QStringLiteral("ProgressBar1"));
    gauge_->setGeometry(18, 48, 351, 17);
    gauge_->BorderSingle = false;
    gauge_->BackColor = palette().color(QPalette::Button);
    gauge_->ForeColor1 = Qt::white;
    gauge_->ForeColor2 = Qt::blue;
    bCancel_->setObjectName(QStringLiteral("BCancel"));
    bCancel_->setGeometry(308, 2, 75, 21);
    bCancel_->setAutoDefault(false);
    connect(bCancel_, &QPushButton::clicked, this, &TFormWait::BCancelClick);

    timer1_->setSingleShot(true);
    timer1_->setInterval(10);
    connect(timer1_, &QTimer::timeout, this, &TFormWait::Timer1Timer);
    timer2_->setSingleShot(true);
    timer2_->setInterval(1);
    connect(timer2_, &QTimer::timeout, this, &TFormWait::Timer2Timer);
    // Comes last because it uses the gauge, labels, button and timers made above.
    PrepareJob(0, false, QString());
}

TFormWait::~TFormWait() = default;

void TFormWait::PrepareJob(int kind, bool showResultBoxes, const QString& infoText)
{
    warning_.clear();
    error_.clear();
    errorDetail_.clear();
    shownText_.clear();
    LauncherText.clear();
    jobKind_ = kind;
    showResultBoxes_ = showResultBoxes;
    infoText_ = infoText;
    gauge_->SetMin(0);
    gauge_->SetMax(100);
    gauge_->SetPosition(0);
    ShowGauge(true);
    // Stopping both timers keeps a pending step of an earlier showing from acting on the new job.
    timer1_->stop();
    timer2_->stop();
    RunInMainThread = false;
    progressMode_ = false;
    StopRequested = false;
    panelInfo_->clear();
    bCancel_->setEnabled(false);
    UpdateCounter();
}

void TFormWait::SetGauge(int maximum, int position)
{
    gauge_->SetPosition(position);
    gauge_->SetMax(maximum);
    UpdateCounter();
}

void TFormWait::StepGauge()
{
    // With Max 3 the positions run 0, 1, 2, 3, 0.
    const int next = gauge_->Position() + 1;
    gauge_->SetPosition(next > gauge_->Max() ? 0 : next);
    UpdateCounter();
}

void TFormWait::ShowGauge(bool visible)
{
    gauge_->setVisible(visible);
    counter_->setVisible(visible);
}

void TFormWait::UpdateCounter()
{
    counter_->setText(QString::number(gauge_->Position()) + QString::fromUtf8(" из ") +
                      QString::number(gauge_->Max()));
}

void TFormWait::RunJob()
{
    TMessages messages;
    ShowGauge(false);
    if (jobKind_ == 1) {
        // Set before the runner is called, so an error box has its caption even when the runner
        // throws.
        resultCaption_ = QStringLiteral("Word");
        panelInfo_->setText(QStringLiteral("Запуск Word..."));
    } else if (jobKind_ == 2) {
        resultCaption_ = QStringLiteral("Excel");
        panelInfo_->setText(QStringLiteral("Запуск Excel..."));
    }
    if ((jobKind_ == 1 || jobKind_ == 2) && runner_)
        runner_(jobKind_, messages);
    // Reached only when the runner returns. If it throws, Timer1Timer fills error_ instead and the
    // texts cleared by PrepareJob stay empty.
    warning_ = messages[0];
    error_ = messages[2];
    errorDetail_ = messages[3];
}

void TFormWait::ShowJobResult()
{
    if (!error_.isEmpty()) {
        // Recorded whether or not boxes are shown, so a caller that turned them off can still read
        // the outcome.
        shownText_ = error_;
        if (showResultBoxes_)
            ShowError(resultCaption_, error_ + QLatin1Char('\r') + errorDetail_);
    } else if (!warning_.isEmpty()) {
        shownText_ = warning_;
        if (showResultBoxes_)
            ShowWarning(warning_);
    } else if (!infoText_.isEmpty()) {
        shownText_ = infoText_;
        if (showResultBoxes_)
            ShowInfo(infoText_);
    }
}

// The result says nothing about success, as Timer2Timer ends the loop with mrCancel after any
// outcome; read Error() and Warning() instead.
int TFormWait::RunModal()
{
    closing_ = false;
    return exec();
}

void TFormWait::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // It stays on top of everything: a box of its job must come above it, not under it.
    SetFrontWindow(this, bCancel_);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // The area's own origin is added so that the window centres on its screen when that screen
        // does not start at 0. On a 1920 wide screen at 0 the left edge is 766.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Started on every showing, in progress mode too; Timer1Timer sorts that case out.
    timer1_->start();
}

void TFormWait::hideEvent(QHideEvent* event)
{
    ReleaseFrontWindow(this);
    QDialog::hideEvent(event);
}

// Runs from the event loop after the window is shown. Failures are turned into error_, so timer2_
// starts in every case and the modal window cannot be left open by a throwing job.
void TFormWait::Timer1Timer()
{
    timer1_->stop();
    if (progressMode_)
        return;
    try {
        RunJob();
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
    } catch (...) {
        // Nothing may leave the event loop; the job failed all the same.
        error_ = QString::fromUtf8("Ошибка выполнения задания.");
    }
    timer2_->start();
}

void TFormWait::Timer2Timer()
{
    timer2_->stop();
    ShowJobResult();
    // Permission for reject and closeEvent, granted just for the time of closing.
    closing_ = true;
    done(mrCancel);
    closing_ = false;
    update();
}

// Only raises the flag; the running loop has to look at it and stop by itself.
void TFormWait::BCancelClick()
{
    StopRequested = true;
    QCoreApplication::processEvents();
}

void TFormWait::ShowProgress(QWidget* mainWindow, int maximum, const QString& caption)
{
    PrepareJob(0, false, QString());
    panelInfo_->setText(caption);
    bCancel_->setEnabled(true);
    SetGauge(maximum, 0);
    ShowGauge(true);
    // Must follow PrepareJob, which clears it, and precede show(), whose event starts timer1_.
    progressMode_ = true;
    mainWindow_ = mainWindow;
    if (mainWindow_)
        mainWindow_->setEnabled(false);
    show();
    raise();
    // Lets the window appear before the caller's loop occupies the thread.
    QCoreApplication::processEvents();
}

// A hidden window returns true, so a loop can call this without having shown any progress. Events
// are handled before StopRequested is read, so a click waiting in the queue already counts for
// this step.
bool TFormWait::StepProgress()
{
    if (!isVisible())
        return true;
    StepGauge();
    QCoreApplication::processEvents();
    return !StopRequested;
}

void TFormWait::HideProgress()
{
    if (!isVisible())
        return;
    closing_ = true;
    hide();
    closing_ = false;
    // The QPointer is null if the main window was destroyed during the loop.
    if (mainWindow_)
        mainWindow_->setEnabled(true);
}

void TFormWait::reject()
{
    // Esc does not close it; only the job's end or HideProgress does.
    if (closing_)
        QDialog::reject();
}

// Ignoring the event keeps the window open when the system asks it to close.
void TFormWait::closeEvent(QCloseEvent* event)
{
    if (closing_)
        event->accept();
    else
        event->ignore();
}

TFormWait& FormWait()
{
    if (!Instance())
        Instance() = new TFormWait(nullptr);
    return *Instance();
}

// Has no effect once an instance exists, so call it before the first FormWait() if parent is to
// own the window.
void CreateFormWait(QWidget* parent)
{
    if (!Instance())
        Instance() = new TFormWait(parent);
}

} // namespace common
