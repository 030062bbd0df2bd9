#pragma once

// The page of the print module written as a picture: PNG, JPEG or BMP, at the standard
// resolution (the layout control writes it) or the improved one (1.5 times as many pixels a
// millimetre).

#include <QDialog>
#include <QSize>
#include <QString>

class QRadioButton;

namespace engine {
class LayoutControl;
} // namespace engine

namespace output {

// "Выбрать качество". The choice is remembered for the program run (also when cancelled).
class TFormAskImageQuality : public QDialog {
    Q_OBJECT
public:
    explicit TFormAskImageQuality(QWidget* parent = nullptr);
    // 0 standard, 1 improved.
    int Quality() const;
    QRadioButton* RadioButton1() const { return radio1_; }
    QRadioButton* RadioButton2() const { return radio2_; }

    static int LastImageQuality();
    static void SetLastImageQuality(int quality);

    void done(int result) override;

private:
    QRadioButton* radio1_;
    QRadioButton* radio2_;
};

// The improved picture's size for a page in tenths of a millimetre (an A4 portrait page gives
// 1268 x 1794 pixels).
QSize ImprovedImageSize(double pageWidth, double pageHeight);

// Writes the page to target (its extension picks the format, in any letter case: .png, .jpg,
// .bmp) at quality 0 or 1. False with the message shown to the user in error; a target of
// another extension is refused before anything is deleted.
bool ExportLayoutImage(engine::LayoutControl& layout, const QString& target, int quality,
                       QString* error);

} // namespace output
