#pragma once

#include "project/tool_code.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace project {

// The typed-input panel of the drawing tools: the next step of the running tool typed instead
// of clicked. One panel is made at start and reused; the tool state enables the edits a tool
// takes, and the panel shows exactly the rows whose first edit is enabled. Thicknesses and
// widths are centimetres, lengths and sides metres, angles degrees, always with ".".
class TFormAskParams : public QDialog {
    Q_OBJECT
public:
    explicit TFormAskParams(QWidget* parent = nullptr);
    ~TFormAskParams() override;

    // The tool the panel is shown for (the length row stays for the click-by-click tools).
    ToolCode ToolMode = kToolNone;
    // Enter after the checks passed: stores and hands the values on; true closes the panel.
    std::function<bool()> OnSave;

    // Rows shown by their enabled edits, the focus, the height.
    void FormShow();
    // Enter: the checks (the first failure gets a balloon at its edit and keeps the panel
    // open), then OnSave.
    void BSaveClick();
    // Esc: closes, nothing stored.
    void BCancelClick();

    QLabel* Label7 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel5 = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* EditWallThick = nullptr;
    QLineEdit* EditWallLen = nullptr;
    QLineEdit* EditWallAngle = nullptr;
    QLineEdit* EditThick1 = nullptr;
    QLineEdit* EditThick2 = nullptr;
    QLineEdit* EditSide1 = nullptr;
    QLineEdit* EditSide2 = nullptr;
    QLineEdit* EditRectHeight = nullptr;
    QLineEdit* EditRectWidth = nullptr;
    QLineEdit* EditCircleHeight = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
};

// The first enabled edit whose text does not pass, in the panel's order, with the message.
struct AskParamsFailure {
    QLineEdit* edit = nullptr;
    QString message;
};
[[nodiscard]] std::optional<AskParamsFailure> ValidateAskParams(const TFormAskParams& form,
                                                                ToolCode toolMode);

// The texts of the checks.
[[nodiscard]] QString NoValueText();
[[nodiscard]] QString BadValueText();
[[nodiscard]] QString NotPositiveText();
[[nodiscard]] QString ZeroValueText();

} // namespace project
