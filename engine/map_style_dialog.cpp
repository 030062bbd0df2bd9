/*
 * Builds the modal forms that edit a map's symbol, line, region and text styles and its snapping
 * options. A constructor copies the given values into widgets, and Result() reads the widgets back
 * into a new value, so the caller's own object is not written to. Result() does not look at which
 * button closed the dialog, so the caller has to check for acceptance first. Several style fields
 * hold tenths while the widgets show whole units, so each factor of 10 in a constructor has its
 * inverse in Result(). Code lists draw their samples through the resource libraries while the
 * dialog is being built.
 */
#include "engine/map_style_dialog.h"

#include "engine/map_events.h"
#include "engine/resource_library.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace engine {

namespace {

constexpr QSize kSampleSize(48, 18);

// Packs red into the lowest byte, then green, then blue, and drops alpha: red 255, green 128, blue
// 0 gives 0x0080FF.
ColorRef FromQColor(const QColor& c)
{
    return static_cast<ColorRef>(c.red()) | (static_cast<ColorRef>(c.green()) << 8) |
           (static_cast<ColorRef>(c.blue()) << 16);
}

// The spin box has no parent here; the form layout it is added to gives it one, and the dialog
// then owns it.
QDoubleSpinBox* Spin(const QString& name, double min, double max, int decimals, double value)
{
    auto* spin = new QDoubleSpinBox;
    spin->setObjectName(name);
    // The C locale keeps the dot as decimal separator whatever the system's language.
    spin->setLocale(QLocale::c());
    // Range and decimals come before the value, because the spin box clamps and rounds on
    // setValue. With the default upper limit of 99.99, a value of 500 set first would be cut down.
    spin->setRange(min, max);
    spin->setDecimals(decimals);
    spin->setValue(value);
    return spin;
}

QCheckBox* Check(const QString& name, const QString& text, bool on)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

// Call it last in a constructor, since the buttons go to the bottom of the layout as it stands. OK
// ends the dialog as accepted; Cancel ends it as rejected.
void AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// The code of a combo's current item.
int CodeOf(const QComboBox* combo, int fallback)
{
    // An index of -1 means nothing is selected. Its empty data would convert to 0 and pass for a
    // real code, so the fallback is returned instead.
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : fallback;
}

} // namespace

// SetColor needs button_, which the initialiser list has already made. The ColorChanged it emits
// here reaches nobody, as no slot can be connected yet.
ColorButton::ColorButton(ColorRef color, QWidget* parent)
    : QWidget(parent), button_(new QPushButton), color_(color)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, &ColorButton::Pick);
    SetColor(color);
}

void ColorButton::SetColor(ColorRef color)
{
    // Only the 24 colour bits are kept, so 0xFF0080FF becomes 0x0080FF and Color() can differ from
    // the value passed in.
    color_ = color & 0xFFFFFF;
    QPixmap swatch(kSampleSize);
    swatch.fill(ToQColor(color_));
    button_->setIcon(QIcon(swatch));
    button_->setIconSize(kSampleSize);
    // Emitted even when the colour is unchanged. A slot that calls SetColor on the same button
    // must stop itself, or the two call each other without end.
    Q_EMIT ColorChanged();
}

void ColorButton::Pick()
{
    // A cancelled colour dialog returns an invalid colour, and then the old one stays and no
    // signal is sent.
    const QColor c = QColorDialog::getColor(ToQColor(color_), this);
    if (c.isValid())
        SetColor(FromQColor(c));
}

// ---------------------------------------------------------------------------------------------

StyleDialogForm::StyleDialogForm(const Style& style, int kind, const Resources* resources,
                                 QWidget* parent)
    : QDialog(parent), style_(style), kind_(kind), resources_(resources)
{
    static const char* const kTitles[] = {"Стиль символа", "Стиль линии", "Стиль области"};
    // A kind outside the range is treated as a region. This must precede the title lookup, which
    // uses kind_ as an array index.
    if (kind_ < kStyleKindPoint || kind_ > kStyleKindRegion)
        kind_ = kStyleKindRegion;
    setWindowTitle(QString::fromUtf8(kTitles[kind_]));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    // Made before the branches because each kind shows it, but in a different row: last for a
    // symbol, after the width for a line. The branch that adds it also gives it its parent.
    color_ = new ColorButton(style.Color);
    color_->setObjectName(QStringLiteral("Color"));
    if (kind_ == kStyleKindPoint) {
        symbolCode_ = CodeCombo(QStringLiteral("SymbolCode"), style.SymbolCode);
        form->addRow(QString::fromUtf8("Символ:"), symbolCode_);
        // The style holds tenths of a point, so 120 shows as 12.0. A size beyond the range is
        // clamped here and comes back clamped from Result().
        symbolSize_ = Spin(QStringLiteral("SymbolSize"), 0.0, 1000.0, 1, style.SymbolSize / 10.0);
        form->addRow(QString::fromUtf8("Размер, пт:"), symbolSize_);
        // Tenths of a degree in the style: 450 shows as 45.0.
        symbolAngle_ =
            Spin(QStringLiteral("SymbolAngle"), -360.0, 360.0, 1, style.SymbolAngle / 10.0);
        form->addRow(QString::fromUtf8("Угол, град:"), symbolAngle_);
        form->addRow(QString::fromUtf8("Цвет:"), color_);
    } else {
        lineStyle_ = CodeCombo(QStringLiteral("LineStyle"), style.LineStyle);
        form->addRow(QString::fromUtf8("Тип линии:"), lineStyle_);
        // Tenths of a millimetre in the style: 25 shows as 2.5.
        lineWidth_ = Spin(QStringLiteral("LineWidth"), 0.0, 100.0, 1, style.LineWidth / 10.0);
        // One click of the arrows is then one stored unit; the default step of 1.0 would jump ten.
        lineWidth_->setSingleStep(0.1);
        form->addRow(QString::fromUtf8("Толщина, мм:"), lineWidth_);
        form->addRow(QString::fromUtf8("Цвет линии:"), color_);
    }
    // A region keeps the line rows above for its outline and adds the fill rows. For the other
    // kinds the fill pointers stay null, so Result() must test kind_ before using them.
    if (kind_ == kStyleKindRegion) {
        fillStyle_ = CodeCombo(QStringLiteral("FillStyle"), style.FillStyle);
        form->addRow(QString::fromUtf8("Заливка:"), fillStyle_);
        fillColor_ = new ColorButton(style.FillColor);
        fillColor_->setObjectName(QStringLiteral("FillColor"));
        form->addRow(QString::fromUtf8("Цвет заливки:"), fillColor_);
        fillBackColor_ = new ColorButton(style.FillBackColor);
        fillBackColor_->setObjectName(QStringLiteral("FillBackColor"));
        form->addRow(QString::fromUtf8("Цвет фона:"), fillBackColor_);
        fillTransparent_ = Check(QStringLiteral("FillTransparent"),
                                 QString::fromUtf8("Прозрачный фон"), style.FillTransparent);
        form->addRow(QString(), fillTransparent_);
    }
    AddButtons(this, layout);
}

// The code travels as the item's data, which findData and CodeOf rely on; the text is for show
// only. The name is substituted last, so a "%1" inside it is left alone.
void StyleDialogForm::AddCode(QComboBox* combo, int code, const QString& name,
                              const QIcon& icon) const
{
    const QString text =
        name.isEmpty() ? QString::number(code) : QStringLiteral("%1 — %2").arg(code).arg(name);
    combo->addItem(icon, text, code);
}

// objectName is more than a label: it picks the library, the built-in names and the style field
// that the samples vary, and a name that is neither SymbolCode nor LineStyle means fills. Built-in
// codes come first, then the library's. It reads style_ and resources_, so both must be set before
// the call.
QComboBox* StyleDialogForm::CodeCombo(const QString& objectName, int current)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setIconSize(kSampleSize);
    // Samples in black on white, as the libraries draw them.
    Style sample = style_;
    sample.Color = 0;
    sample.FillColor = 0;
    sample.FillBackColor = 0xFFFFFF;
    sample.FillTransparent = false;
    // The style's own width is used for the samples, but at least 1, so that a zero width does not
    // reach the drawing code.
    sample.LineWidth = std::max(style_.LineWidth, 1);
    // A fixed 10 pt and no rotation make the symbols comparable whatever size and angle the edited
    // style has.
    sample.SymbolSize = 100;
    sample.SymbolAngle = 0.0;
    auto icon = [&](int code) {
        QPixmap pix(kSampleSize);
        pix.fill(Qt::white);
        // Without resources there is nothing to draw with, and the built-in codes get a blank
        // white sample.
        if (!resources_)
            return QIcon(pix);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        // A fresh copy for each code, so that one sample's code does not carry over into the next.
        Style s = sample;
        if (objectName == QLatin1String("SymbolCode")) {
            s.SymbolCode = code;
            resources_->SymbolLibrary().DrawSymbol(
                p, QPointF(kSampleSize.width() / 2.0, kSampleSize.height() / 2.0), s);
        } else if (objectName == QLatin1String("LineStyle")) {
            s.LineStyle = code;
            // A level line at half height with 3 pixels free at both ends, from (3, 9) to (45, 9)
            // in the 48 by 18 sample.
            resources_->LineLibrary().DrawLine(
                p,
                QPolygonF({QPointF(3, kSampleSize.height() / 2.0),
                           QPointF(kSampleSize.width() - 3, kSampleSize.height() / 2.0)}),
                s);
        } else {
            s.FillStyle = code;
            // Inset by one pixel on every side, which leaves 46 by 16 for the fill.
            resources_->FillLibrary().DrawFill(
                p, QPolygonF(QRectF(QPointF(1, 1), QSizeF(kSampleSize) - QSizeF(2, 2))), s);
        }
        return QIcon(pix);
    };
    // Indexed by the code itself, so its order and length must match kLineSolid to kLineNone. A
    // new built-in line style needs a name here too.
    static const char* const kLineNames[] = {
        "Сплошная", "Штрих", "Пунктир", "Штрих-пунктир", "Штрих-пунктир-пунктир", "Нет линии"};
    // Indexed by code in the same way, up to kLastBuiltinFillStyle.
    static const char* const kFillNames[] = {
        "Сплошная",     "Нет заливки",         "Горизонтальная",
        "Вертикальная", "Прямая диагональная", "Обратная диагональная",
        "Клетка",       "Косая клетка"};
    if (objectName == QLatin1String("SymbolCode")) {
        // Symbols have no built-in entries: without resources the list holds just the current
        // code, added further down.
        if (resources_) {
            const SymbolLibrary& lib = resources_->SymbolLibrary();
            // Library positions run from 1 to Count() inclusive, and CodeAt turns a position into
            // the code that is stored.
            for (int i = 1; i <= lib.Count(); ++i)
                AddCode(combo, lib.CodeAt(i), lib.Name(lib.CodeAt(i)), icon(lib.CodeAt(i)));
        }
    } else if (objectName == QLatin1String("LineStyle")) {
        for (int code = kLineSolid; code <= kLineNone; ++code)
            AddCode(combo, code, QString::fromUtf8(kLineNames[code]), icon(code));
        if (resources_) {
            const LineLibrary& lib = resources_->LineLibrary();
            for (int i = 1; i <= lib.Count(); ++i)
                AddCode(combo, lib.CodeAt(i), lib.Name(lib.CodeAt(i)), icon(lib.CodeAt(i)));
        }
    } else {
        for (int code = kFillSolid; code <= kLastBuiltinFillStyle; ++code)
            AddCode(combo, code, QString::fromUtf8(kFillNames[code]), icon(code));
        if (resources_) {
            const FillLibrary& lib = resources_->FillLibrary();
            for (int i = 1; i <= lib.Count(); ++i)
                AddCode(combo, lib.CodeAt(i), lib.Name(lib.CodeAt(i)), icon(lib.CodeAt(i)));
        }
    }
    // The first match wins, so if a library repeats a built-in code, the built-in entry is the one
    // selected.
    int index = combo->findData(current);
    if (index < 0) {
        // A code no library holds stays as it is.
        AddCode(combo, current, QString(), QIcon());
        // addItem appends, so the entry just added is the last one.
        index = combo->count() - 1;
    }
    // The combo selects its first item by itself as soon as it is filled. Without this line an
    // untouched dialog would return that first code instead of the style's.
    combo->setCurrentIndex(index);
    return combo;
}

Style StyleDialogForm::Result() const
{
    Style s = style_;
    s.Color = color_->Color();
    // Symbols return early because the line and fill widgets were not created for them.
    if (kind_ == kStyleKindPoint) {
        s.SymbolCode = CodeOf(symbolCode_, s.SymbolCode);
        // Back to tenths: 12.0 gives 120. Rounding is used because a bare cast would lose a tenth
        // if the product fell just under a whole number.
        s.SymbolSize = static_cast<int>(std::lround(symbolSize_->value() * 10.0));
        s.SymbolAngle = symbolAngle_->value() * 10.0;
        return s;
    }
    s.LineStyle = CodeOf(lineStyle_, s.LineStyle);
    s.LineWidth = static_cast<int>(std::lround(lineWidth_->value() * 10.0));
    if (kind_ == kStyleKindRegion) {
        s.FillStyle = CodeOf(fillStyle_, s.FillStyle);
        s.FillColor = fillColor_->Color();
        s.FillBackColor = fillBackColor_->Color();
        s.FillTransparent = fillTransparent_->isChecked();
    }
    return s;
}

// ---------------------------------------------------------------------------------------------

TextStyleDialogForm::TextStyleDialogForm(const TextStyle& style, QWidget* parent)
    : QDialog(parent), style_(style)
{
    setWindowTitle(QString::fromUtf8("Стиль текста"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    font_ = new QComboBox;
    font_->setObjectName(QStringLiteral("FontName"));
    // Editable, so a family that is not installed on this machine can still be typed in.
    font_->setEditable(true);
    font_->addItems(QFontDatabase::families());
    // A missing font is added to the list, so the style's own name remains available after the
    // user tries others.
    if (font_->findText(style.FontName) < 0)
        font_->addItem(style.FontName);
    // On an editable combo this sets the text and not the index, which is why Result() reads
    // currentText().
    font_->setCurrentText(style.FontName);
    form->addRow(QString::fromUtf8("Шрифт:"), font_);

    // Three decimals, so a height of 2.3456 is shown as 2.346 and comes back that way even if
    // untouched.
    height_ = Spin(QStringLiteral("FontHeight"), 0.0, 100000.0, 3, style.FontHeight);
    form->addRow(QString::fromUtf8("Высота, м:"), height_);
    width_ = Spin(QStringLiteral("FontWidth"), 0.0, 100000.0, 3, style.FontWidth);
    form->addRow(QString::fromUtf8("Ширина, м (0 — по шрифту):"), width_);
    fixed_ = Check(QStringLiteral("FixedSize"), QString::fromUtf8("Постоянный размер на экране"),
                   style.FixedSize);
    form->addRow(QString(), fixed_);
    // Tenths of a millimetre in the style: 35 shows as 3.5. The box stays editable whether or not
    // the fixed size is checked, and both heights are returned.
    fixedSize_ = Spin(QStringLiteral("FixedFontSize"), 0.0, 1000.0, 1, style.FixedFontSize / 10.0);
    form->addRow(QString::fromUtf8("Высота на экране, мм:"), fixedSize_);
    // Plain degrees here, unlike the symbol angle, which is kept in tenths.
    angle_ = Spin(QStringLiteral("Angle"), -360.0, 360.0, 1, style.Angle);
    form->addRow(QString::fromUtf8("Угол, град:"), angle_);

    // Row by row from the top, left to right, so the code is row * 3 + column: 5 is row 1, column
    // 2, the middle right.
    static const char* const kAligns[] = {
        "Сверху слева",      "Сверху по центру", "Сверху справа",   "Посередине слева", "По центру",
        "Посередине справа", "Снизу слева",      "Снизу по центру", "Снизу справа"};
    align_ = new QComboBox;
    align_->setObjectName(QStringLiteral("Align"));
    for (int i = 0; i < 9; ++i)
        align_->addItem(QStringLiteral("%1 — %2").arg(i).arg(QString::fromUtf8(kAligns[i])), i);
    // Codes outside 0 to 8 go to the nearest end, 12 to 8 and -1 to 0, so an item is always
    // selected for Result() to read.
    align_->setCurrentIndex(std::clamp(style.Align, 0, 8));
    form->addRow(QString::fromUtf8("Привязка:"), align_);

    bold_ = Check(QStringLiteral("Bold"), QString::fromUtf8("Жирный"), style.Bold);
    italic_ = Check(QStringLiteral("Italic"), QString::fromUtf8("Курсив"), style.Italic);
    underline_ =
        Check(QStringLiteral("Underline"), QString::fromUtf8("Подчёркнутый"), style.Underline);
    strikeout_ =
        Check(QStringLiteral("Strikeout"), QString::fromUtf8("Зачёркнутый"), style.Strikeout);
    shadow_ = Check(QStringLiteral("Shadow"), QString::fromUtf8("С тенью"), style.Shadow);
    transparent_ = Check(QStringLiteral("Transparent"), QString::fromUtf8("Прозрачный фон"),
                         style.Transparent);
    for (QCheckBox* box : {bold_, italic_, underline_, strikeout_, shadow_, transparent_})
        form->addRow(QString(), box);

    color_ = new ColorButton(style.Color);
    color_->setObjectName(QStringLiteral("Color"));
    form->addRow(QString::fromUtf8("Цвет текста:"), color_);
    backColor_ = new ColorButton(style.BackColor);
    backColor_->setObjectName(QStringLiteral("BackColor"));
    form->addRow(QString::fromUtf8("Цвет фона:"), backColor_);
    AddButtons(this, layout);
}

TextStyle TextStyleDialogForm::Result() const
{
    TextStyle s = style_;
    // A blank or all-space name is ignored and the font the dialog opened with is kept; otherwise
    // outer spaces are dropped.
    s.FontName =
        font_->currentText().trimmed().isEmpty() ? style_.FontName : font_->currentText().trimmed();
    s.FontHeight = height_->value();
    s.FontWidth = width_->value();
    s.FixedSize = fixed_->isChecked();
    s.FixedFontSize = static_cast<int>(std::lround(fixedSize_->value() * 10.0));
    s.Angle = angle_->value();
    s.Align = align_->currentData().toInt();
    s.Bold = bold_->isChecked();
    s.Italic = italic_->isChecked();
    s.Underline = underline_->isChecked();
    s.Strikeout = strikeout_->isChecked();
    s.Shadow = shadow_->isChecked();
    s.Transparent = transparent_->isChecked();
    s.Color = color_->Color();
    s.BackColor = backColor_->Color();
    return s;
}

// ---------------------------------------------------------------------------------------------

SnapOptionDialogForm::SnapOptionDialogForm(const SnapOption& option, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Привязки"));
    auto* layout = new QVBoxLayout(this);
    // The texts, the values below and options_ share one index, so all three must follow the order
    // Option1 to Option5.
    static const char* const kTexts[] = {"К вершинам", "К рёбрам", "К точечным объектам и текстам",
                                         "К серединам рёбер", "К центрам окружностей и дуг"};
    const bool on[] = {option.Option1(), option.Option2(), option.Option3(), option.Option4(),
                       option.Option5()};
    for (int i = 0; i < 5; ++i) {
        // Object names count from 1 while the arrays count from 0: index 0 becomes Option1.
        options_[i] =
            Check(QStringLiteral("Option%1").arg(i + 1), QString::fromUtf8(kTexts[i]), on[i]);
        layout->addWidget(options_[i]);
    }
    auto* form = new QFormLayout;
    layout->addLayout(form);
    tolerance_ = new QSpinBox;
    tolerance_->setObjectName(QStringLiteral("Setting14"));
    // SnapOption sets no upper limit, but this box does: a tolerance of 80 opens as 50 and is
    // returned as 50.
    tolerance_->setRange(1, 50);
    tolerance_->setValue(option.Setting14());
    form->addRow(QString::fromUtf8("Радиус захвата, пикс.:"), tolerance_);
    markSize_ = new QSpinBox;
    markSize_->setObjectName(QStringLiteral("Setting15"));
    markSize_->setRange(1, 50);
    markSize_->setValue(option.Setting15());
    form->addRow(QString::fromUtf8("Размер значка, пикс.:"), markSize_);
    AddButtons(this, layout);
}

SnapOption SnapOptionDialogForm::Result() const
{
    // Starts from defaults and not from the option passed in. A field added to SnapOption without
    // a row here would fall back to its default on every OK.
    SnapOption o;
    o.SetOption1(options_[0]->isChecked());
    o.SetOption2(options_[1]->isChecked());
    o.SetOption3(options_[2]->isChecked());
    o.SetOption4(options_[3]->isChecked());
    o.SetOption5(options_[4]->isChecked());
    o.SetSetting14(tolerance_->value());
    o.SetSetting15(markSize_->value());
    return o;
}

} // namespace engine
