#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace annotation {

// The wording editor of a plan text: lines separated by CR LF, five buttons that type the
// characters surveyors need, and the keypad's decimal key always typing ".".
class TFormTextEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormTextEdit(QWidget* parent = nullptr);

    // The wording shown; CR LF or LF between lines.
    void SetWording(const QString& text);
    // The wording with CR LF between lines and no leading or trailing line breaks.
    [[nodiscard]] QString Wording() const;

    QWidget* PanelBody = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QWidget* PanelBtn = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
    QToolButton* BInfoSymb1 = nullptr;
    QToolButton* BInfoSymb6 = nullptr;
    QToolButton* BInfoSymb7 = nullptr;
    QToolButton* BInfoSymb8 = nullptr;
    QToolButton* BInfoSymb9 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* SymbolButton(const QString& character);
};

} // namespace annotation
