/*
 * Builds two fixed-size dialogs in code: one edits the wall material colours, the other an entry
 * with a name, a type and three styles. Both use the helpers at the top, which set up the window
 * and the button row but leave the OK click to each dialog, because both end with mrYes. The
 * colour dialog keeps a copy of the slots it was given and lays the boxes' colours over that copy
 * when asked for the result. The entry dialog keeps its styles in an array by kind, and the same
 * index 0 to 2 ties together the type list, the picker buttons and the previews.
 */
#include "styles/style_forms.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/messages.h"
#include "engine/resource_library.h"
#include "styles/abris_library.h"
#include "styles/style_controls.h"
#include "styles/style_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace styles {

namespace {

// The rows of the wall-material form top to bottom: caption and colour box number.
struct MaterialRow {
    const char* caption;
    int box;
};
// Each box number from 1 to 11 must occur exactly once, because the constructor fills boxes_ from
// these rows and Colors() dereferences every box. The order of the rows is free: box 7 stands
// tenth.
constexpr MaterialRow kMaterialRows[] = {
    {"Бетон", 1},     {"Кирпич", 2},        {"Камень", 3},       {"Дерево", 4},
    {"Облицовка", 5}, {"Шлакоблок", 6},     {"Железобетон", 8},  {"Металл", 9},
    {"Ракушняк", 10}, {"Настраиваемый", 7}, {"Перегородка", 11},
};

// Slot of colour box n: boxes 1-7 slots 1-7, boxes 8-11 slots 9-12.
int SlotOfBox(int box)
{
    // No box leads to slot 8: box 7 gives slot 7, box 8 gives slot 9 and box 11 gives slot 12.
    return box <= 7 ? box : box + 1;
}

// Cancel is wired to reject() here, while OK stays unconnected: the caller has to connect it
// through the returned pointer. The button box has no parent until the caller adds it to a layout.
QDialogButtonBox* OkCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel,
                           const QString& okText)
{
    auto* buttons = new QDialogButtonBox;
    ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    cancel = buttons->addButton(QString::fromUtf8("Отмена"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

void FixedDialog(QDialog* dialog, const QString& caption)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    common::EnlargeFontIfBig(dialog);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormWallMaterialEdit::TFormWallMaterialEdit(const WallColors& colors, QWidget* parent)
    : QDialog(parent), colors_(colors)
{
    setObjectName(QStringLiteral("FormWallMaterialEdit"));
    FixedDialog(this, QString::fromUtf8("Материалы стен"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const MaterialRow& row : kMaterialRows) {
        auto* box = new ColorBox(colors[SlotOfBox(row.box)]);
        box->setObjectName(QStringLiteral("ColorBox") + QString::number(row.box));
        box->setMinimumWidth(160);
        // Stored by box number, not by row: the row of box 8 reads slot 9 and goes to index 7.
        boxes_[static_cast<std::size_t>(row.box - 1)] = box;
        form->addRow(QString::fromUtf8(row.caption), box);
    }
    layout->addLayout(form);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addWidget(OkCancel(this, ok, cancel, QString::fromUtf8("ОК")));
    // The caller has to compare the result of exec() with mrYes, not with QDialog::Accepted.
    connect(ok, &QPushButton::clicked, this, [this] { done(common::mrYes); });
    // The window takes the size hint of its layout, so it cannot be resized by hand and still fits
    // an enlarged font.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Gives null for a number outside 1 to KeyCount.
ColorBox* TFormWallMaterialEdit::Box(int n) const
{
    return n >= 1 && n <= WallColors::KeyCount ? boxes_[static_cast<std::size_t>(n - 1)] : nullptr;
}

WallColors TFormWallMaterialEdit::Colors() const
{
    // The loop below leaves slot 8 out, so its value has to come from the copy made at
    // construction.
    WallColors result = colors_;
    for (int n = 1; n <= WallColors::KeyCount; ++n)
        result[SlotOfBox(n)] = Box(n)->Color();
    return result;
}

// ---------------------------------------------------------------------------------------------

TFormLibAbrisItem::TFormLibAbrisItem(engine::Style symbol, engine::Style line, engine::Style region,
                                     const engine::Resources* resources,
                                     std::function<bool(engine::Style&, int)> styleDialog,
                                     QWidget* parent)
    : QDialog(parent), styles_{symbol, line, region}, resources_(resources),
      styleDialog_(std::move(styleDialog))
{
    setObjectName(QStringLiteral("FormLibAbrisItem"));
    FixedDialog(this, QString::fromUtf8("Редактировать стиль абриса"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EStyleName = new QLineEdit;
    EStyleName->setObjectName(QStringLiteral("EStyleName"));
    EStyleName->setMinimumWidth(220);
    EStyleType = new QComboBox;
    EStyleType->setObjectName(QStringLiteral("EStyleType"));
    EStyleType->addItems(
        {QString::fromUtf8("Символ"), QString::fromUtf8("Линия"), QString::fromUtf8("Регион")});
    // Adding items to an empty combo box selects the first one; this undoes it, so that the user
    // has to choose a type.
    EStyleType->setCurrentIndex(-1);
    EStyleFav = new QCheckBox(QString::fromUtf8("Избранный"));
    EStyleFav->setObjectName(QStringLiteral("EStyleFav"));
    form->addRow(QString::fromUtf8("Название"), EStyleName);
    form->addRow(QString::fromUtf8("Тип"), EStyleType);
    form->addRow(QString(), EStyleFav);
    layout->addLayout(form);
    auto* group = new QGroupBox(QString::fromUtf8("Стиль"));
    auto* pickers = new QHBoxLayout(group);
    // Makes one picker button. The click handler captures kind by value because it outlives this
    // constructor.
    const auto picker = [&](const char* name, int kind) {
        auto* b = new QPushButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(80, 40);
        b->setIconSize(QSize(60, 40));
        connect(b, &QPushButton::clicked, this, [this, kind] { Pick(kind); });
        pickers->addWidget(b);
        return b;
    };
    BPickStyleSymbol = picker("BPickStyleSymbol", 0);
    BPickStyleLine = picker("BPickStyleLine", 1);
    BPickStyleRegion = picker("BPickStyleRegion", 2);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this, ButtonOK, ButtonCancel, QString::fromUtf8("Ок")));
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        if (ValidateInput())
            done(common::mrYes);
    });
    // Connected only after the three buttons exist, since the slot dereferences them.
    connect(EStyleType, &QComboBox::currentIndexChanged, this,
            &TFormLibAbrisItem::UpdateStylePreviews);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    UpdateStylePreviews();
}

const engine::Style& TFormLibAbrisItem::StyleOf(int kind) const
{
    // An index out of range is clamped: -1, no type chosen, gives the symbol style, and 3 gives
    // the region style.
    return styles_[static_cast<std::size_t>(std::clamp(kind, 0, 2))];
}

// Enables only the picker of the chosen type, none of them at index -1, and redraws all three
// icons from styles_.
void TFormLibAbrisItem::UpdateStylePreviews()
{
    const int kind = EStyleType->currentIndex();
    BPickStyleSymbol->setEnabled(kind == 0);
    BPickStyleLine->setEnabled(kind == 1);
    BPickStyleRegion->setEnabled(kind == 2);
    const QSize size(60, 40);
    // The previews as the dialog draws them: a ring inset by 3, a line at half height, the
    // symbol near the centre.
    QImage region(size, QImage::Format_RGB32);
    region.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter p(&region);
        DrawStylePreview(p, QRect(2, 2, 53, 33), styles_[2], PreviewKind::Region, resources_);
    }
    BPickStyleRegion->setIcon(QIcon(QPixmap::fromImage(region)));
    QImage line(size, QImage::Format_RGB32);
    line.fill(Qt::white);
    {
        QPainter p(&line);
        DrawStylePreview(p, QRect(2, 8, 53, 21), styles_[1], PreviewKind::Line, resources_);
    }
    BPickStyleLine->setIcon(QIcon(QPixmap::fromImage(line)));
    QImage symbol(size, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    {
        QPainter p(&symbol);
        DrawStylePreview(p, QRect(0, 0, 57, 37), styles_[0], PreviewKind::Symbol, resources_);
    }
    BPickStyleSymbol->setIcon(QIcon(QPixmap::fromImage(symbol)));
}

void TFormLibAbrisItem::Pick(int kind)
{
    // The dialog function gets the stored style by reference and nothing is restored here, so it
    // must leave the style alone when it returns false. An empty function makes the click do
    // nothing.
    if (styleDialog_ && styleDialog_(styles_[static_cast<std::size_t>(kind)], kind))
        UpdateStylePreviews();
}

// An empty problem text means the entry is accepted. Otherwise the dialog stays open, with the
// focus and the balloon on one field.
bool TFormLibAbrisItem::ValidateInput()
{
    const QString problem = AbrisEntryProblem(EStyleName->text(), EStyleType->currentIndex());
    if (problem.isEmpty())
        return true;
    // The type list is pointed at while no type is chosen, the name field otherwise. The cast
    // gives both branches a common pointer type.
    QWidget* at = EStyleType->currentIndex() < 0 ? static_cast<QWidget*>(EStyleType) : EStyleName;
    at->setFocus();
    common::ShowBalloonHint(QString::fromUtf8("Предупреждение"), problem, 2, at);
    return false;
}

} // namespace styles
