#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace common {

// The outcome of a job: [0] warning, [2] error text, [3] error detail; [1] and [4] unused.
using TMessages = std::array<QString, 5>;

// The owner-drawn gauge: a colour band filled to the position, the percentage over it.
class TCoolGauge : public QWidget {
    Q_OBJECT
public:
    enum GaugeStyle { Solid, Gradient };

    explicit TCoolGauge(QWidget* parent = nullptr);

    [[nodiscard]] int Min() const { return min_; }
    [[nodiscard]] int Max() const { return max_; }
    [[nodiscard]] int Position() const { return position_; }
    // Min only below Max (raising Position to it), Max only above Min (lowering Position to
    // it), Position only within Min..Max; other values are not taken.
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);

    QColor BackColor = Qt::white;
    QColor ForeColor1 = Qt::blue;
    QColor ForeColor2 = Qt::red;
    bool BorderSingle = true;
    GaugeStyle Style = Gradient;
    QString Text = QStringLiteral("%d%%");
    // Rebuilds the colour band after a colour or the style changed.
    void InvalidateBand();

    // Width of the filled part: width / Max × Position, rounded (halves to even).
    [[nodiscard]] int FilledWidth() const;
    // Text with "%d" replaced by Position / Max × 100 rounded and "%%" by "%".
    [[nodiscard]] QString DisplayText() const;
    // Colour of stripe i (0..255) of the gradient band from ForeColor1 to ForeColor2.
    [[nodiscard]] QColor StripeColor(int i) const;
    // The colour band as large as the gauge.
    [[nodiscard]] const QImage& Band() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    mutable QImage band_;
};

// The progress window and job runner: a small frameless window in front of the main window.
// As progress window it counts the steps of a loop the caller runs and offers "Стоп"; as job
// runner it is shown modally, runs the prepared job a moment later, shows the outcome and
// closes itself. The user cannot close it.
class TFormWait : public QDialog {
    Q_OBJECT
public:
    // Runs the body of job kind 1 (text document report) or 2 (spreadsheet report).
    using JobRunner = std::function<void(int kind, TMessages& messages)>;

    explicit TFormWait(QWidget* parent = nullptr);
    ~TFormWait() override;

    void SetJobRunner(JobRunner runner) { runner_ = std::move(runner); }

    void PrepareJob(int kind, bool showResultBoxes, const QString& infoText);
    // Position first, then the maximum, each as the gauge takes it; the counter shows what
    // the gauge holds.
    void SetGauge(int maximum, int position);
    // One step; back to 0 past the maximum.
    void StepGauge();
    void ShowGauge(bool visible);
    // Runs the prepared job with fresh messages and keeps its outcome.
    void RunJob();
    // Shows the outcome, first match wins: the error, the warning, the information text.
    void ShowJobResult();
    // The launcher's modal show: the job runs 10 ms after the window is shown, the outcome
    // 1 ms later, then the window closes.
    int RunModal();

    // The progress window before the disabled main window.
    void ShowProgress(QWidget* mainWindow, int maximum, const QString& caption);
    // True at once when hidden; else one step, pending events, and false once "Стоп" was
    // pressed.
    bool StepProgress();
    void HideProgress();

    [[nodiscard]] QLabel* PanelInfo() const { return panelInfo_; }
    [[nodiscard]] QPushButton* BCancel() const { return bCancel_; }
    [[nodiscard]] TCoolGauge* ProgressBar1() const { return gauge_; }
    [[nodiscard]] QLabel* LabelCounter() const { return counter_; }

    // Set by "Стоп"; the report fillers read it between steps.
    bool StopRequested = false;
    // Set by the report launcher; jobs run on the GUI thread.
    bool RunInMainThread = false;
    // A text the launcher hands on to its report filler; cleared by PrepareJob.
    QString LauncherText;

    [[nodiscard]] int JobKind() const { return jobKind_; }
    [[nodiscard]] bool ProgressMode() const { return progressMode_; }
    [[nodiscard]] const QString& ResultCaption() const { return resultCaption_; }
    [[nodiscard]] const QString& Warning() const { return warning_; }
    [[nodiscard]] const QString& Error() const { return error_; }
    [[nodiscard]] const QString& ErrorDetail() const { return errorDetail_; }
    [[nodiscard]] const QString& InfoText() const { return infoText_; }
    // The text last shown (or, with the result boxes off, that would have been shown).
    [[nodiscard]] const QString& ShownText() const { return shownText_; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateCounter();
    void Timer1Timer();
    void Timer2Timer();
    void BCancelClick();

    QLabel* panel1_;
    QLabel* panelInfo_;
    TCoolGauge* gauge_;
    QLabel* counter_;
    QPushButton* bCancel_;
    QLabel* picture_;
    QTimer* timer1_;
    QTimer* timer2_;
    QPointer<QWidget> mainWindow_;
    JobRunner runner_;

    int jobKind_ = 0;
    bool showResultBoxes_ = false;
    bool progressMode_ = false;
    bool closing_ = false;
    QString resultCaption_;
    QString warning_;
    QString error_;
    QString errorDetail_;
    QString infoText_;
    QString shownText_;
};

// The one wait window of the program (made on first use unless made at start).
TFormWait& FormWait();
void CreateFormWait(QWidget* parent);

} // namespace common
