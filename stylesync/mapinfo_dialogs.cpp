/*
 * Shows two modal editors, one for lines and one for regions with their borders, and turns the
 * choices back into a MapInfoStyle. Each dialog copies the style it is given, fills its widgets
 * from it and connects their signals afterwards, so no handler runs on a half-built dialog. On a
 * change, Result() assembles a whole style from the widgets and UpdateSample() paints it, so the
 * preview shows what OK will return. The edit functions run a dialog and write to the caller's
 * style only once it is accepted.
 */
#include "stylesync/mapinfo_dialogs.h"

#include "engine/map_style_dialog.h"
#include "stylesync/mapinfo_catalogue.h"
#include "stylesync/mapinfo_painter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace stylesync {

namespace {

constexpr QSize kPenPicture(110, 18);
constexpr QSize kBrushPicture(44, 30);
constexpr QSize kSamplePicture(220, 40);
// For widths in points; FitWidthRange stops pixels at 7.
constexpr int kMaxPointWidth = 99;

// A grid of pictures, each with its number below it (iconMode) or right of it.
QListWidget* PatternGrid(QSize picture, QSize cell, bool iconMode)
{
    auto* grid = new QListWidget;
    grid->setViewMode(iconMode ? QListView::IconMode : QListView::ListMode);
    // Qt's own defaults differ by mode: list mode does not wrap and icon mode lets items be
    // dragged. Setting these outright makes both grids behave alike.
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setIconSize(picture);
    grid->setGridSize(cell);
    grid->setUniformItemSizes(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

void AddPattern(QListWidget* grid, int number, const QPixmap& picture)
{
    // Passing the grid appends the item and makes the grid its owner.
    auto* item = new QListWidgetItem(QIcon(picture), QString::number(number), grid);
    // Rows do not match numbers, as brush 12 sits in row 8, so the number travels with the item.
    item->setData(Qt::UserRole, number);
    item->setToolTip(QString::number(number));
}

// Selects the pattern; a number the catalogue lacks is added at the end, so it is kept.
void SelectPattern(QListWidget* grid, int number, const QPixmap& picture)
{
    for (int i = 0; i < grid->count(); ++i) {
        if (grid->item(i)->data(Qt::UserRole).toInt() == number) {
            grid->setCurrentRow(i);
            grid->scrollToItem(grid->item(i));
            return;
        }
    }
    // Brush 10, for example, is not offered, so it gets a cell of its own and OK returns it
    // unchanged.
    AddPattern(grid, number, picture);
    grid->setCurrentRow(grid->count() - 1);
}

int SelectedPattern(const QListWidget* grid, int fallback)
{
    const QListWidgetItem* item = grid->currentItem();
    // With nothing selected the caller's own number comes back.
    return item ? item->data(Qt::UserRole).toInt() : fallback;
}

QComboBox* UnitCombo(std::uint32_t unit)
{
    auto* combo = new QComboBox;
    combo->addItem(QString::fromUtf8("пикс."), kWidthPixels);
    combo->addItem(QString::fromUtf8("пт"), kWidthPoints);
    // A unit other than points shows as pixels, and OK then stores it as pixels.
    combo->setCurrentIndex(unit == kWidthPoints ? 1 : 0);
    return combo;
}

void FitWidthRange(QSpinBox* width, const QComboBox* unit)
{
    const bool points = unit->currentData().toUInt() == kWidthPoints;
    // setRange also pulls the current value inside: 12 points turns into 7 on a switch to pixels,
    // and switching back leaves it at 7.
    width->setRange(1, points ? kMaxPointWidth : 7);
}

// Needs the unit combo filled first, since the range depends on it. A width outside the range
// opens at the nearest limit, 9 pixels as 7, and OK returns that.
QSpinBox* WidthSpin(int value, const QComboBox* unit)
{
    auto* spin = new QSpinBox;
    FitWidthRange(spin, unit);
    spin->setValue(value);
    return spin;
}

void AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Both sample painters share this signature. The rectangle is in pixels of the 220 by 40 picture.
QPixmap Sample(void (*draw)(QPainter&, const MapXRectangle&, const MapInfoStyle&),
               const MapInfoStyle& style, const MapXRectangle& rect)
{
    QPixmap pix(kSamplePicture);
    pix.fill(Qt::white);
    QPainter p(&pix);
    draw(p, rect, style);
    return pix;
}

} // namespace

QPixmap PenPatternPicture(int pattern, QSize size, int widthPixels)
{
    QPixmap pix(size);
    pix.fill(Qt::white);
    QPainter p(&pix);
    // Integer division gives a whole row, 9 for a height of 18.
    const double y = size.height() / 2;
    DrawPenPattern(p, QPolygonF({QPointF(4, y), QPointF(size.width() - 4, y)}), pattern, Qt::black,
                   widthPixels);
    return pix;
}

QPixmap BrushPatternPicture(int pattern, QSize size)
{
    QPixmap pix(size);
    pix.fill(Qt::white);
    QPainter p(&pix);
    QPainterPath area;
    // Leaves one pixel all round for the grey frame, which also keeps brush 1 visible as a cell
    // although it fills nothing.
    area.addRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    FillBrushPattern(p, area, pattern, Qt::black, Qt::white, false);
    p.setPen(QColor(160, 160, 160));
    // QPainter draws a one-pixel outline one pixel beyond the given size, so without the -1 the
    // right and bottom edges would fall outside the picture.
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return pix;
}

// --- line ------------------------------------------------------------------------------------

LineStyleDialog::LineStyleDialog(const MapInfoStyle& style, QWidget* parent)
    : QDialog(parent), style_(style)
{
    setWindowTitle(QString::fromUtf8("Стиль линии"));
    auto* layout = new QVBoxLayout(this);
    // Numbers right of the long pen pictures, so that none seems to belong to the next row.
    patterns_ =
        PatternGrid(kPenPicture, QSize(kPenPicture.width() + 48, kPenPicture.height() + 8), false);
    patterns_->setObjectName(QStringLiteral("LinePatterns"));
    // All pictures are painted here once; later changes show in the sample alone.
    for (int n : PenPatternNumbers())
        AddPattern(patterns_, n, PenPatternPicture(n, kPenPicture));
    // Has to come before the connections below: a row change would otherwise call UpdateSample
    // while width_ and color_ are not yet set.
    SelectPattern(patterns_, static_cast<int>(style.LinePattern),
                  PenPatternPicture(static_cast<int>(style.LinePattern), kPenPicture));
    // Room for four columns: 4 * 158 + 30 is 662 pixels.
    patterns_->setMinimumSize(4 * (kPenPicture.width() + 48) + 30, 300);
    layout->addWidget(patterns_, 1);

    auto* form = new QFormLayout;
    unit_ = UnitCombo(style.LineWidthUnit);
    unit_->setObjectName(QStringLiteral("LineWidthUnit"));
    width_ = WidthSpin(style.LineWidth, unit_);
    width_->setObjectName(QStringLiteral("LineWidth"));
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(width_);
    widthRow->addWidget(unit_);
    widthRow->addStretch(1);
    form->addRow(QString::fromUtf8("Толщина:"), widthRow);
    color_ = new engine::ColorButton(style.LineColor);
    color_->setObjectName(QStringLiteral("LineColor"));
    form->addRow(QString::fromUtf8("Цвет:"), color_);
    sample_ = new QLabel;
    sample_->setObjectName(QStringLiteral("Sample"));
    form->addRow(QString::fromUtf8("Образец:"), sample_);
    layout->addLayout(form);
    AddButtons(this, layout);

    connect(patterns_, &QListWidget::currentRowChanged, this, &LineStyleDialog::UpdateSample);
    // The range is fitted before painting, so the sample uses a width the new unit allows. The
    // direct call is needed because a width that stays in range sends no valueChanged.
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] {
        FitWidthRange(width_, unit_);
        UpdateSample();
    });
    connect(width_, &QSpinBox::valueChanged, this, &LineStyleDialog::UpdateSample);
    connect(color_, &engine::ColorButton::ColorChanged, this, &LineStyleDialog::UpdateSample);
    // The first click already selected the item, so Result() picks it up.
    connect(patterns_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    UpdateSample();
}

MapInfoStyle LineStyleDialog::Result() const
{
    // Starts from the copy, so fields without a widget here, such as the fill, come back as they
    // were.
    MapInfoStyle s = style_;
    s.LinePattern = static_cast<std::uint32_t>(SelectedPattern(patterns_, s.LinePattern));
    s.LineWidthUnit = unit_->currentData().toUInt();
    s.LineWidth = static_cast<std::int16_t>(width_->value());
    s.LineColor = color_->Color();
    return s;
}

void LineStyleDialog::UpdateSample()
{
    // The same y of 20 is passed for top and bottom, so the sample line lies level.
    const double y = kSamplePicture.height() / 2;
    sample_->setPixmap(
        Sample(DrawLineSample, Result(), NewMapXRectangle(6, y, kSamplePicture.width() - 6, y)));
}

// --- region ----------------------------------------------------------------------------------

RegionStyleDialog::RegionStyleDialog(const MapInfoStyle& style, QWidget* parent)
    : QDialog(parent), style_(style)
{
    setWindowTitle(QString::fromUtf8("Стиль области"));
    auto* layout = new QVBoxLayout(this);
    // The 22 extra pixels of height hold the number under the picture.
    patterns_ = PatternGrid(kBrushPicture,
                            QSize(kBrushPicture.width() + 12, kBrushPicture.height() + 22), true);
    patterns_->setObjectName(QStringLiteral("FillPatterns"));
    for (int n : BrushPatternNumbers())
        AddPattern(patterns_, n, BrushPatternPicture(n, kBrushPicture));
    SelectPattern(patterns_, static_cast<int>(style.FillPattern),
                  BrushPatternPicture(static_cast<int>(style.FillPattern), kBrushPicture));
    patterns_->setMinimumSize(10 * (kBrushPicture.width() + 12) + 30, 280);
    layout->addWidget(patterns_, 1);

    auto* form = new QFormLayout;
    fore_ = new engine::ColorButton(style.FillColor);
    fore_->setObjectName(QStringLiteral("FillColor"));
    form->addRow(QString::fromUtf8("Цвет:"), fore_);
    back_ = new engine::ColorButton(style.FillBackColor);
    back_->setObjectName(QStringLiteral("FillBackColor"));
    form->addRow(QString::fromUtf8("Фон:"), back_);
    transparent_ = new QCheckBox(QString::fromUtf8("Прозрачный фон"));
    transparent_->setObjectName(QStringLiteral("FillTransparent"));
    transparent_->setChecked(style.FillTransparent);
    form->addRow(QString(), transparent_);

    border_ = new QComboBox;
    border_->setObjectName(QStringLiteral("BorderPattern"));
    border_->setIconSize(kPenPicture);
    for (int n : PenPatternNumbers())
        border_->addItem(QIcon(PenPatternPicture(n, kPenPicture)), QString::number(n), n);
    // Gives -1 for a number outside the catalogue; the border then gets an extra entry, as
    // SelectPattern does for the grid.
    const int borderIndex = border_->findData(static_cast<int>(style.BorderPattern));
    if (borderIndex >= 0) {
        border_->setCurrentIndex(borderIndex);
    } else {
        const int n = static_cast<int>(style.BorderPattern);
        border_->addItem(QIcon(PenPatternPicture(n, kPenPicture)), QString::number(n), n);
        border_->setCurrentIndex(border_->count() - 1);
    }
    form->addRow(QString::fromUtf8("Граница:"), border_);
    // Made before the width box, which takes its range from it.
    borderUnit_ = UnitCombo(style.BorderWidthUnit);
    borderUnit_->setObjectName(QStringLiteral("BorderWidthUnit"));
    borderWidth_ = WidthSpin(style.BorderWidth, borderUnit_);
    borderWidth_->setObjectName(QStringLiteral("BorderWidth"));
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(borderWidth_);
    widthRow->addWidget(borderUnit_);
    widthRow->addStretch(1);
    form->addRow(QString::fromUtf8("Толщина границы:"), widthRow);
    borderColor_ = new engine::ColorButton(style.BorderColor);
    borderColor_->setObjectName(QStringLiteral("BorderColor"));
    form->addRow(QString::fromUtf8("Цвет границы:"), borderColor_);
    sample_ = new QLabel;
    sample_->setObjectName(QStringLiteral("Sample"));
    form->addRow(QString::fromUtf8("Образец:"), sample_);
    layout->addLayout(form);
    AddButtons(this, layout);

    connect(patterns_, &QListWidget::currentRowChanged, this, &RegionStyleDialog::UpdateSample);
    connect(patterns_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(fore_, &engine::ColorButton::ColorChanged, this, &RegionStyleDialog::UpdateSample);
    connect(back_, &engine::ColorButton::ColorChanged, this, &RegionStyleDialog::UpdateSample);
    connect(transparent_, &QCheckBox::toggled, this, &RegionStyleDialog::UpdateSample);
    connect(border_, &QComboBox::currentIndexChanged, this, &RegionStyleDialog::UpdateSample);
    connect(borderUnit_, &QComboBox::currentIndexChanged, this, [this] {
        FitWidthRange(borderWidth_, borderUnit_);
        UpdateSample();
    });
    connect(borderWidth_, &QSpinBox::valueChanged, this, &RegionStyleDialog::UpdateSample);
    connect(borderColor_, &engine::ColorButton::ColorChanged, this,
            &RegionStyleDialog::UpdateSample);
    // Signals only report changes, so the first sample is painted by hand.
    UpdateSample();
}

MapInfoStyle RegionStyleDialog::Result() const
{
    MapInfoStyle s = style_;
    s.FillPattern = static_cast<std::uint32_t>(SelectedPattern(patterns_, s.FillPattern));
    s.FillColor = fore_->Color();
    // Kept even when the background is transparent, so ticking the box loses no colour.
    s.FillBackColor = back_->Color();
    s.FillTransparent = transparent_->isChecked();
    // An entry is always selected, since the list holds at least the catalogue's pens.
    s.BorderPattern = border_->currentData().toUInt();
    s.BorderWidthUnit = borderUnit_->currentData().toUInt();
    s.BorderWidth = static_cast<std::int16_t>(borderWidth_->value());
    s.BorderColor = borderColor_->Color();
    return s;
}

void RegionStyleDialog::UpdateSample()
{
    sample_->setPixmap(
        Sample(DrawRegionSample, Result(),
               NewMapXRectangle(1, 1, kSamplePicture.width() - 2, kSamplePicture.height() - 2)));
}

// Returns true on OK even if nothing was changed; on Cancel the caller's style stays as it was.
bool EditMapInfoLineStyle(MapInfoStyle& style, QWidget* parent)
{
    LineStyleDialog dialog(style, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    style = dialog.Result();
    return true;
}

// Follows the same rules as the line version and hands the line fields through unchanged.
bool EditMapInfoRegionStyle(MapInfoStyle& style, QWidget* parent)
{
    RegionStyleDialog dialog(style, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    style = dialog.Result();
    return true;
}

} // namespace stylesync
