/*
 * Lets the user pick a MapInfo symbol's kind, character and look on a private copy of the style,
 * editStyle_. The caller passes a style to SetSymbolStyle before showing the dialog and reads
 * GetSymbolStyle after OK. A change of kind, look or character runs ControlsToSymbolStyle, which
 * validates the controls and copies them into editStyle_, and then UpdateSymbolSample, which
 * redraws the sample and the cells; a new kind or font refills the grid between the two. While
 * updating_ is set the change handlers return at once, so the dialog can set its own controls. The
 * font list and its filter outlive the dialog in PickerMemory.
 */
#include "stylesync/form_symbol_pick.h"

#include "common/balloon.h"
#include "common/program_paths.h"
#include "common/text_routines.h"
#include "common/user_colors.h"
#include "stylesync/mapinfo_catalogue.h"
#include "stylesync/mapinfo_painter.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stylesync {

namespace {

// The selected cell's light blue (0x00FFF0D2 as a Windows colour).
const QColor kSelectedCell(0xD2, 0xF0, 0xFF);
// Width and height of a grid cell in pixels; the symbol size below is a style size given to the
// painter, not a pixel count.
constexpr int kCellWidth = 35;
constexpr int kCellHeight = 55;
constexpr int kCellSymbolSize = 12;

const QString kBuiltInSymbolFont = QStringLiteral("Map Symbols");

// The fonts of the font box: symbol fonts only, or every font. Names that start with "WST_"
// never show; the vector symbol font, which the tool draws itself, always does.
QStringList BuildFontList(bool onlySymbolFonts)
{
    QStringList fonts;
    for (const QString& family : QFontDatabase::families()) {
        if (family.startsWith(QLatin1String("WST_")))
            continue;
        // The writing systems are looked up only when the filter is on; with every font wanted the
        // first operand ends the test.
        if (onlySymbolFonts &&
            !QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        fonts << family;
    }
    // The comparison ignores case so that an installed font of the same name does not give a
    // second entry.
    if (!fonts.contains(kBuiltInSymbolFont, Qt::CaseInsensitive))
        fonts << kBuiltInSymbolFont;
    fonts.sort(Qt::CaseInsensitive);
    return fonts;
}

// Loading asks with forWrite false and saving with forWrite true; both go through here so that
// they name the same file.
QString UserColorsPath(bool forWrite)
{
    return common::ResolveProgramFile(QString::fromLatin1(common::kUserColorsFile), forWrite);
}

// RAII: the dialog fills its own controls.
class UpdatingGuard {
public:
    // The old value is kept and put back, rather than plain false, so that a guard inside another
    // one does not switch the handlers on too early.
    explicit UpdatingGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~UpdatingGuard() { flag_ = old_; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// Hands the painting of a grid cell to the form. The base paint is not called, so the item's
// number text never appears; it serves only as data for BoxSymbolDrawCell.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(const FormSymbolPick* form, QObject* parent)
        : QStyledItemDelegate(parent), form_(form)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        form_->BoxSymbolDrawCell(*painter, option.rect, index.row(), index.column(),
                                 option.state & QStyle::State_Selected,
                                 option.state & QStyle::State_HasFocus);
    }

private:
    // Not owned. The delegate is a child of the grid, which is itself inside the form, so the
    // pointer stays valid as long as the delegate can paint.
    const FormSymbolPick* form_;
};

} // namespace

SymbolPickerMemory& PickerMemory()
{
    // Created at the first call and kept until the program ends. Callers get a reference, so what
    // one dialog stores is what the next one reads.
    static SymbolPickerMemory memory;
    return memory;
}

void ClearStringGrid(QTableWidget* grid, int rows)
{
    // Only the texts go; the items stay in their cells. A cell without an item is passed over.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c))
                item->setText(QString());
    // Growing the grid this way adds rows without items, which is why FillSymbolGrid creates a
    // missing item before it writes a number.
    grid->setRowCount(std::max(1, rows));
}

FormSymbolPick::FormSymbolPick(QWidget* parent) : QDialog(parent)
{
    // The controls must exist first: everything below reads or fills them.
    BuildForm();
    SymbolPickerMemory& memory = PickerMemory();
    {
        const QSignalBlocker block(checkSymbolFont_);
        checkSymbolFont_->setChecked(memory.OnlySymbolFonts);
    }
    // The cached list fits the remembered checkbox, because each click on the checkbox rebuilds
    // the list and the destructor stores its last state. Only the first dialog of a run, or one
    // that finds an empty cache, has to query the font database.
    if (!memory.FontListCache.isEmpty()) {
        const QSignalBlocker block(boxFont_);
        boxFont_->addItems(memory.FontListCache);
        // Adding items to an empty combo box makes the first one current; -1 undoes that, so no
        // font counts as chosen until SetSymbolStyle names one.
        boxFont_->setCurrentIndex(-1);
    } else {
        CheckBoxSymbolFontClick();
    }
    const QString colors = UserColorsPath(false);
    if (QFileInfo::exists(colors))
        (void)common::LoadUserColors(colors);
    pickerBitmap_ = QImage(imageSample_->size(), QImage::Format_RGB888);
    pickerBitmap_.fill(Qt::white);
    // Without a cell style the cells paint only their background; UpdateSymbolSample supplies one
    // when the dialog is shown.
    cellStyle_.reset();
}

FormSymbolPick::~FormSymbolPick()
{
    // The child widgets are still alive here, since QWidget's destructor deletes them after this
    // body has run.
    PickerMemory().OnlySymbolFonts = checkSymbolFont_->isChecked();
}

// Creates the controls, gives them their starting values and connects the signals last, so that
// none of the initial settings reaches a handler.
void FormSymbolPick::BuildForm()
{
    setWindowTitle(QString::fromUtf8("Символ"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(633, 482);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    imageSample_ = new QLabel;
    imageSample_->setObjectName(QStringLiteral("ImageSample"));
    imageSample_->setFixedSize(101, 87);
    imageSample_->setFrameShape(QFrame::Panel);
    imageSample_->setFrameShadow(QFrame::Sunken);
    imageSample_->setAlignment(Qt::AlignCenter);
    top->addWidget(imageSample_, 0, Qt::AlignTop);

    auto* typeColumn = new QVBoxLayout;
    typeColumn->addWidget(new QLabel(QString::fromUtf8("Тип символа:")));
    boxType_ = new QListWidget;
    boxType_->setObjectName(QStringLiteral("BoxType"));
    QFont typeFont = boxType_->font();
    typeFont.setBold(true);
    typeFont.setPixelSize(15);
    boxType_->setFont(typeFont);
    // The row index is used directly as SymbolKind, both in SetSymbolStyle and in SelectedKind, so
    // the order of these entries must match the kind constants.
    boxType_->addItems({QString::fromUtf8("Обычный"), QString::fromUtf8("Растровый"),
                        QString::fromUtf8("Векторный")});
    boxType_->setFixedSize(110, 3 * 22 + 6);
    typeColumn->addWidget(boxType_);
    typeColumn->addStretch(1);
    top->addLayout(typeColumn);

    groupFont_ = new QGroupBox;
    groupFont_->setObjectName(QStringLiteral("GroupBoxFont"));
    auto* fontGrid = new QGridLayout(groupFont_);
    checkSymbolFont_ = new QCheckBox(QString::fromUtf8("только символьные шрифты"));
    checkSymbolFont_->setObjectName(QStringLiteral("CheckBoxSymbolFont"));
    checkSymbolFont_->setChecked(true);
    fontGrid->addWidget(checkSymbolFont_, 0, 0, 1, 4);
    boxFont_ = new QComboBox;
    boxFont_->setObjectName(QStringLiteral("BoxFont"));
    boxFont_->setEditable(true);
    boxFont_->setMaxVisibleItems(25);
    // Text typed and confirmed with Enter is not added to the list; otherwise FontSelected would
    // accept a name that is no listed font.
    boxFont_->setInsertPolicy(QComboBox::NoInsert);
    fontGrid->addWidget(boxFont_, 1, 0, 1, 4);
    boxSize_ = new QComboBox;
    boxSize_->setObjectName(QStringLiteral("BoxSize"));
    boxSize_->setEditable(true);
    boxSize_->setInsertPolicy(QComboBox::NoInsert);
    boxSize_->addItems({QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                        QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                        QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
                        QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("24"),
                        QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72"),
                        QStringLiteral("100"), QStringLiteral("120")});
    boxSize_->setCurrentText(QStringLiteral("8"));
    boxSize_->setFixedWidth(60);
    fontGrid->addWidget(boxSize_, 2, 0);
    // A colour box is a read-only line edit that shows its colour as background. It takes no
    // focus, so Tab skips it, and its double click is caught by eventFilter.
    const auto colorBox = [](const char* name) {
        auto* box = new QLineEdit;
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        box->setFrame(false);
        box->setFixedSize(40, 20);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    boxColor_ = colorBox("BoxColor");
    boxColor_->installEventFilter(this);
    fontGrid->addWidget(boxColor_, 2, 1);
    bColorPick_ = new QToolButton;
    bColorPick_->setObjectName(QStringLiteral("BColorPick"));
    bColorPick_->setText(QStringLiteral("..."));
    fontGrid->addWidget(bColorPick_, 2, 2);
    checkBold_ = new QCheckBox(QString::fromUtf8("Жирный"));
    checkBold_->setObjectName(QStringLiteral("CheckBold"));
    checkItalic_ = new QCheckBox(QString::fromUtf8("Наклонный"));
    checkItalic_->setObjectName(QStringLiteral("CheckItalic"));
    checkShadow_ = new QCheckBox(QString::fromUtf8("Тень"));
    checkShadow_->setObjectName(QStringLiteral("CheckShadow"));
    fontGrid->addWidget(checkBold_, 3, 0);
    fontGrid->addWidget(checkItalic_, 3, 1, 1, 2);
    fontGrid->addWidget(checkShadow_, 3, 3);
    top->addWidget(groupFont_, 1);

    groupHalo_ = new QGroupBox(QString::fromUtf8("Кайма"));
    groupHalo_->setObjectName(QStringLiteral("GroupBoxHalo"));
    auto* haloGrid = new QGridLayout(groupHalo_);
    bkNo_ = new QRadioButton(QString::fromUtf8("Нет"));
    bkNo_->setObjectName(QStringLiteral("CheckBkNo"));
    bkHalo_ = new QRadioButton(QString::fromUtf8("Кайма"));
    bkHalo_->setObjectName(QStringLiteral("CheckBkHalo"));
    bkOpaque_ = new QRadioButton(QString::fromUtf8("Рамка"));
    bkOpaque_->setObjectName(QStringLiteral("CheckBkOpaque"));
    bkNo_->setChecked(true);
    haloGrid->addWidget(bkNo_, 0, 0, 1, 2);
    haloGrid->addWidget(bkHalo_, 1, 0, 1, 2);
    haloGrid->addWidget(bkOpaque_, 2, 0, 1, 2);
    boxBkColor_ = colorBox("BoxBkColor");
    boxBkColor_->installEventFilter(this);
    haloGrid->addWidget(boxBkColor_, 3, 0);
    bBkColorPick_ = new QToolButton;
    bBkColorPick_->setObjectName(QStringLiteral("BBkColorPick"));
    bBkColorPick_->setText(QStringLiteral("..."));
    haloGrid->addWidget(bBkColorPick_, 3, 1);
    top->addWidget(groupHalo_);
    layout->addLayout(top);

    boxSymbol_ = new QTableWidget(kRows, kColumns);
    boxSymbol_->setObjectName(QStringLiteral("BoxSymbol"));
    boxSymbol_->horizontalHeader()->hide();
    boxSymbol_->verticalHeader()->hide();
    boxSymbol_->horizontalHeader()->setDefaultSectionSize(kCellWidth);
    boxSymbol_->verticalHeader()->setDefaultSectionSize(kCellHeight);
    // The user can widen a column by dragging but not make it narrower than a cell.
    boxSymbol_->horizontalHeader()->setMinimumSectionSize(kCellWidth);
    boxSymbol_->setShowGrid(true);
    boxSymbol_->setSelectionMode(QAbstractItemView::SingleSelection);
    boxSymbol_->setSelectionBehavior(QAbstractItemView::SelectItems);
    boxSymbol_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    boxSymbol_->setItemDelegate(new CellDelegate(this, boxSymbol_));
    // All 272 cells get an item, though numbers end at 255 in row 13, column 15; rows 14 to 16
    // stay blank.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            boxSymbol_->setItem(r, c, new QTableWidgetItem);
    // The filter sees key presses before the table does, which lets BoxSymbolKeyDown replace the
    // behaviour at the row ends.
    boxSymbol_->installEventFilter(this);
    layout->addWidget(boxSymbol_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bOk_ = new QPushButton(QString::fromUtf8("Сохранить"));
    bOk_->setObjectName(QStringLiteral("BOk"));
    bOk_->setDefault(true);
    bCancel_ = new QPushButton(QString::fromUtf8("Отменить"));
    bCancel_->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(bOk_);
    buttons->addWidget(bCancel_);
    layout->addLayout(buttons);

    timerLoad_ = new QTimer(this);
    timerLoad_->setObjectName(QStringLiteral("TimerLoad"));
    // Together with the restart in BoxFontChange, this turns a burst of font changes into one
    // refill of the grid after the last of them.
    timerLoad_->setSingleShot(true);
    timerLoad_->setInterval(10);

    connect(bOk_, &QPushButton::clicked, this, &FormSymbolPick::BOkClick);
    connect(bCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Escape cancels from every control, the editable font box included.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, bCancel_, &QPushButton::click);
    connect(boxType_, &QListWidget::currentRowChanged, this, &FormSymbolPick::BoxTypeClick);
    connect(boxFont_, &QComboBox::currentTextChanged, this, &FormSymbolPick::BoxFontChange);
    connect(timerLoad_, &QTimer::timeout, this, &FormSymbolPick::TimerLoadTimer);
    connect(boxSize_, &QComboBox::currentTextChanged, this, &FormSymbolPick::CtrlChange);
    // The signal is clicked, which setChecked does not emit, so loading a style into these buttons
    // does not come back as a user change.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(bkNo_), static_cast<QAbstractButton*>(bkHalo_),
          static_cast<QAbstractButton*>(bkOpaque_), static_cast<QAbstractButton*>(checkBold_),
          static_cast<QAbstractButton*>(checkItalic_), static_cast<QAbstractButton*>(checkShadow_)})
        connect(b, &QAbstractButton::clicked, this, &FormSymbolPick::CtrlClick);
    connect(boxSymbol_, &QTableWidget::currentCellChanged, this, &FormSymbolPick::CellChanged);
    connect(bColorPick_, &QToolButton::clicked, this, &FormSymbolPick::BColorPickClick);
    connect(bBkColorPick_, &QToolButton::clicked, this, &FormSymbolPick::BBkColorPickClick);
    connect(checkSymbolFont_, &QCheckBox::clicked, this, &FormSymbolPick::CheckBoxSymbolFontClick);
    SetBoxColor(boxColor_, 0);
    SetBoxColor(boxBkColor_, 0);
}

// Rebuilds the font list for the current filter, stores it for later dialogs and refills the font
// box with its signals blocked, so editStyle_ and the grid are left as they are.
void FormSymbolPick::CheckBoxSymbolFontClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SymbolPickerMemory& memory = PickerMemory();
    memory.FontListCache = BuildFontList(checkSymbolFont_->isChecked());
    const QString current = boxFont_->currentText();
    {
        const QSignalBlocker block(boxFont_);
        boxFont_->clear();
        boxFont_->addItems(memory.FontListCache);
        // The font chosen before stays chosen when the new list holds it.
        boxFont_->setCurrentIndex(boxFont_->findText(current));
        // Index -1 has emptied the edit field, so the earlier name is written back. It is then
        // shown but fails FontSelected until a listed font is picked.
        if (boxFont_->currentIndex() < 0)
            boxFont_->setEditText(current);
    }
    QApplication::restoreOverrideCursor();
}

// Counts row by row from 32: row 2, column 1 gives 32 + 2 * 16 + 1 = 65. SelectCell is the
// inverse.
int FormSymbolPick::CellNumber(int row, int column)
{
    return kFirstCell + row * kColumns + column;
}

// Follows the kind stored in editStyle_, not the row picked in the type list, so a new kind must
// be copied by ControlsToSymbolStyle before the grid is filled.
int FormSymbolPick::LastNumber() const
{
    return editStyle_.SymbolKind == kVectorSymbol ? kVectorSymbolMax : kLastCell;
}

int FormSymbolPick::SelectedNumber() const
{
    const int row = boxSymbol_->currentRow();
    const int column = boxSymbol_->currentColumn();
    if (row < 0 || column < 0)
        return kFirstCell;
    const int number = CellNumber(row, column);
    // Zero means that the cell holds no character, as for row 14, column 0, which would be 256.
    // ControlsToSymbolStyle then leaves the stored character alone.
    return number > kLastCell ? 0 : number;
}

void FormSymbolPick::SelectCell(int number)
{
    // Out-of-range numbers go to the nearest end. 65 gives index 33, so row 2, column 1; 300 is
    // cut to 255, so row 13, column 15.
    const int index = std::clamp(number, kFirstCell, kLastCell) - kFirstCell;
    boxSymbol_->setCurrentCell(index / kColumns, index % kColumns);
}

int FormSymbolPick::SelectedKind() const
{
    const int row = boxType_->currentRow();
    // With no row selected currentRow is -1, and the symbol is then taken as a font symbol.
    return row >= 0 && row <= static_cast<int>(kVectorSymbol) ? row : static_cast<int>(kFontSymbol);
}

// The text in the edit field decides, not the current index, so a typed name counts once it equals
// an entry of the list.
bool FormSymbolPick::FontSelected() const
{
    return boxFont_->findText(boxFont_->currentText(), Qt::MatchExactly) >= 0;
}

// The value is kept in a property of the widget and the palette only displays it; BoxColorValue
// reads the property back. The mask keeps the low 24 bits, so 0xFF123456 is stored as 0x123456.
void FormSymbolPick::SetBoxColor(QLineEdit* box, std::uint32_t color)
{
    box->setProperty("colorValue", static_cast<uint>(color & 0xFFFFFF));
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, MapInfoColor(color));
    box->setPalette(pal);
    box->setAutoFillBackground(true);
}

std::uint32_t FormSymbolPick::BoxColorValue(const QLineEdit* box) const
{
    return box->property("colorValue").toUInt();
}

// Loads the style into the copy and the controls. It does not draw the sample or set which
// controls are visible; showEvent does this through UpdateSymbolSample, so the call belongs before
// the dialog is shown.
void FormSymbolPick::SetSymbolStyle(const MapInfoStyle& style)
{
    {
        // The type list, the combo boxes and the grid all emit signals when set from code. Without
        // the guard their handlers would copy half-loaded controls over editStyle_.
        const UpdatingGuard guard(updating_);
        editStyle_ = style;
        boxType_->setCurrentRow(static_cast<int>(std::min<std::uint32_t>(style.SymbolKind, 2)));
        if (style.SymbolKind == kFontSymbol) {
            const int font = boxFont_->findText(style.SymbolFont.Name);
            if (font >= 0) {
                boxFont_->setCurrentIndex(font);
            } else {
                // A font the list lacks is shown but not chosen: OK asks for a font.
                boxFont_->setCurrentIndex(-1);
                boxFont_->setEditText(style.SymbolFont.Name);
            }
            boxSize_->setCurrentText(QString::number(style.SymbolFont.Size));
            SetBoxColor(boxColor_, style.SymbolColor);
            checkBold_->setChecked(style.SymbolFont.Bold);
            checkItalic_->setChecked(style.SymbolFont.Italic);
            checkShadow_->setChecked(style.SymbolShadow);
            // The three radio buttons exclude each other, so a style with both SymbolHalo and
            // SymbolBox set ends up on the box, which is checked last.
            bkNo_->setChecked(true);
            if (style.SymbolHalo)
                bkHalo_->setChecked(true);
            if (style.SymbolBox)
                bkOpaque_->setChecked(true);
            SetBoxColor(boxBkColor_, style.SymbolBackColor);
        } else if (style.SymbolKind == kVectorSymbol) {
            boxSize_->setCurrentText(QString::number(style.VectorSize));
            SetBoxColor(boxColor_, style.VectorColor);
        }
        // Anything below 33 selects the first cell and anything above 255 the last one; 65 selects
        // its own cell. The character in editStyle_ is not changed by this.
        const int c = style.SymbolCharacter < 33 ? kFirstCell : style.SymbolCharacter;
        SelectCell(std::min(c, kLastCell));
    }
    // Called after the guard's block, with editStyle_ already set, because the last number to show
    // depends on its kind.
    FillSymbolGrid();
}

// Writes the numbers up to LastNumber as item texts and leaves later cells empty.
// BoxSymbolDrawCell relies on these texts to tell which cells have a symbol.
void FormSymbolPick::FillSymbolGrid()
{
    const UpdatingGuard guard(updating_);
    const int keptRow = boxSymbol_->currentRow();
    const int keptColumn = boxSymbol_->currentColumn();
    ClearStringGrid(boxSymbol_, boxSymbol_->rowCount());
    const int last = LastNumber();
    for (int r = 0; r < boxSymbol_->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int number = CellNumber(r, c);
            if (number > last)
                continue;
            if (!boxSymbol_->item(r, c))
                boxSymbol_->setItem(r, c, new QTableWidgetItem);
            // Cell 32 gets no text; BoxSymbolDrawCell recognises it by its position instead.
            if (number != kFirstCell)
                boxSymbol_->item(r, c)->setText(QString::number(number));
        }
    }
    // A kept cell past the last number goes back to the last one: an empty cell is no symbol.
    if (keptRow >= 0 && keptColumn >= 0) {
        if (CellNumber(keptRow, keptColumn) > last) {
            SelectCell(last);
            // Set directly, because the guard keeps CellChanged from passing the new selection on
            // to editStyle_.
            editStyle_.SymbolCharacter = static_cast<std::int16_t>(last);
        } else {
            boxSymbol_->setCurrentCell(keptRow, keptColumn);
        }
    }
    // This only queues a repaint, so it runs after the guard has gone. Painted while updating_ is
    // set, the cells would stay blank.
    boxSymbol_->viewport()->update();
}

// Shows the controls that apply to the selected kind, derives the common style of the cells and
// redraws the sample from editStyle_. It reads the style only, so callers run
// ControlsToSymbolStyle first.
void FormSymbolPick::UpdateSymbolSample()
{
    const int kind = SelectedKind();
    const bool font = kind == kFontSymbol;
    const bool sized = kind != kBitmapSymbol;
    boxFont_->setVisible(font);
    checkSymbolFont_->setVisible(font);
    checkBold_->setVisible(font);
    checkItalic_->setVisible(font);
    checkShadow_->setVisible(font);
    groupHalo_->setVisible(font);
    boxSize_->setVisible(sized);
    boxColor_->setVisible(sized);
    bColorPick_->setVisible(sized);

    // The cells show every character alike: plain, size 12, black.
    MapInfoStyle cell = editStyle_;
    // The font comes from the box and not from editStyle_, so the cells follow the text shown
    // there even while it is no valid choice.
    cell.SymbolFont.Name = boxFont_->currentText();
    cell.SymbolFont.Size = kCellSymbolSize;
    cell.SymbolFont.Bold = false;
    cell.SymbolFont.Italic = false;
    cell.SymbolFont.Underline = false;
    cell.SymbolColor = 0;
    cell.SymbolShadow = false;
    cell.SymbolHalo = false;
    cell.SymbolBox = false;
    cell.VectorSize = kCellSymbolSize;
    cell.VectorColor = 0;
    cellStyle_ = cell;

    pickerBitmap_ = QImage(imageSample_->size(), QImage::Format_RGB888);
    pickerBitmap_.fill(imageSample_->palette().color(QPalette::Window));
    {
        // The block ends the painter before the image is turned into a pixmap. The rectangle takes
        // the last pixel as its edge: 0, 0 to 100, 86 for the 101 by 87 label.
        QPainter p(&pickerBitmap_);
        DrawSymbolSample(
            p, NewMapXRectangle(0, 0, pickerBitmap_.width() - 1, pickerBitmap_.height() - 1),
            editStyle_);
    }
    imageSample_->setPixmap(QPixmap::fromImage(pickerBitmap_));
    boxSymbol_->viewport()->update();
}

// All or nothing at the start: if the input fails the check, for example with a half-typed size,
// editStyle_ keeps its last good values and no message appears.
void FormSymbolPick::ControlsToSymbolStyle()
{
    if (!ValidateSymbolInput(true))
        return;
    editStyle_.SymbolKind = static_cast<std::uint32_t>(SelectedKind());
    bool sizeOk = false;
    const int size = boxSize_->currentText().toInt(&sizeOk);
    if (editStyle_.SymbolKind == kFontSymbol) {
        editStyle_.SymbolFont.Name = boxFont_->currentText();
        // A size of 0 or less, or one too large for an int, leaves the earlier size in place.
        if (sizeOk && size > 0)
            editStyle_.SymbolFont.Size = size;
        editStyle_.SymbolFont.Bold = checkBold_->isChecked();
        editStyle_.SymbolFont.Italic = checkItalic_->isChecked();
        editStyle_.SymbolFont.Underline = false;
        editStyle_.SymbolShadow = checkShadow_->isChecked();
        editStyle_.SymbolHalo = bkHalo_->isChecked();
        editStyle_.SymbolBox = bkOpaque_->isChecked();
        editStyle_.SymbolBackColor = BoxColorValue(boxBkColor_);
        editStyle_.SymbolColor = BoxColorValue(boxColor_);
    } else if (editStyle_.SymbolKind == kVectorSymbol) {
        // VectorSize is a 16-bit number, so the range is checked before the cast: 40000 is ignored
        // and the old size stays. Unlike a font size, 0 is accepted.
        if (sizeOk && size >= 0 && size <= 32767)
            editStyle_.VectorSize = static_cast<std::int16_t>(size);
        editStyle_.VectorColor = BoxColorValue(boxColor_);
    }
    const int number = SelectedNumber();
    if (number >= kFirstCell)
        editStyle_.SymbolCharacter = static_cast<std::int16_t>(number);
}

// Reports the first problem only, the font before the size. A bitmap symbol uses neither and
// passes. With silent set the result is all the caller gets; otherwise a balloon points at the
// control, which also takes the focus.
bool FormSymbolPick::ValidateSymbolInput(bool silent)
{
    QWidget* control = nullptr;
    QString message;
    const bool sizeIsNumber = common::IsIntegerText(boxSize_->currentText());
    if (editStyle_.SymbolKind == kFontSymbol) {
        if (!FontSelected()) {
            control = boxFont_;
            message = QString::fromUtf8("Не введено значение.");
        } else if (!sizeIsNumber) {
            control = boxSize_;
            message = QString::fromUtf8("Значение должно быть числом.");
        }
    } else if (editStyle_.SymbolKind == kVectorSymbol && !sizeIsNumber) {
        control = boxSize_;
        message = QString::fromUtf8("Значение должно быть числом.");
    }
    if (!control)
        return true;
    if (!silent) {
        common::ShowBalloonHint(QString::fromUtf8("Ошибка"), message, 2, control);
        control->setFocus();
    }
    return false;
}

// Paints the background, the focus frame and then the symbol in the common cell style. Cells
// without a number and all cells of a bitmap symbol get no symbol.
void FormSymbolPick::BoxSymbolDrawCell(QPainter& painter, const QRect& rect, int row, int column,
                                       bool selected, bool focused) const
{
    // The item texts may be half rewritten at this moment; FillSymbolGrid asks for a repaint when
    // it is done.
    if (updating_)
        return;
    painter.save();
    painter.fillRect(rect, selected ? kSelectedCell : boxSymbol_->palette().color(QPalette::Base));
    if (selected && focused) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        // A one-pixel outline reaches one pixel past the right and bottom of its rectangle, so -2
        // there and 1 at the left and top leave an equal margin of one pixel.
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
    }
    const QTableWidgetItem* item = boxSymbol_->item(row, column);
    const bool numbered =
        CellNumber(row, column) == kFirstCell || (item && !item->text().isEmpty());
    if (cellStyle_ && cellStyle_->SymbolKind != kBitmapSymbol && numbered) {
        // The empty text of the first cell converts to 0, which the clamp raises to 32.
        const int n = std::clamp(item ? item->text().toInt() : 0, kFirstCell, kLastCell);
        MapInfoStyle style = *cellStyle_;
        style.SymbolCharacter = static_cast<std::int16_t>(n);
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        // Keeps a symbol larger than its cell off the neighbouring cells; restore at the end lifts
        // the clip again.
        painter.setClipRect(inner);
        DrawSymbolSample(painter,
                         NewMapXRectangle(inner.left(), inner.top(), inner.right(), inner.bottom()),
                         style);
    }
    painter.restore();
}

void FormSymbolPick::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first drawing of the sample and the cells, since SetSymbolStyle only loads the values.
    UpdateSymbolSample();
    // The arrow keys then move through the symbols at once.
    boxSymbol_->setFocus();
}

void FormSymbolPick::BOkClick()
{
    // Only checks, since the change handlers have been copying the controls into editStyle_. On a
    // failed check the dialog stays open with the message at the control.
    if (ValidateSymbolInput(false))
        accept();
}

void FormSymbolPick::BoxTypeClick()
{
    if (updating_)
        return;
    // The order matters: the new kind must be in editStyle_ before FillSymbolGrid asks for the
    // last number, and FillSymbolGrid may still lower the character that the sample then shows.
    ControlsToSymbolStyle();
    FillSymbolGrid();
    UpdateSymbolSample();
}

void FormSymbolPick::BoxFontChange()
{
    if (updating_)
        return;
    // Starting a running timer sets it back to its full interval, so fast typing or scrolling does
    // not refill the grid for each step.
    timerLoad_->start();
}

void FormSymbolPick::TimerLoadTimer()
{
    timerLoad_->stop();
    ControlsToSymbolStyle();
    FillSymbolGrid();
    UpdateSymbolSample();
}

void FormSymbolPick::CtrlChange()
{
    if (updating_)
        return;
    ControlsToSymbolStyle();
    UpdateSymbolSample();
}

void FormSymbolPick::CtrlClick()
{
    if (updating_)
        return;
    ControlsToSymbolStyle();
    UpdateSymbolSample();
}

void FormSymbolPick::CellChanged(int row, int column, int previousRow, int previousColumn)
{
    if (updating_)
        return;
    // An empty cell past the last symbol is no character: the selection stays where it was.
    if (row >= 0 && column >= 0 && CellNumber(row, column) > LastNumber()) {
        // Moving the selection back emits currentCellChanged again; the guard makes that inner
        // call return at once.
        const UpdatingGuard guard(updating_);
        if (previousRow >= 0 && previousColumn >= 0 &&
            CellNumber(previousRow, previousColumn) <= LastNumber())
            boxSymbol_->setCurrentCell(previousRow, previousColumn);
        else
            SelectCell(LastNumber());
        return;
    }
    CtrlClick();
}

// Lets the user choose a colour for box. False means cancelled, with box unchanged; on true the
// caller still has to copy the colour into editStyle_, because a colour box sends no change
// signal.
bool FormSymbolPick::PickColor(QLineEdit* box)
{
    QColorDialog dialog(MapInfoColor(BoxColorValue(box)), this);
    dialog.setWindowTitle(QString::fromUtf8("Цвет"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetBoxColor(box, MapInfoColorRef(dialog.selectedColor()));
    (void)common::SaveUserColors(UserColorsPath(true));
    return true;
}

void FormSymbolPick::BColorPickClick()
{
    if (!PickColor(boxColor_))
        return;
    ControlsToSymbolStyle();
    UpdateSymbolSample();
}

void FormSymbolPick::BBkColorPickClick()
{
    if (!PickColor(boxBkColor_))
        return;
    ControlsToSymbolStyle();
    UpdateSymbolSample();
}

// Handles Escape and the steps across a row end. True means that the key is used up; false leaves
// it to the table, which moves within a row and up and down itself.
bool FormSymbolPick::BoxSymbolKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        bCancel_->click();
        return true;
    }
    const int row = boxSymbol_->currentRow();
    const int column = boxSymbol_->currentColumn();
    if (row < 0 || column < 0)
        return false;
    int toRow = -1;
    int toColumn = -1;
    // Left from the start of a row goes to the end of the one above: from 48 in row 1 to 47 in row
    // 0, column 15.
    if (key == Qt::Key_Left && column == 0 && row > 0) {
        toRow = row - 1;
        toColumn = kColumns - 1;
    } else if (key == Qt::Key_Right && column == kColumns - 1) {
        toRow = row + 1 < boxSymbol_->rowCount() ? row + 1 : 0;
        toColumn = 0;
    } else {
        return false;
    }
    {
        const UpdatingGuard guard(updating_);
        // A target without a symbol is refused: Right from 255 would lead to 256, so the selection
        // stays. The key still counts as handled, so the table does not move either.
        if (CellNumber(toRow, toColumn) <= LastNumber())
            boxSymbol_->setCurrentCell(toRow, toColumn);
    }
    // The guard has silenced CellChanged, so the style and the sample are brought up to date here.
    CtrlClick();
    return true;
}

bool FormSymbolPick::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a colour box does the same as the button beside it; returning true keeps
    // the line edit from handling the click as well.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == boxColor_) {
            BColorPickClick();
            return true;
        }
        if (watched == boxBkColor_) {
            BBkColorPickClick();
            return true;
        }
    }
    if (watched == boxSymbol_ && event->type() == QEvent::KeyPress)
        return BoxSymbolKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);
}

} // namespace stylesync
