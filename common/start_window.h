#pragma once

// What the user sees around opening a project: the splash during start-up and the start window
// "Запуск программы" with the recent projects.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {

class TYuLabel;

// The splash: borderless, 515 × 188, centred, the program name and a status line.
class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget* parent = nullptr);

    // Status := text, repainted at once.
    void ShowSplashStatus(const QString& text);

    [[nodiscard]] TYuLabel* Status() const { return status_; }
    [[nodiscard]] TYuLabel* ProgramName() const { return programName_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TYuLabel* status_;
    TYuLabel* programName_;
};

// The start window: start a new project, open one, pick a recent one, open the manual. Its
// result is Accepted (go on: an empty ChosenPath means a new project) or Rejected (its close
// button: the program ends).
class TFormProposeOpen : public QDialog {
    Q_OBJECT
public:
    // settingsFile holds LASTFILES; the window edits it when rows are removed.
    explicit TFormProposeOpen(const QString& settingsFile, QWidget* parent = nullptr);

    [[nodiscard]] QString ChosenPath() const { return chosenPath_; }

    // Called after the window changed LASTFILES (the main window rebuilds its menu).
    void SetReloadRecentFiles(std::function<void()> reload) { reload_ = std::move(reload); }
    // Opens the manual (the main window's command); without one, the program's manual where it
    // is found (ResolveProgramFile).
    void SetManualOpener(std::function<void()> open) { openManual_ = std::move(open); }

    // The buttons and row commands. BMailClick writes to the support address of the settings
    // file, with the desktop's mail program.
    void BNewClick();
    void BOpenClick();
    void RowDoubleClick(QTreeWidgetItem* row);
    void BManualClick();
    void BMailClick();
    void BClearNoExistsClick();
    void POPUP_FILE_DELClick();

    [[nodiscard]] QTreeWidget* ListViewFiles() const { return list_; }
    [[nodiscard]] QPushButton* BNew() const { return bNew_; }
    [[nodiscard]] QPushButton* BOpen() const { return bOpen_; }
    [[nodiscard]] QPushButton* BClearNoExists() const { return bClear_; }
    [[nodiscard]] QAction* PopupFileDel() const { return popupDel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FillRows();

    QString settingsFile_;
    QString chosenPath_;
    std::function<void()> reload_;
    std::function<void()> openManual_;
    QTreeWidget* list_;
    QPushButton* bNew_;
    QPushButton* bOpen_;
    QPushButton* bLast_;
    QPushButton* bManual_;
    QPushButton* bMail_;
    QPushButton* bClear_;
    QAction* popupDel_;
};

// The texts of the start window.
[[nodiscard]] QString FileGoneText(const QString& path);
[[nodiscard]] QString ManualFileName();

} // namespace common
