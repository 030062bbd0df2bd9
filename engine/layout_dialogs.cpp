/*
 * Builds two Qt dialogs, one for a single layout element and one for the page, and writes their
 * values back. Each constructor copies the model's values into widgets, and the model is changed
 * only by a later call of Apply. Lengths in the model are tenths of a millimetre while the boxes
 * show millimetres, so values are divided by 10 on the way in and multiplied on the way out. Since
 * the boxes round, their opening values are recorded last in each constructor, and Apply compares
 * against them to leave unedited numbers exact.
 */
#include "engine/layout_dialogs.h"

#include "engine/map_style_dialog.h"
#include "engine/resource_library.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace engine {

namespace {

// The buttons only end the dialog as accepted or rejected; Apply is not called from here, so the
// caller has to do it after acceptance.
void AddOkCancel(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The button box was created without a parent; adding it to the dialog's layout makes the
    // dialog its owner.
    layout->addWidget(buttons);
}

// The value comes in tenths of a millimetre, but min and max are already millimetres: 2100 shows
// as 210.0, and a minimum of 0.1 means one tenth. Whoever reads the box multiplies by 10 again.
QDoubleSpinBox* Millimetres(double tenths, double min = -10000.0, double max = 10000.0)
{
    auto* box = new QDoubleSpinBox;
    // Range and decimals go before the value, because setValue clamps and rounds to them; under
    // the default maximum of 99.99 a width of 210 would be cut.
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" мм"));
    box->setValue(tenths / 10.0);
    return box;
}

// The position in this table is the stored Align number, row by row with three to a row: 0 is top
// left, 5 is middle right, 8 is bottom right. Reordering the names would change the meaning of
// saved texts.
const char* const kAlignNames[] = {"Вверху слева",     "Вверху по центру", "Вверху справа",
                                   "Посередине слева", "По центру",        "Посередине справа",
                                   "Внизу слева",      "Внизу по центру",  "Внизу справа"};

// Line breaks as the edit box shows them.
QString PlainText(const QString& text)
{
    QString t = text;
    // The pair has to be replaced before the lone carriage return, otherwise one "\r\n" would turn
    // into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Each number box remembers what it showed at opening, so that Apply can tell an edited value
// from one only rounded for showing.
const char* const kShown = "kvzShown";

// Finds boxes through the dialog's child tree, so it must run once every box is laid out and
// filled. A box without the property would compare against 0 and pass for edited at nearly every
// value. QSpinBox is a different class and is not covered.
void RememberShown(QDialog* dialog)
{
    for (QDoubleSpinBox* box : dialog->findChildren<QDoubleSpinBox*>())
        box->setProperty(kShown, box->value());
}

// Exact comparison of doubles works here because both sides are the box's own rounded value.
// Typing the shown number again counts as no edit: a stored 2104.6 shows as 210.5 and stays
// 2104.6.
bool Edited(const QDoubleSpinBox* box)
{
    return box->value() != box->property(kShown).toDouble();
}

} // namespace

// Gives the kind number passed to StyleDialogForm: 1 for line-like elements, maps and directions,
// 2 for closed shapes, 0 for points. With -1 the properties dialog has no style button and
// EditStyle does nothing.
int LytStyleDialogKind(int kind)
{
    switch (kind) {
    case kLytLine:
    case kLytLineUp:
    case kLytPolyline:
    case kLytMap:
    case kLytDirection:
        return 1;
    case kLytRectangle:
    case kLytEllipse:
    case kLytRoundRect:
    case kLytPolygon:
        return 2;
    case kLytPoint:
        return 0;
    default:
        return -1;
    }
}

// Name and frame rows are made for each element; the remaining rows depend on its class, and their
// widgets are created only in the matching branch. Apply tests the classes in the same way, so a
// new branch is needed in both places. The workspace may be null, which leaves the style dialog
// without resources and the map list empty. The element must outlive the dialog.
LytPropertiesForm::LytPropertiesForm(LytElement& element, const Workspace* workspace,
                                     const QStringList& nameSuggestions, QWidget* parent)
    : QDialog(parent), element_(element), resources_(workspace ? &workspace->Resources() : nullptr),
      style_(element.Style())
{
    setWindowTitle(QStringLiteral("Свойства объекта"));
    setObjectName(QStringLiteral("LytPropertiesForm"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    name_ = new QComboBox;
    name_->setEditable(true);
    name_->addItem(QString());
    name_->addItems(nameSuggestions);
    // The combo is editable, so a name that is not among the suggestions is still shown and kept.
    name_->setCurrentText(element.Name());
    form->addRow(QStringLiteral("Имя:"), name_);

    const LytRect b = element.Bounds();
    frame_[0] = Millimetres(b.Left);
    frame_[1] = Millimetres(b.Top);
    // Width and height start at 0.1 mm so that an edit cannot make the frame empty or inverted,
    // while left and top may be negative.
    frame_[2] = Millimetres(b.Width(), 0.1);
    frame_[3] = Millimetres(b.Height(), 0.1);
    auto* place = new QHBoxLayout;
    place->addWidget(frame_[0]);
    place->addWidget(frame_[1]);
    form->addRow(QStringLiteral("Слева, сверху:"), place);
    auto* size = new QHBoxLayout;
    size->addWidget(frame_[2]);
    size->addWidget(frame_[3]);
    form->addRow(QStringLiteral("Ширина, высота:"), size);

    if (LytStyleDialogKind(element.ElementType()) >= 0) {
        auto* styleButton = new QPushButton(QStringLiteral("Стиль..."));
        styleButton->setObjectName(QStringLiteral("StyleButton"));
        connect(styleButton, &QPushButton::clicked, this, &LytPropertiesForm::EditStyle);
        form->addRow(QStringLiteral("Оформление:"), styleButton);
    }

    if (const auto* text = dynamic_cast<const LytText*>(&element)) {
        const TextStyle& ts = text->TextStyle();
        text_ = new QPlainTextEdit(PlainText(text->Text()));
        text_->setMinimumHeight(80);
        form->addRow(QStringLiteral("Текст:"), text_);
        font_ = new QComboBox;
        font_->setEditable(true);
        font_->addItems(QFontDatabase::families());
        font_->setCurrentText(ts.FontName);
        form->addRow(QStringLiteral("Шрифт:"), font_);
        height_ = Millimetres(text->LineHeight(), 0.1, 1000.0);
        form->addRow(QStringLiteral("Высота строки:"), height_);
        auto* flags = new QHBoxLayout;
        bold_ = new QCheckBox(QStringLiteral("Жирный"));
        bold_->setChecked(ts.Bold);
        italic_ = new QCheckBox(QStringLiteral("Курсив"));
        italic_->setChecked(ts.Italic);
        underline_ = new QCheckBox(QStringLiteral("Подчёркнутый"));
        underline_->setChecked(ts.Underline);
        flags->addWidget(bold_);
        flags->addWidget(italic_);
        flags->addWidget(underline_);
        form->addRow(QString(), flags);
        color_ = new ColorButton(ts.Color);
        form->addRow(QStringLiteral("Цвет:"), color_);
        transparent_ = new QCheckBox(QStringLiteral("Прозрачный фон"));
        transparent_->setChecked(ts.Transparent);
        backColor_ = new ColorButton(ts.BackColor);
        auto* back = new QHBoxLayout;
        back->addWidget(transparent_);
        back->addWidget(backColor_);
        form->addRow(QStringLiteral("Фон:"), back);
        align_ = new QComboBox;
        for (const char* n : kAlignNames)
            align_->addItem(QString::fromUtf8(n));
        // An index outside the list would leave the combo without a choice, and Apply would then
        // store -1, so anything outside 0 to 8 shows as entry 0.
        align_->setCurrentIndex(ts.Align >= 0 && ts.Align <= 8 ? ts.Align : 0);
        form->addRow(QStringLiteral("Выравнивание:"), align_);
        angle_ = new QDoubleSpinBox;
        angle_->setRange(-360.0, 360.0);
        angle_->setDecimals(1);
        angle_->setSuffix(QStringLiteral("°"));
        angle_->setValue(text->Option16());
        form->addRow(QStringLiteral("Угол:"), angle_);
    } else if (const auto* map = dynamic_cast<const LytMap*>(&element)) {
        mapName_ = new QComboBox;
        mapName_->setEditable(true);
        // Stored maps are numbered from 1, so the loop includes Count itself.
        if (workspace)
            for (int i = 1; i <= workspace->Maps().Count(); ++i)
                mapName_->addItem(workspace->Maps().Item(i)->Name);
        // Set after the list is filled, because the first item added to an empty combo becomes its
        // current text. A map name missing from the workspace stays as typed text.
        mapName_->setCurrentText(map->MapName());
        form->addRow(QStringLiteral("Карта:"), mapName_);
        mapScale_ = new QDoubleSpinBox;
        mapScale_->setRange(1.0, 1e9);
        mapScale_->setDecimals(0);
        mapScale_->setPrefix(QStringLiteral("1:"));
        // The model keeps the scale as a ratio and the box shows its inverse: 0.0001 becomes
        // 1:10000. A scale of 1:2500.4 shows as 1:2500, which is why Apply writes it only after an
        // edit.
        mapScale_->setValue(std::round(1.0 / map->Scale()));
        form->addRow(QStringLiteral("Масштаб:"), mapScale_);
        mapX_ = new QDoubleSpinBox;
        mapY_ = new QDoubleSpinBox;
        for (QDoubleSpinBox* box : {mapX_, mapY_}) {
            box->setRange(-1e12, 1e12);
            box->setDecimals(3);
            box->setSuffix(QStringLiteral(" м"));
        }
        mapX_->setValue(map->Center().X);
        mapY_->setValue(map->Center().Y);
        auto* centre = new QHBoxLayout;
        centre->addWidget(mapX_);
        centre->addWidget(mapY_);
        form->addRow(QStringLiteral("Центр (X, Y):"), centre);
    } else if (const auto* dir = dynamic_cast<const LytDirection*>(&element)) {
        dirAngle_ = new QSpinBox;
        dirAngle_->setRange(-360, 360);
        dirAngle_->setSuffix(QStringLiteral("°"));
        // Whole degrees within the range are shown without rounding, so Apply can write this value
        // back without an edit check.
        dirAngle_->setValue(dir->Option11());
        form->addRow(QStringLiteral("Поворот:"), dirAngle_);
        dirLetters_ = new QCheckBox(QStringLiteral("Подписи \"С\" и \"Ю\""));
        dirLetters_->setChecked(dir->Option12() != 0);
        form->addRow(QString(), dirLetters_);
    } else if (const auto* pic = dynamic_cast<const LytPicture*>(&element)) {
        picture_ = new QLineEdit(pic->Option11());
        auto* browse = new QPushButton(QStringLiteral("Обзор..."));
        connect(browse, &QPushButton::clicked, this, [this]() {
            const QString file = QFileDialog::getOpenFileName(
                this, QStringLiteral("Выбрать картинку"), picture_->text(),
                QStringLiteral("Изображения (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
            // A cancelled file dialog returns an empty string, and the path already entered is
            // then kept.
            if (!file.isEmpty())
                picture_->setText(file);
        });
        auto* row = new QHBoxLayout;
        row->addWidget(picture_);
        row->addWidget(browse);
        form->addRow(QStringLiteral("Файл:"), row);
    }
    AddOkCancel(this, layout);
    // Has to stay last: a value set after this call would look like an edit by the user.
    RememberShown(this);
}

// Opens on style_, so a second visit continues from the last accepted style. The element gets it
// only when Apply runs.
void LytPropertiesForm::EditStyle()
{
    const int kind = LytStyleDialogKind(element_.ElementType());
    if (kind < 0)
        return;
    StyleDialogForm dialog(style_, kind, resources_, this);
    if (dialog.exec() == QDialog::Accepted)
        style_ = dialog.Result();
}

// Meant to run after the dialog was accepted. Numbers go through Edited first, while names, check
// boxes and colours are simply written back, since their widgets do not round.
void LytPropertiesForm::Apply()
{
    element_.SetName(name_->currentText().trimmed());
    element_.SetStyle(style_);
    // A box still showing what it showed at opening keeps the exact stored value: the boxes
    // round what they show.
    const LytRect b = element_.Bounds();
    const double stored[4] = {b.Left, b.Top, b.Width(), b.Height()};
    double value[4];
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const bool edited = Edited(frame_[i]);
        value[i] = edited ? frame_[i]->value() * 10.0 : stored[i];
        changed = changed || edited;
    }
    // Right and bottom are rebuilt from position plus size, so changing only the left edge moves
    // the element and keeps its width. With a stored width of 2104.6 and left set to 20.0 mm, the
    // frame runs from 200 to 2304.6.
    if (changed)
        element_.Operation4({value[0], value[1], value[0] + value[2], value[1] + value[3]});

    // Only what was changed is written, so that a dialog left as it was changes nothing.
    if (auto* text = dynamic_cast<LytText*>(&element_)) {
        const QString typed = text_->toPlainText();
        // Both sides are compared with plain "\n" breaks, so a text that differs only in its kind
        // of line break is not rewritten.
        if (typed != PlainText(text->Text())) {
            QString stored = typed;
            // The edit box returns bare "\n" only, so this cannot double a carriage return.
            stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            text->SetText(stored);
        }
        // This reference leads into the element itself; the assignments below take effect at once,
        // without a setter.
        TextStyle& ts = text->TextStyle();
        ts.FontName = font_->currentText();
        if (Edited(height_)) {
            // The height is stored as whole tenths: 3.5 mm gives 35. Rounding, not truncating,
            // protects against a product that falls just below the whole number.
            const int height = static_cast<int>(std::lround(height_->value() * 10.0));
            // The text takes its height from one of two fields depending on FixedSize, and only
            // that one is updated.
            if (ts.FixedSize)
                ts.FixedFontSize = height;
            else
                ts.FontHeight = height;
        }
        ts.Bold = bold_->isChecked();
        ts.Italic = italic_->isChecked();
        ts.Underline = underline_->isChecked();
        ts.Color = color_->Color();
        ts.Transparent = transparent_->isChecked();
        ts.BackColor = backColor_->Color();
        ts.Align = align_->currentIndex();
        if (Edited(angle_))
            text->SetOption16(angle_->value());
    } else if (auto* map = dynamic_cast<LytMap*>(&element_)) {
        map->SetMapName(mapName_->currentText().trimmed());
        // The box starts at 1, so the division cannot meet zero.
        if (Edited(mapScale_))
            map->SetScale(1.0 / mapScale_->value());
        // ZoomTo needs both coordinates, so when only one was edited the other comes from the
        // exact centre, not from its box rounded to three decimals.
        if (Edited(mapX_) || Edited(mapY_))
            map->ZoomTo(Edited(mapX_) ? mapX_->value() : map->Center().X,
                        Edited(mapY_) ? mapY_->value() : map->Center().Y);
    } else if (auto* dir = dynamic_cast<LytDirection*>(&element_)) {
        dir->SetOption11(dirAngle_->value());
        dir->SetOption12(dirLetters_->isChecked() ? 1 : 0);
    } else if (auto* pic = dynamic_cast<LytPicture*>(&element_)) {
        pic->SetOption11(picture_->text().trimmed());
    }
}

// ---------------------------------------------------------------------------------------------
// Page settings

LytPageSetupForm::LytPageSetupForm(LayoutDocument& document, QWidget* parent)
    : QDialog(parent), document_(document)
{
    setWindowTitle(QStringLiteral("Свойства шаблона"));
    setObjectName(QStringLiteral("LytPageSetupForm"));
    const LytPage& page = document.Page();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    paper_ = new QComboBox;
    for (int code : LytPage::PaperCodes())
        paper_->addItem(LytPage::PaperName(code), code);
    const int at = paper_->findData(page.Option1());
    // findData gives -1 for a paper code that is not listed, and the last entry is chosen instead.
    paper_->setCurrentIndex(at >= 0 ? at : paper_->count() - 1);
    form->addRow(QStringLiteral("Формат:"), paper_);
    orientation_ = new QComboBox;
    orientation_->addItem(QStringLiteral("Книжная"), kPortrait);
    orientation_->addItem(QStringLiteral("Альбомная"), kLandscape);
    orientation_->setCurrentIndex(page.Option8() == kLandscape ? 1 : 0);
    form->addRow(QStringLiteral("Ориентация:"), orientation_);
    width_ = Millimetres(page.PageWidth(), 10.0);
    height_ = Millimetres(page.PageHeight(), 10.0);
    auto* size = new QHBoxLayout;
    size->addWidget(width_);
    size->addWidget(height_);
    form->addRow(QStringLiteral("Ширина, высота:"), size);

    const LytRect m = page.Margins();
    // The order left, top, right, bottom is shared with Apply, which reads margins_ by the same
    // indexes.
    const double values[4] = {m.Left, m.Top, m.Right, m.Bottom};
    auto* margins = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        margins_[i] = Millimetres(values[i], 0.0, 1000.0);
        margins->addWidget(margins_[i]);
    }
    form->addRow(QStringLiteral("Поля (слева, сверху, справа, снизу):"), margins);
    // Grid spacing is kept in millimetres, not tenths, so this box is built by hand instead of
    // with Millimetres and its value is never scaled.
    grid_ = new QDoubleSpinBox;
    grid_->setRange(0.5, 1000.0);
    grid_->setDecimals(1);
    grid_->setSuffix(QStringLiteral(" мм"));
    grid_->setValue(document.GridSpacing());
    form->addRow(QStringLiteral("Шаг сетки:"), grid_);

    // Connected only now because filling the combos already emits currentIndexChanged, and
    // PaperChosen uses the width and height boxes, which did not exist then.
    connect(paper_, &QComboBox::currentIndexChanged, this, &LytPageSetupForm::PaperChosen);
    connect(orientation_, &QComboBox::currentIndexChanged, this, &LytPageSetupForm::PaperChosen);
    // Called once by hand to lock or unlock the size boxes for the stored format. It may also
    // change their values, so it comes before RememberShown and those changes do not count as
    // edits.
    PaperChosen();
    AddOkCancel(this, layout);
    RememberShown(this);
}

// A known format fixes the size, so its boxes are filled and locked. Any other code unlocks them
// and leaves the last numbers standing, and changing the orientation then does not swap them.
void LytPageSetupForm::PaperChosen()
{
    const int code = paper_->currentData().toInt();
    double w = 0, h = 0;
    const bool known = LytPage::PaperSize(code, w, h);
    width_->setEnabled(!known);
    height_->setEnabled(!known);
    if (!known)
        return;
    const bool landscape = orientation_->currentData().toInt() == kLandscape;
    // Landscape swaps the two sides: a format given as 2100 by 2970 shows as 297.0 by 210.0 mm.
    width_->setValue((landscape ? h : w) / 10.0);
    height_->setValue((landscape ? w : h) / 10.0);
}

// Returns false when the page refuses the chosen size; the document is then unchanged, because all
// work up to that point is done on a copy.
bool LytPageSetupForm::Apply()
{
    LytPage page = document_.Page();
    const int paper = paper_->currentData().toInt();
    const int orientation = orientation_->currentData().toInt();
    // Unedited boxes keep the stored values, which the boxes show rounded.
    const bool sameSize = paper == page.Option1() && orientation == page.Option8() &&
                          !Edited(width_) && !Edited(height_);
    // Assign is skipped when paper, orientation and size are untouched, since passing the rounded
    // boxes would alter a stored size such as 2104.6.
    if (!sameSize &&
        !page.Assign(paper, orientation, width_->value() * 10.0, height_->value() * 10.0))
        return false;
    // Read from the copy after Assign, so unedited margins keep whatever the page holds at this
    // point.
    const LytRect m = page.Margins();
    const double stored[4] = {m.Left, m.Top, m.Right, m.Bottom};
    double margins[4];
    for (int i = 0; i < 4; ++i)
        margins[i] = Edited(margins_[i]) ? margins_[i]->value() * 10.0 : stored[i];
    page.SetMargins({margins[0], margins[1], margins[2], margins[3]});
    // The finished page replaces the document's page in one step, past the only point of failure.
    document_.Page() = page;
    if (Edited(grid_))
        document_.SetGridSpacing(grid_->value());
    return true;
}

} // namespace engine
