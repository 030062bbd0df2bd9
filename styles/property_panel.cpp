/*
 * Builds the style panel and carries values both ways between its controls and the rest of the
 * program. FillLists loads the choice lists, and ShowGeometries then writes the styles of the
 * selection into the controls; that order matters because a list without an edit field can show
 * only a code it already holds. In the other direction a confirmed list value passes the checks of
 * ComboChange, while toggles and colour pickers report directly, and all of them end in
 * PropertyChanged. The geometries are only read here, so applying a change is up to whoever
 * receives the signal. ShowBody is separate: showing geometries does not make the body visible.
 */
#include "styles/property_panel.h"

#include "common/balloon.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/resource_library.h"
#include "styles/geometry_walk.h"
#include "styles/style_controls.h"
#include "styles/style_preview.h"
#include "styles/text_size.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace styles {

namespace {

// Name of the dynamic property under which toggles and pickers carry their key; the choice lists
// keep theirs in the Key field instead.
const char* const kKeyProperty = "propertyKey";

// The numbers become strings because the lists are filled, searched and reported as text.
QStringList Numbers(std::initializer_list<int> values)
{
    QStringList list;
    for (int v : values)
        list << QString::number(v);
    return list;
}

// Both ends are included: Range(0, 5) gives six items, "0" to "5". The list is empty when from is
// greater than to.
QStringList Range(int from, int to)
{
    QStringList list;
    for (int v = from; v <= to; ++v)
        list << QString::number(v);
    return list;
}

// The items of a style list drawn as the code and its sample.
class StyleListDelegate : public QStyledItemDelegate {
public:
    // The height is that of one row in pixels; the parent owns the delegate.
    StyleListDelegate(PreviewKind kind, int height, QObject* parent)
        : QStyledItemDelegate(parent), kind_(kind), height_(height)
    {
    }
    // Not owned. FillLists sets it again on each call, and it may be null, so the libraries must
    // stay alive for as long as rows can be painted with them.
    const engine::Resources* resources = nullptr;

    // The width stays as the base class computes it; the height is fixed so that the sample has
    // the same room in each row whatever the font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

    // Draws the whole row itself without calling the base class, so the background and the
    // selection colours have to be set here as well. The row's text is both the caption and the
    // source of the code for the sample.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->fillRect(r, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        const QString text = index.data().toString();
        // Symbol rows are taller (40 against 25 pixels), so their text starts lower to stay near
        // the middle.
        const int top = kind_ == PreviewKind::Symbol ? 11 : 6;
        painter->drawText(QRect(r.left() + 1, r.top() + top, 40, r.height() - top),
                          Qt::AlignLeft | Qt::AlignTop, text);
        // The sample starts at 42, just past the 40 pixels of the text, and keeps one pixel free
        // at the other edges. Both corner points belong to the rectangle: a row 100 wide and 25
        // high at the origin gives x from 42 to 98 and y from 1 to 23, that is 57 by 23.
        const QRect preview(QPoint(r.left() + 42, r.top() + 1),
                            QPoint(r.right() - 1, r.bottom() - 1));
        bool ok = false;
        const int code = text.toInt(&ok);
        // Text that is not a number has no style to draw, and a row too narrow leaves no room for
        // one; the text alone is then shown.
        if (!ok || preview.width() <= 0)
            return;
        const engine::Style style = kind_ == PreviewKind::Symbol ? SymbolSampleStyle(code)
                                    : kind_ == PreviewKind::Line ? LineSampleStyle(code)
                                                                 : FillSampleStyle(code);
        DrawStylePreview(*painter, preview, style, kind_, resources);
    }

private:
    PreviewKind kind_;
    int height_;
};

} // namespace

// ---------------------------------------------------------------------------------------------

PropGroup::PropGroup(const QString& name, const QString& caption, int expandedHeight,
                     QWidget* parent)
    : QWidget(parent), header_(new QLabel), body_(new QWidget), caption_(caption),
      expandedHeight_(expandedHeight)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The strip's name is derived from the group's, as in "GroupBoxPropFontHide", so it can be
    // found by name. Its text stays empty until SetExpanded is first called.
    header_->setObjectName(name + QStringLiteral("Hide"));
    header_->setCursor(Qt::PointingHandCursor);
    // 14 + 4 = 18 pixels.
    header_->setFixedHeight(CollapsedHeight + 4);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setStyleSheet(QStringLiteral("QLabel { border-bottom: 1px solid palette(mid); }"));
    // A QLabel has no click signal, so its mouse events are caught in eventFilter.
    header_->installEventFilter(this);
    layout->addWidget(header_);
    layout->addWidget(body_);
}

// Reads the body's own hidden flag. isVisible would also depend on the parents and would report an
// open group as folded while the tab is not on screen.
bool PropGroup::Expanded() const
{
    return !body_->isHidden();
}

// Changes the body and the arrow of the caption together; hiding the body by another way would
// leave the arrow wrong.
void PropGroup::SetExpanded(bool expanded)
{
    body_->setHidden(!expanded);
    header_->setText((expanded ? QString::fromUtf8("▾ ") : QString::fromUtf8("▸ ")) + caption_);
}

// A release of any mouse button over the strip flips the group. Returning true ends the handling
// of that event; the rest goes on to the base class.
bool PropGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        SetExpanded(!Expanded());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

PropertyPanel::PropertyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetPropBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The label and body_ stand for each other in the same layout: ShowBody shows one and hides
    // the other.
    empty_ = new QLabel(QString::fromUtf8("Информация отсутствует или неприменимо"));
    empty_->setObjectName(QStringLiteral("LabelPropEmpty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(empty_);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("PanelPropBody"));
    outer->addWidget(body_);
    // Takes up the spare height, so that the groups stay at the top when they are folded.
    outer->addStretch();
    auto* groups = new QVBoxLayout(body_);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(6);

    // One menu serves the three style lists. Its actions do not know where it was opened, so
    // menuTarget_ holds the list meant, and they do nothing while it is null.
    PopupMenuPropCombo = new QMenu(this);
    PopupMenuPropCombo->setObjectName(QStringLiteral("PopupMenuPropCombo"));
    QAction* copy = PopupMenuPropCombo->addAction(QString::fromUtf8("Копировать"));
    copy->setObjectName(QStringLiteral("POPUP_PROPCOPY"));
    QAction* paste = PopupMenuPropCombo->addAction(QString::fromUtf8("Вставить"));
    paste->setObjectName(QStringLiteral("POPUP_PROPPASTE"));
    connect(copy, &QAction::triggered, this, [this] {
        if (menuTarget_)
            CopyCode(menuTarget_);
    });
    connect(paste, &QAction::triggered, this, [this] {
        if (menuTarget_)
            PasteCode(menuTarget_);
    });

    // "Шрифт".
    GroupBoxPropFont =
        new PropGroup(QStringLiteral("GroupBoxPropFont"), QString::fromUtf8("Шрифт"), 118);
    {
        auto* g = new QGridLayout(GroupBoxPropFont->Body());
        g->setContentsMargins(4, 0, 4, 4);
        // Starts empty, as do the three style lists; FillLists supplies the items.
        PropFontName = Combo(QStringLiteral("PropFontName"), QStringLiteral("font_name"), true, {});
        // Steps of one up to 14, then wider ones. The list is editable, so a size between them,
        // such as 37, can still be shown and typed.
        PropFontSize = Combo(QStringLiteral("PropFontSize"), QStringLiteral("font_size"), true,
                             Range(1, 14) + Numbers({16, 18, 20, 22, 24, 26, 28, 30, 35, 40, 45, 50,
                                                     55, 60, 70, 80, 90, 100, 200}));
        PropFontRotate = Combo(QStringLiteral("PropFontRotate"), QStringLiteral("font_rotate"),
                               true, Numbers({0, 45, 90, 135, 180, 225, 270, 315}));
        PropFontColor = Picker(QStringLiteral("PropFontColor"), QString::fromUtf8("Цвет текста"),
                               QStringLiteral("font_color"));
        PropFontBgColor = Picker(QStringLiteral("PropFontBgColor"), QString::fromUtf8("Цвет фона"),
                                 QStringLiteral("font_bgcolor"));
        PropFontBold = Toggle(QStringLiteral("PropFontBold"), QString::fromUtf8("Ж"),
                              QString::fromUtf8("Жирный"), QStringLiteral("font_bold"));
        PropFontItalic = Toggle(QStringLiteral("PropFontItalic"), QString::fromUtf8("К"),
                                QString::fromUtf8("Наклонный"), QStringLiteral("font_italic"));
        PropFontUnderline =
            Toggle(QStringLiteral("PropFontUnderline"), QString::fromUtf8("Ч"),
                   QString::fromUtf8("Подчеркнутый"), QStringLiteral("font_underline"));
        PropFontStroke = Toggle(QStringLiteral("PropFontStroke"), QString::fromUtf8("З"),
                                QString::fromUtf8("Зачеркнутый"), QStringLiteral("font_stroke"));
        PropFontShadow = Toggle(QStringLiteral("PropFontShadow"), QString::fromUtf8("Т"),
                                QString::fromUtf8("Тень"), QStringLiteral("font_shadow"));
        PropFontTransparent =
            Toggle(QStringLiteral("PropFontTransparent"), QString::fromUtf8("П"),
                   QString::fromUtf8("Прозрачный"), QStringLiteral("font_transparent"));
        PropFontFix = Toggle(QStringLiteral("PropFontFix"), QString::fromUtf8("Ф"),
                             QString::fromUtf8("Фиксированный"), QStringLiteral("font_fixed"));
        // Four of the toggles wear the effect they switch on. Each takes a copy of its own font,
        // changes it and sets it back, because font() gives no way to change the widget's font in
        // place.
        QFont f = PropFontBold->font();
        f.setBold(true);
        PropFontBold->setFont(f);
        f = PropFontItalic->font();
        f.setItalic(true);
        PropFontItalic->setFont(f);
        f = PropFontUnderline->font();
        f.setUnderline(true);
        PropFontUnderline->setFont(f);
        f = PropFontStroke->font();
        f.setStrikeOut(true);
        PropFontStroke->setFont(f);
        g->addWidget(PropFontName, 0, 0, 1, 3);
        g->addWidget(new QLabel(QString::fromUtf8("Размер")), 1, 0);
        g->addWidget(PropFontSize, 1, 1);
        g->addWidget(PropFontColor, 1, 2);
        g->addWidget(new QLabel(QString::fromUtf8("Угол")), 2, 0);
        g->addWidget(PropFontRotate, 2, 1);
        g->addWidget(PropFontBgColor, 2, 2);
        auto* toggles = new QHBoxLayout;
        toggles->setSpacing(1);
        for (QToolButton* b : {PropFontBold, PropFontItalic, PropFontUnderline, PropFontStroke,
                               PropFontShadow, PropFontTransparent, PropFontFix})
            toggles->addWidget(b);
        toggles->addStretch();
        g->addLayout(toggles, 3, 0, 1, 3);
    }
    groups->addWidget(GroupBoxPropFont);

    // "Символ".
    GroupBoxPropSymbol =
        new PropGroup(QStringLiteral("GroupBoxPropSymbol"), QString::fromUtf8("Символ"), 117);
    {
        auto* g = new QGridLayout(GroupBoxPropSymbol->Body());
        g->setContentsMargins(4, 0, 4, 4);
        PropSymbolStyle =
            Combo(QStringLiteral("PropSymbolStyle"), QStringLiteral("symbol_style"), false, {});
        PropSymbolSize = Combo(
            QStringLiteral("PropSymbolSize"), QStringLiteral("symbol_size"), true,
            Numbers({50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 250, 300, 350, 400, 450, 500}) +
                QStringList{QString()});
        PropSymbolRotate =
            Combo(QStringLiteral("PropSymbolRotate"), QStringLiteral("symbol_rotate"), true,
                  Numbers({0, 45, 90, 135, 180, 225, 270, 315}));
        PropSymbolColor = Picker(QStringLiteral("PropSymbolColor"), QString::fromUtf8("Цвет"),
                                 QStringLiteral("symbol_color"));
        g->addWidget(PropSymbolStyle, 0, 0, 1, 3);
        g->addWidget(new QLabel(QString::fromUtf8("Размер")), 1, 0);
        g->addWidget(PropSymbolSize, 1, 1);
        g->addWidget(PropSymbolColor, 1, 2);
        g->addWidget(new QLabel(QString::fromUtf8("Угол")), 2, 0);
        g->addWidget(PropSymbolRotate, 2, 1);
    }
    groups->addWidget(GroupBoxPropSymbol);

    // "Граница".
    GroupBoxPropLine =
        new PropGroup(QStringLiteral("GroupBoxPropLine"), QString::fromUtf8("Граница"), 105);
    {
        auto* g = new QGridLayout(GroupBoxPropLine->Body());
        g->setContentsMargins(4, 0, 4, 4);
        PropLineStyle =
            Combo(QStringLiteral("PropLineStyle"), QStringLiteral("line_style"), false, {});
        PropLineSize =
            Combo(QStringLiteral("PropLineSize"), QStringLiteral("line_size"), true, Range(1, 32));
        PropLineColor = Picker(QStringLiteral("PropLineColor"), QString::fromUtf8("Цвет"),
                               QStringLiteral("line_color"));
        g->addWidget(PropLineStyle, 0, 0, 1, 3);
        g->addWidget(new QLabel(QString::fromUtf8("Толщина")), 1, 0);
        g->addWidget(PropLineSize, 1, 1);
        g->addWidget(PropLineColor, 1, 2);
    }
    groups->addWidget(GroupBoxPropLine);

    // "Заливка".
    GroupBoxPropBrush =
        new PropGroup(QStringLiteral("GroupBoxPropBrush"), QString::fromUtf8("Заливка"), 105);
    {
        auto* g = new QGridLayout(GroupBoxPropBrush->Body());
        g->setContentsMargins(4, 0, 4, 4);
        PropBrushStyle =
            Combo(QStringLiteral("PropBrushStyle"), QStringLiteral("brush_style"), false, {});
        PropBrushColor = Picker(QStringLiteral("PropBrushColor"), QString::fromUtf8("Цвет"),
                                QStringLiteral("brush_color"));
        PropBrushBgColor = Picker(QStringLiteral("PropBrushBgColor"),
                                  QString::fromUtf8("Цвет фона"), QStringLiteral("brush_bgcolor"));
        PropBrushTransparent =
            Toggle(QStringLiteral("PropBrushTransparent"), QString::fromUtf8("Прозрачная"),
                   QString::fromUtf8("Прозрачная заливка"), QStringLiteral("brush_transparent"));
        g->addWidget(PropBrushStyle, 0, 0, 1, 3);
        g->addWidget(PropBrushColor, 1, 0);
        g->addWidget(PropBrushBgColor, 1, 1);
        g->addWidget(PropBrushTransparent, 1, 2);
    }
    groups->addWidget(GroupBoxPropBrush);

    // The owner-drawn style lists: five rows when dropped down, their own menu.
    const auto styleList = [this](PropComboBox* combo, PreviewKind kind, int height) {
        // setItemDelegate does not take ownership, so the list is made the delegate's parent and
        // deletes it with itself.
        auto* delegate = new StyleListDelegate(kind, height, combo);
        combo->setItemDelegate(delegate);
        combo->setMaxVisibleItems(5);
        combo->SetPaintCurrentWithDelegate(true);
        // Two pixels more than a row, 40 + 2 or 25 + 2, since the closed list paints its current
        // item with the same delegate.
        combo->setMinimumHeight(kind == PreviewKind::Symbol ? 42 : 27);
        // With this policy a right click raises the signal below instead of opening a built-in
        // menu.
        combo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(combo, &QWidget::customContextMenuRequested, this, [this, combo](QPoint p) {
            // Must be set before the menu opens: popup returns at once, and the action reads the
            // target only when it is triggered later. The click position is relative to the list,
            // while popup expects screen coordinates.
            menuTarget_ = combo;
            PopupMenuPropCombo->popup(combo->mapToGlobal(p));
        });
        // The keyboard requests name their list directly and leave menuTarget_ alone.
        connect(combo, &PropComboBox::CopyRequested, this, [this, combo] { CopyCode(combo); });
        connect(combo, &PropComboBox::PasteRequested, this, [this, combo] { PasteCode(combo); });
    };
    styleList(PropSymbolStyle, PreviewKind::Symbol, 40);
    styleList(PropLineStyle, PreviewKind::Line, 25);
    styleList(PropBrushStyle, PreviewKind::Region, 25);

    // Besides folding the groups, this first call gives the strips their caption text.
    for (PropGroup* g : {GroupBoxPropFont, GroupBoxPropSymbol, GroupBoxPropLine, GroupBoxPropBrush})
        g->SetExpanded(false);
    ShowBody(false);
}

// Makes a choice list whose confirmed values go through ComboChange. It has no parent yet; adding
// it to a group's layout gives it one, and with that an owner.
PropComboBox* PropertyPanel::Combo(const QString& name, const QString& key, bool editable,
                                   const QStringList& items)
{
    auto* combo = new PropComboBox(editable);
    combo->setObjectName(name);
    combo->Key = key;
    combo->setToolTip(key);
    combo->addItems(items);
    // Filling an empty QComboBox selects its first item. Without this reset the list would show a
    // value that belongs to no object.
    combo->setCurrentIndex(-1);
    connect(combo, &PropComboBox::Confirmed, this, [this, combo] { ComboChange(combo); });
    return combo;
}

// Makes a two-state button. It listens to clicked rather than toggled, because setChecked raises
// toggled as well: ShowGeometries would otherwise send the values it has just read back as
// changes.
QToolButton* PropertyPanel::Toggle(const QString& name, const QString& text, const QString& tip,
                                   const QString& key)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setProperty(kKeyProperty, key);
    button->setMinimumWidth(22);
    // PropCheckClick: "Да" when the button is down after the click.
    connect(button, &QToolButton::clicked, this, [this, button, key](bool down) {
        Q_EMIT PropertyChanged(key, down ? QString::fromUtf8("Да") : QString::fromUtf8("Нет"));
        (void)button;
    });
    return button;
}

// Makes a colour button that passes the picked text on with its key. Nothing is checked here,
// unlike the typed values of the choice lists.
ColorPicker* PropertyPanel::Picker(const QString& name, const QString& tip, const QString& key)
{
    auto* picker = new ColorPicker;
    picker->setObjectName(name);
    picker->setToolTip(tip);
    picker->setProperty(kKeyProperty, key);
    connect(picker, &ColorPicker::ColorPicked, this,
            [this, key](const QString& text) { Q_EMIT PropertyChanged(key, text); });
    return picker;
}

// Line codes 0 to 5 and fill codes 0 to 7 are offered even without resources, ahead of the codes
// from the libraries. Symbols come from their library alone, so with null resources that list is
// empty.
void PropertyPanel::FillLists(const QStringList& fonts, const engine::Resources* resources)
{
    // A refill after a library change keeps what the lists show for the selection; a code no
    // longer in its library shows no item, as for a selection shown anew.
    const auto refill = [this](PropComboBox* combo, const QStringList& items) {
        // Has to be read before clear, which drops the items and the current text. A list with an
        // edit field may hold typed text with no item selected, so its text is taken whatever the
        // index is.
        const QString shown =
            combo->currentIndex() >= 0 || combo->isEditable() ? combo->currentText() : QString();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        if (!shown.isEmpty())
            SelectText(combo, shown);
    };
    refill(PropFontName, fonts);
    QStringList symbols;
    QStringList lines = Range(0, 5);
    QStringList fills = Range(0, 7);
    if (resources) {
        // The libraries number their entries from 1, so the last index is Count itself.
        for (int i = 1; i <= resources->SymbolLibrary().Count(); ++i)
            symbols << QString::number(resources->SymbolLibrary().CodeAt(i));
        for (int i = 1; i <= resources->LineLibrary().Count(); ++i)
            lines << QString::number(resources->LineLibrary().CodeAt(i));
        for (int i = 1; i <= resources->FillLibrary().Count(); ++i)
            fills << QString::number(resources->FillLibrary().CodeAt(i));
    }
    // The delegates get the new libraries before the lists are refilled, so that no row is painted
    // from the old ones afterwards. The cast is needed because itemDelegate returns the base type.
    for (PropComboBox* combo : {PropSymbolStyle, PropLineStyle, PropBrushStyle})
        if (auto* d = dynamic_cast<StyleListDelegate*>(combo->itemDelegate()))
            d->resources = resources;
    refill(PropSymbolStyle, symbols);
    refill(PropLineStyle, lines);
    refill(PropBrushStyle, fills);
}

// Exactly one of the two widgets is left unhidden.
void PropertyPanel::ShowBody(bool visible)
{
    body_->setVisible(visible);
    empty_->setVisible(!visible);
}

// Tells what ShowBody last set, even while the panel itself is not on screen.
bool PropertyPanel::BodyVisible() const
{
    return !body_->isHidden();
}

// Shows a value in a list. findText compares the whole text and its case. Without a match the
// index becomes -1: a fixed list then shows nothing, and an editable one gets the text itself. The
// text must be set last, since moving to index -1 clears the edit field.
void PropertyPanel::SelectText(PropComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    if (index < 0 && combo->isEditable())
        combo->setEditText(text);
}

// Works in two passes: it first picks one geometry of each sort, then writes their styles to the
// controls. With several of a sort the first in the given order wins, so mixed values are not
// marked as such. viewScale is used for the text size alone.
void PropertyPanel::ShowGeometries(const std::vector<const engine::Geometry*>& geometries,
                                   double viewScale)
{
    const engine::Geometry* point = nullptr;
    const engine::Geometry* line = nullptr;
    const engine::Geometry* region = nullptr;
    const engine::GeoText* text = nullptr;
    // Keeps a geometry only while the place for its sort is free. The type test comes before the
    // cast to GeoText, which is valid only for text types.
    const auto sort = [&](const engine::Geometry* g) {
        const int type = g->GeometryType();
        if (IsPointType(type) && !point)
            point = g;
        else if (IsLineType(type) && !line)
            line = g;
        else if (IsRegionType(type) && !region)
            region = g;
        else if (IsTextType(type) && !text)
            text = static_cast<const engine::GeoText*>(g);
    };
    for (const engine::Geometry* g : geometries) {
        // Null entries are skipped, here and among the members of a group.
        if (!g)
            continue;
        if (!IsGroupType(g->GeometryType())) {
            sort(g);
            continue;
        }
        // A group is opened one level; a group inside it is not.
        const auto& group = static_cast<const engine::GeoCompound&>(*g);
        // Members are numbered from 1, so PartCount is a valid index.
        for (int i = 1; i <= group.PartCount(); ++i) {
            const engine::Geometry* m = group.Member(i);
            if (m && !IsGroupType(m->GeometryType()))
                sort(m);
        }
    }
    // Everything is folded first, and each part below opens its own group again. The controls of a
    // group left folded keep their earlier values.
    for (PropGroup* g : {GroupBoxPropFont, GroupBoxPropSymbol, GroupBoxPropLine, GroupBoxPropBrush})
        g->SetExpanded(false);
    // A geometry without a style is shown with the values of a default Style rather than being
    // skipped.
    const auto styleOf = [](const engine::Geometry* g) {
        return g->GetStyle() ? *g->GetStyle() : engine::Style();
    };
    if (text) {
        const engine::TextStyle& s = text->GetTextStyle();
        SelectText(PropFontName, s.FontName);
        // The stored size is converted for the current view scale; the result need not be in the
        // list, and is then shown as typed text.
        SelectText(PropFontSize, QString::number(MapUnitsToTextSize(s.FixedSize, s.FixedFontSize,
                                                                    s.FontHeight, viewScale)));
        PropFontFix->setChecked(s.FixedSize);
        PropFontBold->setChecked(s.Bold);
        PropFontItalic->setChecked(s.Italic);
        PropFontStroke->setChecked(s.Strikeout);
        PropFontUnderline->setChecked(s.Underline);
        PropFontShadow->setChecked(s.Shadow);
        PropFontTransparent->setChecked(s.Transparent);
        // The fraction is cut towards zero, 45.9 to 45, so the field holds a whole number, the
        // form ComboChange asks for when it is confirmed again.
        SelectText(PropFontRotate, QString::number(static_cast<long long>(std::trunc(s.Angle))));
        PropFontColor->SetColor(s.Color);
        PropFontBgColor->SetColor(s.BackColor);
        GroupBoxPropFont->SetExpanded(true);
    }
    if (point) {
        const engine::Style s = styleOf(point);
        SelectText(PropSymbolStyle, QString::number(s.SymbolCode));
        SelectText(PropSymbolSize, QString::number(s.SymbolSize));
        // The symbol's angle is stored as ten times the shown one: 450 appears as 45.
        SelectText(PropSymbolRotate, common::FloatToStr(s.SymbolAngle / 10));
        PropSymbolColor->SetColor(s.Color);
        GroupBoxPropSymbol->SetExpanded(true);
    }
    // Lines and region outlines share this group. When the selection has both, the region's
    // outline is shown and the line's style is not.
    if (line || region) {
        const engine::Style s = styleOf(region ? region : line);
        SelectText(PropLineStyle, QString::number(s.LineStyle));
        SelectText(PropLineSize, QString::number(s.LineWidth));
        PropLineColor->SetColor(s.Color);
        GroupBoxPropLine->SetExpanded(true);
    }
    if (region) {
        const engine::Style s = styleOf(region);
        SelectText(PropBrushStyle, QString::number(s.FillStyle));
        PropBrushColor->SetColor(s.FillColor);
        PropBrushBgColor->SetColor(s.FillBackColor);
        PropBrushTransparent->setChecked(s.FillTransparent);
        GroupBoxPropBrush->SetExpanded(true);
    }
}

// Points out the wrong value and returns the focus to its control. The text is left as typed, so
// it can be corrected.
void PropertyPanel::Fail(QWidget* control, const QString& message)
{
    common::ShowBalloonHint(QString::fromUtf8("Ошибка"), message, 2, control);
    control->setFocus();
}

// Checks depend on which list it is, and a refused value leaves before the signal. An empty font
// name or size is dropped without a message, so confirming a field that shows nothing does not
// raise an error.
void PropertyPanel::ComboChange(PropComboBox* combo)
{
    const QString text = combo->currentText();
    const QString& key = combo->Key;
    const QString pickFromList = QString::fromUtf8("Выберите значение из списка");
    const QString typeNumber = QString::fromUtf8("Введите число");
    // Accepts 1 to INT_MAX. The comparison is made in 64 bits so that a value too large for int is
    // seen and not wrapped: 3000000000 is above 2147483647 and is refused. A number too long even
    // for 64 bits makes toLongLong return 0 and fails the first comparison.
    const auto positive = [&] {
        return common::IsIntegerText(text) && text.toLongLong() > 0 && text.toLongLong() <= INT_MAX;
    };
    if (combo == PropFontName) {
        if (text.isEmpty())
            return;
        // The font field can be typed in, yet only a name from the list passes, with the same
        // case.
        if (combo->findText(text) < 0)
            return Fail(combo, pickFromList);
    } else if (combo == PropFontSize) {
        if (text.isEmpty())
            return;
        if (!positive())
            return Fail(combo, typeNumber);
    } else if (combo == PropFontRotate || combo == PropSymbolRotate) {
        // Angles are not put through positive, because zero is a valid one and is offered in both
        // lists.
        if (!common::IsIntegerText(text) || !common::TryStrToInt(text))
            return Fail(combo, typeNumber);
    } else if (combo == PropSymbolSize || combo == PropLineSize) {
        if (!positive())
            return Fail(combo, typeNumber);
    } else if (combo == PropSymbolStyle || combo == PropLineStyle || combo == PropBrushStyle) {
        // A style must be one of the listed codes, those FillLists last put there.
        if (text.isEmpty() || combo->findText(text) < 0)
            return Fail(combo, pickFromList);
    }
    // Sent without comparing it with the earlier value, so confirming the same text again sends it
    // again. The text is a copy taken at the start, which a slot that refills the lists cannot
    // change.
    Q_EMIT PropertyChanged(key, text);
}

// With no item selected the clipboard keeps its content.
void PropertyPanel::CopyCode(PropComboBox* combo)
{
    if (combo->currentIndex() >= 0)
        QApplication::clipboard()->setText(combo->currentText());
}

// Takes the clipboard text only if it equals an item exactly; a code followed by a space is not
// found. A refused paste leaves the current item as it was and sends nothing.
void PropertyPanel::PasteCode(PropComboBox* combo)
{
    const int index = combo->findText(QApplication::clipboard()->text());
    if (index < 0) {
        common::ShowBalloonHint(QString::fromUtf8("Ошибка"),
                                QString::fromUtf8("Вставить нельзя. Значения нет в списке"), 2,
                                combo);
        return;
    }
    combo->setCurrentIndex(index);
    // Called directly so that a pasted code goes through the same checks and the same signal as a
    // chosen one.
    ComboChange(combo);
}

} // namespace styles
