/*
 * Builds the tab with the style list, its buttons, search field and context menu, and turns user
 * actions into signals. ShowEntries copies each entry into a list row, the name as text and the
 * rest under item roles, and the row delegate reads those roles back to paint the sample. The
 * panel changes no entries itself: a listener to the signals asks SelectedRow which entry is meant
 * and then shows the new list. Rows stand in the order of the entries given, so a row number is
 * also the index in that vector.
 */
#include "styles/abris_panel.h"

#include "styles/style_preview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace styles {

namespace {

constexpr QSize kIcon(30, 20);
// The roles under which ShowEntries stores the fields of an entry. The delegate reads kind and
// style by the same numbers, so both sides must change together.
constexpr int kKindRole = Qt::UserRole;
constexpr int kStyleRole = Qt::UserRole + 1;
constexpr int kFavouriteRole = Qt::UserRole + 2;

// A row: the sample of the entry's own style in the icon area, then the name.
class AbrisRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Borrowed, not owned: null until SetResources passes it on, and it must stay valid as long as
    // rows are painted.
    const engine::Resources* resources = nullptr;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Leaves room for the 20 pixel sample and 4 more, so a row is at least 24 high even with a
        // small font.
        size.setHeight(std::max(size.height(), kIcon.height() + 4));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
        // The sample is centred vertically: in a row 30 high it starts 5 pixels below the top.
        const QRect icon(r.left() + 2, r.top() + (r.height() - kIcon.height()) / 2, kIcon.width(),
                         kIcon.height());
        painter->fillRect(icon, Qt::white);
        const QString kind = index.data(kKindRole).toString();
        AbrisEntry entry;
        entry.Kind = kind;
        entry.Style = index.data(kStyleRole).toString();
        // Region is only the fallback of this choice; the test below keeps unknown kinds from
        // being drawn as one.
        const PreviewKind preview = kind == QLatin1String("0")   ? PreviewKind::Symbol
                                    : kind == QLatin1String("1") ? PreviewKind::Line
                                                                 : PreviewKind::Region;
        // A row of an unknown kind shows the blank white box and its name.
        if (kind == QLatin1String("0") || kind == QLatin1String("1") ||
            kind == QLatin1String("2")) {
            engine::Style base;
            base.SymbolSize = 100;
            DrawStylePreview(*painter, icon, AbrisEntryStyle(entry, base), preview, resources);
        }
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        painter->setFont(option.font);
        painter->drawText(r.adjusted(icon.right() + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
    }
};

// The button has no parent yet; the layout it is added to gives it one. The text also becomes the
// tooltip, which stays when the caption is changed later.
QPushButton* Button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(text);
    return b;
}

} // namespace

AbrisPanel::AbrisPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AbrisPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListViewAbris = new QListWidget;
    ListViewAbris->setObjectName(QStringLiteral("ListViewAbris"));
    ListViewAbris->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewAbris->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    ListViewAbris->setItemDelegate(new AbrisRowDelegate(ListViewAbris));
    ListViewAbris->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ListViewAbris, 1);

    auto* grid = new QGridLayout;
    BLibAbrisNew =
        Button(QStringLiteral("BLibAbrisNew"), QString::fromUtf8("Добавить новый стиль"));
    BLibAbrisEdit =
        Button(QStringLiteral("BLibAbrisEdit"), QString::fromUtf8("Редактировать стиль"));
    BLibAbrisDel = Button(QStringLiteral("BLibAbrisDel"), QString::fromUtf8("Удалить стиль"));
    BLibAbrisPaintSel = Button(QStringLiteral("BLibAbrisPaintSel"),
                               QString::fromUtf8("Применить стиль к выделенным объектам"));
    // Short captions replace the long ones given to Button, which remain as tooltips.
    BLibAbrisNew->setText(QString::fromUtf8("Добавить"));
    BLibAbrisEdit->setText(QString::fromUtf8("Изменить"));
    BLibAbrisDel->setText(QString::fromUtf8("Удалить"));
    BLibAbrisPaintSel->setText(QString::fromUtf8("Применить"));
    grid->addWidget(BLibAbrisNew, 0, 0);
    grid->addWidget(BLibAbrisEdit, 0, 1);
    grid->addWidget(BLibAbrisDel, 1, 0);
    grid->addWidget(BLibAbrisPaintSel, 1, 1);
    layout->addLayout(grid);
    auto* search = new QHBoxLayout;
    ELibAbrisSearchText = new QLineEdit;
    ELibAbrisSearchText->setObjectName(QStringLiteral("ELibAbrisSearchText"));
    ELibAbrisSearchText->setPlaceholderText(QString::fromUtf8("Поиск"));
    BLibAbrisSearch = Button(QStringLiteral("BLibAbrisSearch"), QString::fromUtf8("Найти далее"));
    search->addWidget(ELibAbrisSearchText, 1);
    search->addWidget(BLibAbrisSearch);
    layout->addLayout(search);

    PopupMenuLibAbris = new QMenu(this);
    PopupMenuLibAbris->setObjectName(QStringLiteral("PopupMenuLibAbris"));
    // Adds a menu action and connects it straight to a signal of the panel. The checked flag of
    // triggered is dropped, since the signals take no arguments.
    const auto item = [this](const char* name, const char* text, void (AbrisPanel::*signal)()) {
        QAction* a = PopupMenuLibAbris->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, signal);
        return a;
    };
    // The default action is shown emphasised in the menu and matches what a double click on a row
    // does.
    QAction* use = item("PBLibAbrisUse", "Строить!", &AbrisPanel::UseClicked);
    PopupMenuLibAbris->setDefaultAction(use);
    item("PBLibAbrisNew", "Добавить новый", &AbrisPanel::NewClicked);
    item("PBLibAbrisEdit", "Редактировать", &AbrisPanel::EditClicked);
    item("PBLibAbrisDel", "Удалить", &AbrisPanel::DeleteClicked);
    item("PBLibAbrisDeFav", "Избранный", &AbrisPanel::FavouriteClicked);
    item("PBLibAbrisPaintSel", "Применить к выделенным объектам", &AbrisPanel::PaintClicked);
    item("PBLibAbrisGetSel", "Получить стиль выделенного", &AbrisPanel::TakeClicked);

    // For a scroll area the position comes in viewport coordinates, so it is mapped through the
    // viewport and not the list widget. The call to popup returns at once; the choice arrives
    // later through the actions.
    connect(ListViewAbris, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        PopupMenuLibAbris->popup(ListViewAbris->viewport()->mapToGlobal(p));
    });
    // The clicked item is not passed on, so the receiver has to ask SelectedRow.
    connect(ListViewAbris, &QListWidget::itemDoubleClicked, this, &AbrisPanel::UseClicked);
    connect(BLibAbrisNew, &QPushButton::clicked, this, &AbrisPanel::NewClicked);
    connect(BLibAbrisEdit, &QPushButton::clicked, this, &AbrisPanel::EditClicked);
    connect(BLibAbrisDel, &QPushButton::clicked, this, &AbrisPanel::DeleteClicked);
    connect(BLibAbrisPaintSel, &QPushButton::clicked, this, &AbrisPanel::PaintClicked);
    connect(BLibAbrisSearch, &QPushButton::clicked, this, &AbrisPanel::SearchNextClicked);
    connect(ELibAbrisSearchText, &QLineEdit::textChanged, this, &AbrisPanel::SearchTextChanged);
}

void AbrisPanel::SetResources(const engine::Resources* resources)
{
    resources_ = resources;
    // The delegate keeps its own copy of the pointer, as it cannot see the panel's member.
    if (auto* d = dynamic_cast<AbrisRowDelegate*>(ListViewAbris->itemDelegate()))
        d->resources = resources;
}

void AbrisPanel::ShowEntries(const std::vector<AbrisEntry>& entries, int select)
{
    // Painting is held back while the rows are replaced, so the half-filled list is not drawn.
    ListViewAbris->setUpdatesEnabled(false);
    ListViewAbris->clear();
    for (const AbrisEntry& e : entries) {
        auto* item = new QListWidgetItem(e.Name);
        item->setData(kKindRole, e.Kind);
        item->setData(kStyleRole, e.Style);
        item->setData(kFavouriteRole, e.Favourite);
        ListViewAbris->addItem(item);
    }
    // Must follow the filling, because SelectRow checks the row against the current count.
    SelectRow(select);
    ListViewAbris->setUpdatesEnabled(true);
}

int AbrisPanel::SelectedRow() const
{
    // Asks for the selection and not the current row, since a list can have a current item that is
    // not selected.
    const QList<QListWidgetItem*> selected = ListViewAbris->selectedItems();
    return selected.isEmpty() ? -1 : ListViewAbris->row(selected.first());
}

void AbrisPanel::SelectRow(int row)
{
    ListViewAbris->clearSelection();
    // Any row outside the list, not just -1, leaves neither a selected nor a current row. With
    // three entries, 3 is already outside.
    if (row < 0 || row >= ListViewAbris->count()) {
        ListViewAbris->setCurrentRow(-1);
        return;
    }
    ListViewAbris->setCurrentRow(row);
    ListViewAbris->item(row)->setSelected(true);
    ListViewAbris->scrollToItem(ListViewAbris->item(row));
}

} // namespace styles
