/*
 * Shows one geometry as an editable vertex table with measures and writes the typed values back
 * into a private copy. LoadGeometry clones the input and FillGeometryInfo fills the grid from a
 * region or line form of the current object. On OK, or when another member of a group is picked,
 * the grid is validated first and then ApplyGridToGeometry rebuilds the geometry from the rows.
 * Shown and PutShown are the way in and out of the stored copy, hiding whether it is a single
 * object or a group member. Display and rebuild must split parts into rows identically, so both go
 * through DisplayForm and RowsOfPart.
 */
#include "drawing/geometry_window.h"

#include "common/balloon.h"
#include "common/form_font.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "drawing/construction_geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace drawing {
namespace {

// The captions are Cyrillic literals in UTF-8, which a Latin-1 conversion would garble.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString MemoNumber(double value)
{
    return common::FormatFloat(QStringLiteral("0.0000"), value);
}

// Kinds that are shown and stored as a polyline. DisplayForm and ApplyGridToGeometry both decide
// by this list, so a kind added here is converted for display and becomes a plain line on OK.
bool IsLineKind(int type)
{
    return type == engine::kGeoLine || type == engine::kGeoParallelLines ||
           type == engine::kGeoArc || type == engine::kGeoEllipticArc ||
           type == engine::kGeoCurve || type == engine::kGeoBezier;
}

// Kinds that are shown and stored as a polygon. The list also tells ApplyGridToGeometry to treat
// the parts as rings, whose repeated first point has no row.
bool IsRegionKind(int type)
{
    return type == engine::kGeoRegion || type == engine::kGeoRect ||
           type == engine::kGeoParallelogram || type == engine::kGeoRoundRect ||
           type == engine::kGeoCircle || type == engine::kGeoSector ||
           type == engine::kGeoClosedCurve;
}

// Decides the red warning that the vertices lie only approximately on the curve. It looks at the
// original type, since after DisplayForm the shape is already a plain region or line.
bool ShowsApproximation(int type)
{
    return type == engine::kGeoRoundRect || type == engine::kGeoCircle ||
           type == engine::kGeoSector || type == engine::kGeoClosedCurve ||
           type == engine::kGeoArc || type == engine::kGeoCurve || type == engine::kGeoBezier;
}

// The form the window shows: curved and typed shapes as the region or line they approximate.
std::unique_ptr<engine::Geometry> DisplayForm(const engine::Geometry& g, int n)
{
    // The result is a new object owned by the caller, so the source is never altered by showing
    // it. Points, texts and other kinds fall through to a plain clone.
    const int type = g.GeometryType();
    // Tested ahead of the region kinds, which include the rectangle too: its corners need no
    // segment count.
    if (type == engine::kGeoRect)
        return g.ConvertToRegion();
    if (IsRegionKind(type) && type != engine::kGeoRegion)
        return g.ConvertToRegion(n);
    if (IsLineKind(type) && type != engine::kGeoLine)
        return g.ConvertToLine(n);
    return g.Clone();
}

// The rows of a part: a ring without its repeated first point.
std::vector<engine::Point> RowsOfPart(const engine::Points& part, bool ring)
{
    // A ring A, B, C, A yields three rows, so the user edits the shared corner once. Only an
    // exactly equal last point is dropped, and a part of one point keeps it. Lines keep a repeated
    // end point, because there it is a vertex of its own.
    std::vector<engine::Point> pts = part.Data();
    if (ring && pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    return pts;
}

} // namespace

// At least two and at most five decimals: 12.5 becomes 12.50 and 1.234567 becomes 1.23457. The
// grid text is what gets parsed on OK, so this format also sets the precision of coordinates that
// were not retyped.
QString GridCoordinateText(double value)
{
    return common::FormatFloat(QStringLiteral("0.00###"), value);
}

// Builds the whole window with the parts list, memo, warning and style buttons hidden; loading a
// geometry reveals those its kind needs. Nothing is shown in the grid until LoadGeometry runs.
TFormGeometryInfo::TFormGeometryInfo(engine::MapControl* map, int circleRound, QWidget* parent)
    : QDialog(parent), map_(map), circleRound_(circleRound)
{
    setObjectName(QStringLiteral("FormGeometryInfo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(459, 573);
    common::EnlargeFontIfBig(this);

    auto* layout = new QVBoxLayout(this);
    GroupBoxXY = new QGroupBox(U("Части:"));
    auto* groupLayout = new QVBoxLayout(GroupBoxXY);
    ListBoxObjects = new QListWidget;
    ListBoxObjects->setObjectName(QStringLiteral("ListBoxObjects"));
    groupLayout->addWidget(ListBoxObjects);
    GroupBoxXY->setMaximumHeight(110);
    GroupBoxXY->hide();
    layout->addWidget(GroupBoxXY);
    // itemClicked is raised by the user's click and not by setCurrentRow, so the code can move the
    // selection without re-entering the handler.
    connect(ListBoxObjects, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListBoxObjectsClick(ListBoxObjects->row(item)); });

    ListXY = new QTableWidget(0, 3);
    ListXY->setObjectName(QStringLiteral("ListXY"));
    ListXY->setHorizontalHeaderLabels({QString(), QStringLiteral("X:"), QStringLiteral("Y:")});
    ListXY->verticalHeader()->hide();
    ListXY->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ListXY->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ListXY->setColumnWidth(0, 48);
    layout->addWidget(ListXY, 3);

    layout->addWidget(new QLabel(U("Информация:")));
    MemoStat = new QPlainTextEdit;
    MemoStat->setObjectName(QStringLiteral("MemoStat"));
    // A fixed-pitch font, because the minimum and maximum captions are padded with spaces to line
    // up their numbers.
    MemoStat->setFont(QFont(QStringLiteral("Courier New")));
    MemoStat->hide();
    layout->addWidget(MemoStat, 2);

    LabelCircleRound = new QLabel(U("Внимание! Координаты по окружности приблизительны. После "
                                    "сохранения объект потеряет плавность."));
    LabelCircleRound->setWordWrap(true);
    LabelCircleRound->setStyleSheet(QStringLiteral("color: red"));
    LabelCircleRound->hide();
    layout->addWidget(LabelCircleRound);

    auto* buttons = new QHBoxLayout;
    // The four buttons share one handler, which looks at the geometry's type rather than at the
    // button pressed. They start hidden and FillGeometryInfo shows the matching one.
    const auto styleButton = [this, buttons](const char* name, const char* caption,
                                             const char* hint) {
        auto* b = new QPushButton(U(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(U(hint));
        b->hide();
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, &TFormGeometryInfo::BStyleClick);
        return b;
    };
    BStylePoint = styleButton("BStylePoint", "Стиль", "Изменить стиль точки");
    BStyleLine = styleButton("BStyleLine", "Стиль", "Изменить стиль линии");
    BStyleRegion = styleButton("BStyleRegion", "Стиль", "Изменить стиль региона");
    BStyleText = styleButton("BStyleText", "Стиль", "Изменить стиль текста");
    BMenuXY = new QPushButton(QStringLiteral("..."));
    PopupMenuXY = new QMenu(this);
    QAction* copy = PopupMenuXY->addAction(U("Скопировать координаты"));
    copy->setObjectName(QStringLiteral("POPUP_COPY_TO_CLIPBOARD"));
    QAction* copyForImport = PopupMenuXY->addAction(U("Скопировать координаты для импорта"));
    copyForImport->setObjectName(QStringLiteral("POPUP_COPY_TO_CLIPBOARD2"));
    connect(copy, &QAction::triggered, this, [this] { CopyToClipboard(false); });
    connect(copyForImport, &QAction::triggered, this, [this] { CopyToClipboard(true); });
    connect(BMenuXY, &QPushButton::clicked, this,
            [this] { PopupMenuXY->popup(BMenuXY->mapToGlobal(QPoint(0, BMenuXY->height()))); });
    buttons->addWidget(BMenuXY);
    buttons->addStretch();
    BOk = new QPushButton(U("Ок"));
    BOk->setObjectName(QStringLiteral("BOk"));
    BCancel = new QPushButton(U("Отмена"));
    BCancel->setObjectName(QStringLiteral("BCancel"));
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    // Nesting the row in the window's layout is also what gives the buttons created above their
    // parent, and with it their owner.
    layout->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, &TFormGeometryInfo::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QAction(this);
    save->setObjectName(QStringLiteral("bsave"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // A shortcut works only for an action attached to a widget, so Ctrl+S needs this besides the
    // connection.
    addAction(save);
    connect(save, &QAction::triggered, this, &TFormGeometryInfo::BOkClick);

    // The keypad's decimal key types the program's separator in every control.
    qApp->installEventFilter(this);
}

// Ends the application-wide filter set up in the constructor.
TFormGeometryInfo::~TFormGeometryInfo()
{
    qApp->removeEventFilter(this);
}

// Sees the events of the whole application, so it acts only while this window is visible. A keypad
// decimal that would type a comma is swallowed and resent to the same receiver as a point.
bool TFormGeometryInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The last test also ends the recursion: the resent event passes through this filter
        // again, but its text is already a point, so it goes on to the control. Keys that carry no
        // text are left alone.
        if ((key->modifiers() & Qt::KeypadModifier) &&
            (key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period ||
             key->key() == Qt::Key_Delete) &&
            !key->text().isEmpty() && key->text() != QStringLiteral(".")) {
            QKeyEvent replaced(QEvent::KeyPress, Qt::Key_Period, key->modifiers(),
                               QStringLiteral("."));
            QApplication::sendEvent(watched, &replaced);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Expects a freshly built window, since controls hidden or shown for one geometry are not reset
// for the next. The argument is cloned, so the caller's object stays untouched and the result is
// fetched through Geometry().
void TFormGeometryInfo::LoadGeometry(const engine::Geometry& geometry, bool editable)
{
    Editable = editable;
    if (!editable) {
        BOk->hide();
        BCancel->hide();
    }
    geometry_ = geometry.Clone();
    IsGroup = false;
    CaptionPrefix.clear();
    ListXY->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                     : QAbstractItemView::NoEditTriggers);
    if (geometry.GeometryType() != engine::kGeoCompound) {
        FillGeometryInfo(geometry);
        return;
    }
    // The type test above makes this cast valid. List captions and engine members count from 1,
    // while ShownMember and the list rows count from 0.
    const auto& group = static_cast<const engine::GeoCompound&>(geometry);
    ListBoxObjects->clear();
    for (int i = 1; i <= group.PartCount(); ++i)
        ListBoxObjects->addItem(QString::number(i));
    ListBoxObjects->setCurrentRow(0);
    ShownMember = 0;
    // Set before the first fill, which reads both the flag and the prefix to build the caption.
    IsGroup = true;
    CaptionPrefix = U("[Сгруппированный]");
    GroupBoxXY->show();
    if (const engine::GeometryPtr first = group.GetGeometry(1))
        FillGeometryInfo(*first);
}

// Displays the given geometry without storing it; ApplyGridToGeometry later takes the values from
// the widgets. Called once for a single object and again for each group member picked.
void TFormGeometryInfo::FillGeometryInfo(const engine::Geometry& geometry)
{
    const std::unique_ptr<engine::Geometry> v = DisplayForm(geometry, circleRound_);
    if (ShowsApproximation(geometry.GeometryType()))
        LabelCircleRound->show();
    // The previous member may have been of another kind, so its button and memo are put away
    // first. For a single object they are still hidden from construction.
    if (IsGroup) {
        for (QPushButton* b : {BStylePoint, BStyleLine, BStyleRegion, BStyleText})
            b->hide();
        MemoStat->hide();
    }
    ListXY->setRowCount(0);
    const int type = v->GeometryType();
    const char* kind = nullptr;
    QPushButton* button = nullptr;
    if (type == engine::kGeoPoint) {
        kind = "[Точка]";
        button = BStylePoint;
    } else if (type == engine::kGeoLine) {
        kind = "[Линия]";
        button = BStyleLine;
    } else if (type == engine::kGeoRegion) {
        kind = "[Полигон]";
        button = BStyleRegion;
    } else if (type == engine::kGeoText) {
        kind = "[Текст]";
        button = BStyleText;
    }
    // For a kind without a caption the grid stays empty, and ApplyGridToGeometry leaves a geometry
    // with no rows unchanged.
    if (!kind)
        return;
    setWindowTitle(IsGroup ? CaptionPrefix + QLatin1Char('-') + U(kind) : U(kind));
    button->show();

    // Rows.
    int rows = 0;
    // Captures the row counter by reference; its final value serves below as the vertex count.
    const auto addRow = [this, &rows](const QString& label, const engine::Point& p) {
        ListXY->insertRow(rows);
        auto* head = new QTableWidgetItem(label);
        // Enabled but not editable, so the label column stays fixed even when the table accepts
        // all edit triggers.
        head->setFlags(Qt::ItemIsEnabled);
        ListXY->setItem(rows, 0, head);
        ListXY->setItem(rows, 1, new QTableWidgetItem(GridCoordinateText(p.X)));
        ListXY->setItem(rows, 2, new QTableWidgetItem(GridCoordinateText(p.Y)));
        ++rows;
    };
    const int parts = v->PartCount();
    if (type == engine::kGeoPoint || type == engine::kGeoText) {
        addRow(QStringLiteral("1"), v->InnerPoint());
    } else {
        // Only lines and regions reach this branch, which makes the multi-part cast valid.
        const auto& multi = static_cast<const engine::GeoMultiPart&>(*v);
        for (int p = 1; p <= parts; ++p) {
            const std::vector<engine::Point> pts =
                RowsOfPart(multi.GetPart(p), type == engine::kGeoRegion);
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const QString n = QString::number(i + 1);
                // Numbering restarts with each part, prefixed by the part when there are several:
                // two triangles read 1-1, 1-2, 1-3, 2-1, 2-2, 2-3, a single one 1, 2, 3.
                addRow(parts >= 2 ? QString::number(p) + QLatin1Char('-') + n : n, pts[i]);
            }
        }
    }
    if (rows > 0)
        ListXY->setCurrentCell(0, 1);

    // Measures.
    MemoStat->clear();
    MemoStat->setReadOnly(true);
    if (type == engine::kGeoPoint) {
        MemoStat->hide();
        return;
    }
    MemoStat->show();
    if (type == engine::kGeoText) {
        const auto& text = static_cast<const engine::GeoText&>(*v);
        // For a text the memo is an input, not a report: it holds the first part's wording, and OK
        // reads it back from here.
        MemoStat->setReadOnly(!Editable);
        if (const auto part = text.GetPart(1))
            MemoStat->setPlainText(part->Text);
        return;
    }
    // The measures come from the displayed form, so a circle reports the area and perimeter of its
    // polygon. They are computed at filling and do not follow edits in the grid.
    const engine::Rect b = v->Bounds();
    const engine::Point centre = v->InnerPoint();
    QStringList lines;
    const auto pair = [](double a, double c) -> QString {
        return MemoNumber(a) + QStringLiteral(", ") + MemoNumber(c);
    };
    lines << U("Минимум:  ") + pair(b.Left, b.Bottom) << U("Максимум: ") + pair(b.Right, b.Top)
          << U("Центр: ") + pair(centre.X, centre.Y);
    if (type == engine::kGeoRegion) {
        lines << U("Площадь: ") + MemoNumber(v->Area()) + U(" (кв.м)");
        lines << U("Периметр: ") + MemoNumber(v->Length()) + U(" (м)");
    } else {
        lines << U("Периметр: ") + MemoNumber(v->Length()) + U(" (м)");
    }
    // The ring's repeated first point is not counted, so a triangle has three nodes.
    lines << U("Кол-во узлов: ") + QString::number(rows)
          << U("Кол-во полигонов: ") + QString::number(parts);
    if (type == engine::kGeoRegion) {
        const auto& region = static_cast<const engine::GeoRegion&>(*v);
        // Only the first ring is examined. Code 3 means clockwise and 4 counter-clockwise;
        // anything else, as with a region without parts, reads as unknown.
        const int direction = parts > 0 ? TraversalDirectionOfRing(region.GetPart(1)) : 0;
        lines << U("Направление обхода: ") + (direction == 3   ? U("По часовой")
                                              : direction == 4 ? U("Против часовой")
                                                               : U("Неизвестно"));
    }
    MemoStat->setPlainText(lines.join(QLatin1Char('\n')));
}

// Moves to the offending cell before the balloon appears, so the user sees which value is meant.
void TFormGeometryInfo::Warn(int row, int column)
{
    ListXY->setCurrentCell(row, column);
    ListXY->setFocus();
    common::ShowBalloonHint(U("Предупреждение"), U("Значение должно быть вещественным числом."), 2,
                            ListXY);
}

// Checks X then Y, row by row, and stops at the first cell that is missing or not a number. It
// must pass before ApplyGridToGeometry, which would turn such a cell into 0. An empty grid is
// valid.
bool TFormGeometryInfo::ValidateCoordinateGrid()
{
    for (int r = 0; r < ListXY->rowCount(); ++r) {
        for (int c = 1; c <= 2; ++c) {
            const QTableWidgetItem* item = ListXY->item(r, c);
            if (!item || !common::TryStrToFloat(item->text())) {
                Warn(r, c);
                return false;
            }
        }
    }
    return true;
}

// Hands the caller an object of its own, or null before loading; changes to it count only once
// passed to PutShown.
std::unique_ptr<engine::Geometry> TFormGeometryInfo::Shown() const
{
    if (!geometry_)
        return nullptr;
    if (IsGroup)
        return static_cast<const engine::GeoCompound&>(*geometry_).GetGeometry(ShownMember + 1);
    return geometry_->Clone();
}

// A group is changed in place and keeps its other members and its identity, which
// ListBoxObjectsClick relies on while holding a reference to it. A single geometry is replaced by
// a clone.
void TFormGeometryInfo::PutShown(const engine::Geometry& g)
{
    if (IsGroup)
        static_cast<engine::GeoCompound&>(*geometry_).SetGeometry(ShownMember + 1, g);
    else
        geometry_ = g.Clone();
}

// Takes the kind, the division into parts and the style from x, and the coordinates from the grid.
// The result is a new object, so x itself is not changed.
void TFormGeometryInfo::ApplyGridToGeometry(const engine::Geometry& x)
{
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = ListXY->item(row, column);
        return item ? common::TryStrToFloat(item->text()).value_or(0) : 0.0;
    };
    const int type = x.GeometryType();
    if (ListXY->rowCount() == 0)
        return;
    if (type == engine::kGeoPoint) {
        engine::GeoPoint p(cell(0, 1), cell(0, 2));
        // The new point starts from bare coordinates, so the style has to be carried over.
        if (const engine::Style* s = x.GetStyle())
            p.SetStyle(*s);
        PutShown(p);
        return;
    }
    if (type == engine::kGeoText) {
        // Works on a copy of the text, so whatever the window does not edit, such as its style, is
        // retained.
        engine::GeoText text = static_cast<const engine::GeoText&>(x);
        std::optional<engine::TextPart> part = text.GetPart(1);
        if (!part)
            return;
        part->X = cell(0, 1);
        part->Y = cell(0, 2);
        part->Text = common::TrimCharset(MemoStat->toPlainText(), QStringLiteral("\r\n"));
        text.SetPart(1, *part);
        PutShown(text);
        return;
    }
    const bool region = IsRegionKind(type);
    if (!region && !IsLineKind(type))
        return;
    // Every typed shape is stored as the region or line it is shown as, so no edit is lost.
    const std::unique_ptr<engine::Geometry> source = DisplayForm(x, circleRound_);
    const auto& multi = static_cast<const engine::GeoMultiPart&>(*source);
    // Rebuilt empty and filled part by part, rather than altered, because a typed shape such as a
    // circle has to become a plain region.
    std::unique_ptr<engine::GeoMultiPart> built;
    if (region)
        built = std::make_unique<engine::GeoRegion>();
    else
        built = std::make_unique<engine::GeoLine>();
    // Runs on across the parts, since the grid is one flat list. Closed rings of 4 and 5 stored
    // points take 3 and 4 rows: rows 0 to 2, then 3 to 6. This matches only if the segment count
    // is the one used when filling.
    int row = 0;
    for (int p = 1; p <= multi.PartCount(); ++p) {
        const std::size_t k = RowsOfPart(multi.GetPart(p), region).size();
        engine::Points pts;
        for (std::size_t i = 0; i < k && row < ListXY->rowCount(); ++i, ++row)
            pts.AddXY(cell(row, 1), cell(row, 2));
        built->AddPart(pts);
    }
    if (const engine::Style* s = x.GetStyle())
        built->SetStyle(*s);
    PutShown(*built);
}

// Applies just the member on screen, as the others were applied when the user left them. A bad
// cell keeps the window open.
void TFormGeometryInfo::BOkClick()
{
    if (!ValidateCoordinateGrid())
        return;
    if (const std::unique_ptr<engine::Geometry> shown = Shown())
        ApplyGridToGeometry(*shown);
    accept();
}

void TFormGeometryInfo::ListBoxObjectsClick(int item)
{
    if (!IsGroup || !geometry_)
        return;
    const auto& group = static_cast<const engine::GeoCompound&>(*geometry_);
    // Leaving a member commits its grid first. If a value is bad, the selection returns to the old
    // member and nothing is stored.
    if (item != ShownMember) {
        if (!ValidateCoordinateGrid()) {
            ListBoxObjects->setCurrentRow(ShownMember);
            return;
        }
        if (const std::unique_ptr<engine::Geometry> shown = Shown())
            ApplyGridToGeometry(*shown);
    }
    // Moved only after the commit above, because Shown and PutShown address the member by this
    // index. Clicking the current member again skips the commit and refills the grid from the
    // stored geometry.
    ShownMember = item;
    ListBoxObjects->setCurrentRow(item);
    if (const engine::GeometryPtr member = group.GetGeometry(item + 1))
        FillGeometryInfo(*member);
}

// Lets the user edit the style of the object on screen. The type picks both the dialog kind and
// the form that will be stored, so accepting a new style for an arc or circle also turns it into a
// line or region.
void TFormGeometryInfo::BStyleClick()
{
    const std::unique_ptr<engine::Geometry> shown = Shown();
    if (!shown)
        return;
    const int type = shown->GeometryType();
    std::unique_ptr<engine::Geometry> target;
    int kind = -1;
    if (type == engine::kGeoPoint) {
        target = shown->Clone();
        kind = 0;
    } else if (type == engine::kGeoLine) {
        target = shown->Clone();
        kind = 1;
    } else if (type == engine::kGeoArc || type == engine::kGeoCurve) {
        target = shown->ConvertToLine(circleRound_);
        kind = 1;
    } else if (type == engine::kGeoRegion) {
        target = shown->Clone();
        kind = 2;
    } else if (type == engine::kGeoRect) {
        target = shown->ConvertToRegion();
        kind = 2;
    } else if (type == engine::kGeoCircle || type == engine::kGeoSector) {
        target = shown->ConvertToRegion(circleRound_);
        kind = 2;
    } else if (type == engine::kGeoText) {
        target = shown->Clone();
        kind = 3;
    }
    if (!target)
        return;
    bool ok = false;
    if (kind == 3) {
        auto& text = static_cast<engine::GeoText&>(*target);
        engine::TextStyle style = text.GetTextStyle();
        // Without a hook the engine's dialog is used; with no map either, the call counts as
        // cancelled.
        ok = StyleDialogHook ? StyleDialogHook(nullptr, &style, 3)
                             : (map_ && map_->TextStyleDialog(style));
        raise();
        if (ok)
            text.SetTextStyle(style);
    } else {
        // The style is copied from the source explicitly, so a converted shape opens the dialog
        // with the look it had. EnsureStyle then supplies one to edit where none was set.
        if (const engine::Style* s = shown->GetStyle())
            target->SetStyle(*s);
        engine::Style style = target->EnsureStyle();
        ok = StyleDialogHook ? StyleDialogHook(&style, nullptr, kind)
                             : (map_ && map_->StyleDialog(style, kind));
        if (ok)
            target->SetStyle(style);
    }
    // In a read-only window the dialog can be opened but its result is dropped. The grid is not
    // refilled, so coordinates typed earlier stay and OK lays them over the restyled geometry.
    if (ok && Editable)
        PutShown(*target);
}

QString TFormGeometryInfo::CoordinatesText(bool forImport) const
{
    QStringList lines;
    for (int r = 0; r < ListXY->rowCount(); ++r) {
        const QString x = ListXY->item(r, 1) ? ListXY->item(r, 1)->text() : QString();
        const QString y = ListXY->item(r, 2) ? ListXY->item(r, 2)->text() : QString();
        if (forImport)
            lines << QString::number(r + 1) + QLatin1Char(',') + x + QLatin1Char(',') + y;
        else
            lines << x + QStringLiteral("; ") + y;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TFormGeometryInfo::CopyToClipboard(bool forImport)
{
    QApplication::clipboard()->setText(CoordinatesText(forImport));
}

} // namespace drawing
