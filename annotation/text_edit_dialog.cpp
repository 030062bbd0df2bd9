/*
 * Builds a modal editor for a few lines of text, with the editing field on the left and a column
 * of buttons on the right. The caller passes text in with SetWording, runs the dialog and reads
 * the result with Wording after it was accepted. Inside the field lines are separated by LF alone;
 * the two methods convert on the way in and out. Key presses in the field pass through eventFilter
 * first, and showEvent places the caret each time the dialog appears.
 */
#include "annotation/text_edit_dialog.h"

#include "common/form_font.h"
#include "common/text_routines.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace annotation {

TFormTextEdit::TFormTextEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Редактировать текст"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(485, 296);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PanelBody = new QWidget(this);
    auto* body = new QVBoxLayout(PanelBody);
    body->setContentsMargins(10, 10, 10, 10);
    RichEdit1 = new QPlainTextEdit(PanelBody);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The field has the focus while the user types and gets the keys before the dialog does, so
    // the filter has to sit on the field itself.
    RichEdit1->installEventFilter(this);
    body->addWidget(RichEdit1);
    outer->addWidget(PanelBody, 1);

    PanelBtn = new QWidget(this);
    PanelBtn->setFixedWidth(89);
    auto* buttons = new QVBoxLayout(PanelBtn);
    BOK = new QPushButton(QString::fromUtf8("Ок"), PanelBtn);
    // Enter pressed in the text field still starts a new line, because the field handles that key
    // itself.
    BOK->setDefault(true);
    BCancel = new QPushButton(QString::fromUtf8("Отмена"), PanelBtn);
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    buttons->addStretch(1);
    auto* symbols = new QHBoxLayout;
    symbols->setSpacing(1);
    // SymbolButton parents each button to PanelBtn, so the panel must exist by now. Five buttons
    // of 15 pixels with 1 between them take 79 of the 89 pixels.
    BInfoSymb1 = SymbolButton(QStringLiteral("'"));
    BInfoSymb6 = SymbolButton(QStringLiteral("I"));
    BInfoSymb7 = SymbolButton(QStringLiteral("V"));
    BInfoSymb8 = SymbolButton(QStringLiteral("X"));
    BInfoSymb9 = SymbolButton(QString(QChar(0x00B0)));
    for (QToolButton* b : {BInfoSymb1, BInfoSymb6, BInfoSymb7, BInfoSymb8, BInfoSymb9})
        symbols->addWidget(b);
    buttons->addLayout(symbols);
    outer->addWidget(PanelBtn);

    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, BOK, &QPushButton::click);
    addAction(save);

    common::EnlargeFontIfBig(this);
}

QToolButton* TFormTextEdit::SymbolButton(const QString& character)
{
    auto* b = new QToolButton(PanelBtn);
    b->setText(character);
    b->setToolTip(QString::fromUtf8("Вставить спец.символ"));
    b->setAutoRaise(true);
    b->setFixedSize(15, 17);
    // Without focus of its own, a click leaves the caret and the selection in the text field
    // active.
    b->setFocusPolicy(Qt::NoFocus);
    // Typed as if from the keyboard: it replaces the selection or goes in at the caret.
    connect(b, &QToolButton::clicked, this, [this, character] {
        RichEdit1->insertPlainText(character);
        RichEdit1->setFocus();
    });
    return b;
}

void TFormTextEdit::SetWording(const QString& text)
{
    QString t = text;
    // CR LF pairs go first. If single CRs were replaced first, each pair would become two line
    // breaks. "A\r\nB\rC" becomes "A\nB\nC".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    RichEdit1->setPlainText(t);
}

QString TFormTextEdit::Wording() const
{
    QString t = RichEdit1->toPlainText();
    // The field returns LF between lines, so each one becomes a pair, and then the ends are
    // trimmed: "A\nB\n" gives "A\r\nB".
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return common::TrimCharset(t, QStringLiteral("\r\n"));
}

void TFormTextEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on showing because setPlainText puts the caret back at the start. It ends up after the
    // last character of the first line.
    QTextCursor c(RichEdit1->document()->firstBlock());
    c.movePosition(QTextCursor::EndOfBlock);
    RichEdit1->setTextCursor(c);
    RichEdit1->setFocus();
}

bool TFormTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RichEdit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            BCancel->click();
            return true;
        }
        // The keypad's decimal key types "." whatever the keyboard layout gives.
        if ((key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period ||
             key->key() == Qt::Key_Delete) &&
            !key->text().isEmpty() && key->text() != QLatin1String(".")) {
            // A layout with a decimal comma sends ",", which is replaced here; returning true
            // keeps the comma itself from being typed too. A keypad Delete that carries no text
            // does not get this far and still deletes.
            RichEdit1->insertPlainText(QStringLiteral("."));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace annotation
