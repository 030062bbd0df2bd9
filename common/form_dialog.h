#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace common {

// Kinds of a field of the generic dialog.
enum FieldKind : int {
    fkEdit = 0,      // an edit; its text
    fkCombo = 1,     // an editable drop-down list; its text or the chosen entry
    fkCheck = 3,     // a check box
    fkCaption = 255, // a caption alone, wrapped within the width
};

// The generic parameter dialog through which commands ask a handful of values: cleared,
// given a caption and fields one by one, shown modally, then read back by field name. "Ок"
// checks the required fields first. One instance serves the whole program (FormDialog()).
//
// Sizes are the dialog's client area. The layout follows fixed arithmetic: fields start at
// left 8, one row each (8 apart, a row at least 25 high), the input control 8 to the right of
// its caption; every AddField widens the dialog by 20, ArrangeFields sets the width anew.
class TFormDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxFields = 51;
    static constexpr int ButtonPanelHeight = 35;

    explicit TFormDialog(QWidget* parent = nullptr);
    ~TFormDialog() override;

    // Removes every field; the dialog becomes 350 × 90 and "Ок" visible again.
    void ClearDialog();
    void SetDialogCaption(const QString& text);
    // Adds one field. blueCaption shows the caption in blue; sameRow is accepted and has no
    // effect (every field gets a row of its own).
    void AddField(int kind, const QString& caption, const QString& name, const QString& text,
                  bool required, bool enabled, int width, bool blueCaption = false,
                  bool sameRow = false);
    // 0 digits only, 1 a decimal number (12 integer and 4 fraction digits); other names and
    // filters change nothing.
    void SetInputFilter(const QString& name, int filter);
    // Appends entries to a list field, then chooses the entry equal to its text (none when
    // there is none; the text stays).
    void AddComboItem(const QString& name, const QString& item);
    void AddComboItems(const QString& name, const QStringList& items);
    void SetComboIndex(const QString& name, int index);
    // Aligns the input controls in one column.
    void ArrangeFields();

    // mrOk (1) after "Ок" passed the checks, mrCancel (2) after "Отмена" or closing.
    int ShowModal();

    [[nodiscard]] QString GetFieldText(const QString& name) const;
    // The chosen entry of a list field; -1 when none (also when the typed text is none).
    [[nodiscard]] int GetFieldIndex(const QString& name) const;
    [[nodiscard]] bool GetFieldChecked(const QString& name) const;

    // "Ок": the checks of the required fields; at the first failure the field gets the focus
    // and a warning balloon, and false is returned (the dialog stays open).
    bool BSaveClick();

    [[nodiscard]] int FieldCount() const { return count_; }
    [[nodiscard]] int RowTop() const { return rowTop_; }
    [[nodiscard]] QWidget* FieldControl(const QString& name) const;
    [[nodiscard]] QLabel* FieldLabel(const QString& name) const;
    [[nodiscard]] QPushButton* SaveButton() const { return bSave_; }
    [[nodiscard]] QPushButton* CancelButton() const { return bCancel_; }
    // The failure text of the last BSaveClick, empty after a pass.
    [[nodiscard]] const QString& ValidationMessage() const { return validationMessage_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        QWidget* control = nullptr;
        QLabel* label = nullptr;
        bool required = false;
        bool enabled = true;
        int kind = fkEdit;
        QString text;
        int filter = -1;
    };

    const Slot* FindSlot(const QString& name) const;
    void SetFormSize(int width, int height);
    void UpdateContentSize();
    void FormShow();

    std::array<Slot, MaxFields> slots_{};
    int count_ = 0;
    int rowTop_ = 0;
    int rowSpacing_ = 8;
    int width_ = 350;
    int height_ = 90;

    QScrollArea* scrollBox1_;
    QWidget* content_;
    QWidget* panelBtn_;
    QPushButton* bSave_;
    QPushButton* bCancel_;
    QTimer* timer1_;
    QString validationMessage_;
};

// The one generic dialog of the program (made on first use unless made at start).
TFormDialog& FormDialog();
// Makes the instance at start-up, owned by parent.
void CreateFormDialog(QWidget* parent);

} // namespace common
