#pragma once

#include "common/contacts.h"

#include <QDialog>
#include <QString>

class QAction;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace common {

class TYuLabel;

// The "about" window: borderless, on top, the text in the middle; "Закрыть" or Esc closes it,
// "Сайт" opens the maker's site; the contact line's pop-up menu copies the e-mail address or a
// phone number.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    TFormAbout(const QString& text, const TContacts& contacts, QWidget* parent = nullptr);
    [[nodiscard]] TYuLabel* LabelProgInfo() const { return info_; }
    [[nodiscard]] QLabel* LabelWWW() const { return www_; }
    [[nodiscard]] QLabel* LabelAuthor() const { return author_; }
    [[nodiscard]] QLabel* LabelContacts() const { return contactLine_; }
    // The contact line's pop-up menu: one item per address or number it copies.
    [[nodiscard]] QMenu* ContactsMenu() const { return contactsMenu_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TContacts contacts_;
    TYuLabel* info_;
    QLabel* close_;
    QLabel* www_;
    QLabel* author_;
    QLabel* contactLine_;
    QMenu* contactsMenu_;
};

// Shows the about window modally, with the contacts of the program's settings file; true unless
// it was cancelled.
bool ShowAboutBox(const QString& text);

// The text window: a plain text, a print button and the usual edit pop-up menu.
class TFormDlgEditFile : public QDialog {
    Q_OBJECT
public:
    explicit TFormDlgEditFile(QWidget* parent = nullptr);

    // Fills the window as ShowTextDialog does: the caption, the text split at carriage
    // returns, "Arial" 8 (small font) or "Courier New" 11, word wrap when asked, no saving.
    void LoadText(const QString& caption, const QString& text, bool wrap, bool smallFont);

    [[nodiscard]] QPlainTextEdit* RichEdit1() const { return edit_; }
    [[nodiscard]] QPushButton* BPrint() const { return bPrint_; }
    [[nodiscard]] QPushButton* BSave() const { return bSave_; }
    [[nodiscard]] QPushButton* BCancel() const { return bCancel_; }
    [[nodiscard]] QMenu* PopupMenu() const { return popup_; }
    // Enables the pop-up items for the current text, selection and read-only state.
    void UpdatePopupItems();
    // The page set-up, then the text printed under the window caption.
    void BPrintClick();

private:
    QPlainTextEdit* edit_;
    QPushButton* bPrint_;
    QPushButton* bSave_;
    QPushButton* bCancel_;
    QMenu* popup_;
    QAction* undo_;
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
    QAction* del_;
    QAction* selectAll_;
};

// Shows the text window modally.
void ShowTextDialog(const QString& caption, const QString& text, bool wrap, bool smallFont);

// The folder chosen last in the folder chooser (empty at start).
QString& LastChosenFolder();

// The folder the chooser starts at: folder when it exists, else LastChosenFolder when that
// exists, else none.
[[nodiscard]] QString ChooserStartFolder(const QString& lastChosen, const QString& folder);

// The folder chooser: a tree of folders, the path edit, "Новая папка", "Ok" and "Отменить".
class TFormOpenDir : public QDialog {
    Q_OBJECT
public:
    explicit TFormOpenDir(QWidget* parent = nullptr);

    void SetStart(const QString& startFolder, const QString& hint);
    // The folder selected in the tree, without a trailing "/"; empty when none.
    [[nodiscard]] QString SelectedFolder() const;
    void SelectFolder(const QString& folder);
    // Creates selected + "/" + name and selects it; false (with the error box) on failure.
    bool CreateFolder(const QString& name);

    [[nodiscard]] QTreeView* ShellTreeView1() const { return tree_; }
    [[nodiscard]] QLineEdit* EditPath() const { return editPath_; }
    [[nodiscard]] QPushButton* BOk() const { return bOk_; }
    [[nodiscard]] QPushButton* BDir() const { return bDir_; }
    [[nodiscard]] QLabel* LabelInfo() const { return labelInfo_; }
    [[nodiscard]] QWidget* PanelInfo() const { return panelInfo_; }

    // Remembers the selected folder as LastChosenFolder, then closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectionChanged();
    void EditPathChanged();
    void BDirClick();

    QWidget* panelInfo_;
    QLabel* labelInfo_;
    QTreeView* tree_;
    QFileSystemModel* model_;
    QLineEdit* editPath_;
    QPushButton* bDir_;
    QPushButton* bOk_;
    QPushButton* bCancel_;
    bool internal_ = false;
};

// The folder chooser; on OK folder := the chosen folder and true, on Cancel false and folder
// unchanged.
bool SelectDirectory(QString& folder, const QString& hint);

// A folder test that never reports errors itself.
[[nodiscard]] bool DirectoryExistsQuiet(const QString& folder);
// A non-empty path without a trailing "/" gets one.
[[nodiscard]] QString IncludeTrailingBackslash(const QString& path);

} // namespace common
