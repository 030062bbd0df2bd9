#pragma once

// The five small dialogs of the reference-point constructions: two angles (angular notch),
// two lengths (linear notch, perpendiculars), an angle and a length (survey, polar). They only
// collect and check the values; the caller fills them, shows them and computes the point.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace drawing {

enum class GeoBuildKind { NotchByAngle, NotchByLine, Perpendicular, Survey, Polar };

class TFormGeoBuild : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuild(GeoBuildKind kind, QWidget* parent = nullptr);

    [[nodiscard]] GeoBuildKind Kind() const { return kind_; }

    // The caller's protocol: Filling while it writes the remembered values.
    void SetAngle1(double degrees);
    void SetAngle2(double degrees);
    void SetLength1(double value);
    void SetLength2(double value);
    [[nodiscard]] double Angle1() const;
    [[nodiscard]] double Angle2() const;
    // The lengths as typed; 0 when the text is no number.
    [[nodiscard]] double Length1() const;
    [[nodiscard]] double Length2() const;

    // The checks of OK; a refused value shows a warning balloon at its field.
    bool CheckInput();
    void BOkClick();

    bool Filling = false;
    // The distance between the two base points (the linear notch).
    double BaseDistance = 0;

    QSpinBox* EditAngle1Grad = nullptr;
    QSpinBox* EditAngle1Min = nullptr;
    QSpinBox* EditAngle1Sec = nullptr;
    QSpinBox* EditAngle2Grad = nullptr;
    QSpinBox* EditAngle2Min = nullptr;
    QSpinBox* EditAngle2Sec = nullptr;
    QLineEdit* EditLength1 = nullptr;
    QLineEdit* EditLength2 = nullptr;
    QLabel* LabelLength1Unit = nullptr;
    QLabel* LabelLength2Unit = nullptr;
    // The picture of the construction, 32 × 32.
    QLabel* Image1 = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

private:
    void AddAngleRow(QGroupBox* box, int row, const QString& caption, QSpinBox*& grad,
                     QSpinBox*& min, QSpinBox*& sec);
    void AddLengthRow(QGroupBox* box, int row, const QString& caption, QLineEdit*& edit,
                      QLabel*& unit);
    void EditLengthChange(QLineEdit* edit);
    // Empty text becomes "0"; false (with the parser's message) when the text is no number.
    bool ReadLength(QLineEdit* edit, double& value);
    void Warn(QWidget* at, const QString& text);

    GeoBuildKind kind_;
};

} // namespace drawing
