/*
 * Lets the user choose a kind and width of door, window or empty opening, previews it under the
 * pointer and writes it to the floor's "object" dataset. Actions and side-panel palettes store the
 * choice in the editor's MainState and arm the family's tool; the tool table then calls back with
 * pointer positions for the preview and with the finished click for the insertion. Both callbacks
 * find the wall first, then take either the round-wall or the straight-wall path, with the same
 * width and wall position. Widths are held in centimetres and multiplied by 0.01 just before they
 * reach the placement code. The chosen kind must be stored before the tool is armed, since arming
 * redraws the palette mark from it.
 */
#include "walls/opening_tools.h"

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/geometry_group.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "styles/program_codes.h"
#include "walls/opening_placement.h"
#include "walls/opening_round.h"
#include "walls/wall_records.h"
#include "project/action_names.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace walls {

using namespace project::action_names;

using engine::Point;

namespace {

// The palettes' value column: the width of a family or "*" on the current kind.
constexpr int kPaletteValueColumn = 2;

// Captions hold Cyrillic text as UTF-8, which fromLatin1 would garble; fromLatin1 is kept for the
// ASCII object and field names.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A kind command: the kind it stores, its caption and its tool button.
struct KindCommand {
    OpeningFamily family;
    // Has a meaning only together with the family: code 1 is a hinged door, a single window or an
    // arch.
    int kind;
    ActionName action;
    const char* caption;
    bool onToolBar;
    // True puts the action in the "MapTools" group; false gives it an empty group name.
    bool inToolGroup;
};

// CreateActions makes one action per row and fills the tool bar in this order. The kind codes are
// passed on to the symbol functions and are not consecutive (windows use 0, 1, 2 and 10), so they
// can't serve as indexes.
constexpr KindCommand kKindCommands[] = {
    {OpeningFamily::Door, 1, ACT_CREATE_DOOR_SIMPLE, "Дверь распашная", true, true},
    {OpeningFamily::Door, 3, ACT_CREATE_DOOR_GLASS, "Дверь стеклянная", true, false},
    {OpeningFamily::Door, 0, ACT_CREATE_DOOR_EMPTY, "Проем под дверь", true, true},
    {OpeningFamily::Door, 4, ACT_CREATE_DOOR_GERMETIC, "Герметичная дверь", false, true},
    {OpeningFamily::Door, 5, ACT_CREATE_DOOR_UP1, "Подъемные ворота (слева)", false, true},
    {OpeningFamily::Door, 6, ACT_CREATE_DOOR_UP2, "Подъемные ворота (справа)", false, true},
    {OpeningFamily::Window, 1, ACT_CREATE_WND1, "Одинарное окно", true, true},
    {OpeningFamily::Window, 2, ACT_CREATE_WND2, "Двойное окно", true, true},
    {OpeningFamily::Window, 0, ACT_CREATE_WND0, "Проем под окно", true, true},
    {OpeningFamily::Window, 10, ACT_CREATE_WND10, "Тонкое окно", true, true},
    {OpeningFamily::Empty, 0, ACT_CREATE_EMPTY0, "Проем невидимый", true, true},
    {OpeningFamily::Empty, 1, ACT_CREATE_EMPTY1, "Проем арка", true, true},
    {OpeningFamily::Empty, 2, ACT_CREATE_EMPTY2, "Проем заложенный", true, true},
    {OpeningFamily::Empty, 3, ACT_CREATE_EMPTY3, "Ниша", false, true},
};

// The role decides what a double click does: Kind keeps the current width and arms the tool,
// Preset sets kind and width and arms it, Width asks for a length, Separator does nothing.
enum class Row { Kind, Width, Separator, Preset };

// A row is tied to its tree item by position alone, so the order in these arrays is also the order
// of the items.
struct PaletteRow {
    Row role;
    const char* text;
    // Other rows hold 0 here, which is itself a valid kind, so the role has to be tested before
    // this is read.
    int kind;     // Kind and Preset rows
    double width; // Preset rows, cm
};

// Rows can be added or moved without touching other code, because the palette is filled from this
// array and a chosen row is looked up in it again. All four presets are hinged doors, kind 1, and
// differ just in width.
constexpr PaletteRow kDoorRows[] = {
    {Row::Kind, "Распашная", 1, 0},
    {Row::Kind, "Стеклянная", 3, 0},
    {Row::Kind, "Проем под дверь", 0, 0},
    {Row::Kind, "Герметичная", 4, 0},
    {Row::Kind, "Ворота подъемные (слева)", 5, 0},
    {Row::Kind, "Ворота подъемные (справа)", 6, 0},
    {Row::Width, "Длина, см:", 0, 0},
    {Row::Separator, "______________", 0, 0},
    {Row::Preset, "Входная (85см)", 1, 85},
    {Row::Preset, "Спальня (80см)", 1, 80},
    {Row::Preset, "Кухонная (70см)", 1, 70},
    {Row::Preset, "Санузел (60см)", 1, 60},
};
constexpr PaletteRow kWindowRows[] = {
    {Row::Kind, "Одинарное стекло", 1, 0},
    {Row::Kind, "Двойное стекло", 2, 0},
    {Row::Kind, "Проем под окно", 0, 0},
    {Row::Kind, "Тонкое", 10, 0},
    {Row::Width, "Длина, см:", 0, 0},
    {Row::Separator, "______________", 0, 0},
    {Row::Preset, "Одностворчатое (87см)", 2, 87},
    {Row::Preset, "Двустворчатое (117см)", 2, 117},
    {Row::Preset, "Трехстворчатое (177см)", 2, 177},
};
// This family has no presets, so its width changes through the Width row.
constexpr PaletteRow kEmptyRows[] = {
    {Row::Kind, "Проем невидимый", 0, 0}, {Row::Kind, "Арка", 1, 0},
    {Row::Kind, "Заложенный", 2, 0},      {Row::Kind, "Ниша", 3, 0},
    {Row::Width, "Длина, см:", 0, 0},
};

// N is deduced from the array, which lets three tables of different lengths share one vector type
// without a hand-kept count.
template <std::size_t N> std::vector<PaletteRow> ToVector(const PaletteRow (&rows)[N])
{
    return {rows, rows + N};
}

// The vectors are built once, on the first call, and live until the program ends, so callers may
// keep the reference. Empty is answered after the switch, which gives the function a result on
// every path.
const std::vector<PaletteRow>& Rows(OpeningFamily family)
{
    static const std::vector<PaletteRow> doors = ToVector(kDoorRows);
    static const std::vector<PaletteRow> windows = ToVector(kWindowRows);
    static const std::vector<PaletteRow> empties = ToVector(kEmptyRows);
    switch (family) {
    case OpeningFamily::Door:
        return doors;
    case OpeningFamily::Window:
        return windows;
    case OpeningFamily::Empty:
        break;
    }
    return empties;
}

// ShowCreationParams of a family's width.
int CreationParamsKind(OpeningFamily family)
{
    switch (family) {
    case OpeningFamily::Door:
        return 3;
    case OpeningFamily::Window:
        return 4;
    case OpeningFamily::Empty:
        break;
    }
    return 5;
}

const char* PaletteName(OpeningFamily family)
{
    switch (family) {
    case OpeningFamily::Door:
        return "ListViewDoor";
    case OpeningFamily::Window:
        return "ListViewWindow";
    case OpeningFamily::Empty:
        break;
    }
    return "ListViewEmpty";
}

// Key for SidePage. A page that is not found leaves the family without a palette, while its
// actions still work.
const char* PageName(OpeningFamily family)
{
    switch (family) {
    case OpeningFamily::Door:
        return "TabSheetDoor";
    case OpeningFamily::Window:
        return "TabSheetWindow";
    case OpeningFamily::Empty:
        break;
    }
    return "TabSheetEmpty";
}

const char* WidthPrompt(OpeningFamily family)
{
    switch (family) {
    case OpeningFamily::Door:
        return "Введите длину двери (см):";
    case OpeningFamily::Window:
        return "Введите длину окна (см):";
    case OpeningFamily::Empty:
        break;
    }
    return "Введите длину проема (см):";
}

// Inverse of OpeningToolCode. Any other tool gives nullopt, which the round-wall paths take as a
// reason to stop.
std::optional<OpeningFamily> FamilyOfTool(ToolCode code)
{
    switch (code) {
    case kToolDoor:
        return OpeningFamily::Door;
    case kToolWindow:
        return OpeningFamily::Window;
    case kToolEmpty:
        return OpeningFamily::Empty;
    default:
        return std::nullopt;
    }
}

// A small plan picture of a kind: the wall piece in grey, the opening white, the kind's lines.
QIcon KindIcon(OpeningFamily family, int kind)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    // The wall is a band from y 5 to 11 across the whole icon; the opening drawn next covers x 4
    // to 12 of it. The coordinates of the kinds below refer to this frame.
    p.drawRect(0, 5, 16, 6);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(4, 5, 8, 6);
    switch (family) {
    case OpeningFamily::Door:
        if (kind == 1 || kind == 3)
            p.drawLine(8, 2, 8, 14);
        // Adds to the line drawn just above: kind 3 is the stroke of kind 1 plus two lines along
        // the wall, so these tests overlap on purpose.
        if (kind == 3) {
            p.drawLine(4, 7, 12, 7);
            p.drawLine(4, 9, 12, 9);
        }
        // The stroke is split into y 2 to 5 and y 11 to 14, so the opening itself stays clear;
        // kind 4 then fills it with a cross.
        if (kind == 0 || kind == 4) {
            p.drawLine(8, 2, 8, 5);
            p.drawLine(8, 11, 8, 14);
        }
        if (kind == 4) {
            p.drawLine(4, 5, 12, 11);
            p.drawLine(4, 11, 12, 5);
        }
        if (kind == 5 || kind == 6) {
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            // The side tells the two kinds apart: kind 5 is dashed below the wall at y 13, kind 6
            // above it at y 3.
            p.drawLine(3, kind == 5 ? 13 : 3, 13, kind == 5 ? 13 : 3);
        }
        break;
    case OpeningFamily::Window:
        if (kind == 1)
            p.drawLine(4, 8, 12, 8);
        if (kind == 2) {
            p.drawLine(4, 7, 12, 7);
            p.drawLine(4, 9, 12, 9);
        }
        if (kind == 10) {
            p.drawLine(4, 3, 4, 13);
            p.drawLine(12, 3, 12, 13);
            p.drawLine(4, 3, 12, 13);
        }
        break;
    case OpeningFamily::Empty:
        if (kind == 1) {
            // Draws the same rectangle again in a pale pen, which covers the black outline; the
            // brush is still white.
            p.setPen(QPen(QColor(231, 227, 231), 1));
            p.drawRect(4, 5, 8, 6);
        } else if (kind == 2) {
            // A pattern brush paints just its strokes, so the white of the opening shows between
            // them.
            p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
            p.drawRect(4, 5, 8, 6);
        } else if (kind == 3) {
            p.setBrush(QColor(150, 150, 150));
            // Grey covers y 8 to 11 again, so the white recess goes through half of the wall's
            // depth.
            p.drawRect(4, 8, 8, 3);
        }
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// RegisterTools and ArmOpeningTool both take the code from here, so the tool that gets armed is
// the one whose hooks were registered.
ToolCode OpeningToolCode(OpeningFamily family)
{
    switch (family) {
    case OpeningFamily::Door:
        return kToolDoor;
    case OpeningFamily::Window:
        return kToolWindow;
    case OpeningFamily::Empty:
        break;
    }
    return kToolEmpty;
}

OpeningTools::OpeningTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
}

OpeningTools::~OpeningTools() = default;

// Returns a reference into MainState although the method is const: assigning to the result changes
// the editor's current kind for that family.
int& OpeningTools::Kind(OpeningFamily family) const
{
    project::MainState& s = editor_.State();
    switch (family) {
    case OpeningFamily::Door:
        return s.DoorKindIndex;
    case OpeningFamily::Window:
        return s.WindowKindIndex;
    case OpeningFamily::Empty:
        break;
    }
    return s.OpeningKindIndex;
}

// Also a live reference into MainState, in centimetres; callers multiply by 0.01 for geometry, so
// 85 becomes 0.85.
double& OpeningTools::Width(OpeningFamily family) const
{
    project::MainState& s = editor_.State();
    switch (family) {
    case OpeningFamily::Door:
        return s.DoorWidth;
    case OpeningFamily::Window:
        return s.WindowWidth;
    case OpeningFamily::Empty:
        break;
    }
    return s.OpeningWidth;
}

bool OpeningTools::Checked(ActionName action) const
{
    return editor_.Actions().IsChecked(action);
}

// Joins the kind and the floor suffix with an underscore: "object" with a suffix "2" looks up
// "object_2". The name is built anew on each call, so it follows a change of floor. Null without a
// workspace or an open "kvz" source, and callers have to test for it.
engine::DatasetPtr OpeningTools::FloorDataset(const QString& kind) const
{
    engine::Workspace* workspace = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
    if (!kvz || !kvz->IsOpen())
        return nullptr;
    return kvz->Datasets().Item(kind + QLatin1Char('_') +
                                editor_.services().Project().FloorSuffix());
}

void OpeningTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    for (const KindCommand& c : kKindCommands) {
        // Copied into locals because the handler captures them by value and runs long after the
        // loop has ended.
        const OpeningFamily family = c.family;
        const int kind = c.kind;
        const ActionName name = c.action;
        actions.Add({.name = name,
                     .caption = U(c.caption),
                     .icon = KindIcon(family, kind),
                     .checkable = true,
                     .group = c.inToolGroup ? QStringLiteral("MapTools") : QString()},
                    [this, family, kind] { ArmKind(family, kind); });
        if (c.onToolBar)
            actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), name);
    }
}

// Null if the side page does not exist. The list is a child of the page, which therefore owns and
// deletes it.
QTreeWidget* OpeningTools::MakePalette(OpeningFamily family)
{
    QWidget* page = editor_.SidePage(QString::fromLatin1(PageName(family)));
    if (!page)
        return nullptr;
    auto* list = new QTreeWidget(page);
    list->setObjectName(QString::fromLatin1(PaletteName(family)));
    // The image, the row text, and the value or mark.
    list->setColumnCount(3);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setIndentation(0);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setIconSize(QSize(16, 16));
    list->header()->setMinimumSectionSize(16);
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, 20);
    list->setColumnWidth(1, 190);
    list->setColumnWidth(2, 40);
    // One top-level item per row, in table order. MarkPalette and PaletteRowChosen rely on item
    // index and row index being equal, so the list must not be sorted or given extra items.
    for (const PaletteRow& r : Rows(family)) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(1, U(r.text));
        if (r.role == Row::Kind || r.role == Row::Preset)
            item->setIcon(0, KindIcon(family, r.kind));
    }
    if (QLayout* layout = page->layout())
        layout->addWidget(list);
    // With this object as context, Qt drops the connection when either the list or this object is
    // destroyed.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, family, list] {
        QTreeWidgetItem* item = list->currentItem();
        if (item)
            PaletteRowChosen(family, list->indexOfTopLevelItem(item));
    });
    return list;
}

void OpeningTools::CreatePalettes()
{
    doors_ = MakePalette(OpeningFamily::Door);
    windows_ = MakePalette(OpeningFamily::Window);
    empties_ = MakePalette(OpeningFamily::Empty);
}

// Can be null, since MakePalette gives no list for a family without a side page.
QTreeWidget* OpeningTools::Palette(OpeningFamily family) const
{
    switch (family) {
    case OpeningFamily::Door:
        return doors_;
    case OpeningFamily::Window:
        return windows_;
    case OpeningFamily::Empty:
        break;
    }
    return empties_;
}

void OpeningTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    for (OpeningFamily family :
         {OpeningFamily::Door, OpeningFamily::Window, OpeningFamily::Empty}) {
        project::ToolHooks hooks;
        // The hooks keep a bare pointer to this object, so it must outlive the tool table's use of
        // them. The family is captured by value because the loop variable is gone by then.
        hooks.arm = [this, family] { ArmOpeningTool(family); };
        hooks.finish = [this, family](const engine::Geometry& tracked) {
            InsertOpening(family, tracked);
        };
        hooks.preview = [this, family](bool, double x, double y) { PreviewOpening(family, x, y); };
        table.Register(OpeningToolCode(family), std::move(hooks));
    }
}

void OpeningTools::ArmOpeningTool(OpeningFamily family)
{
    // ArmTool: ResetTool (which clears the palettes' marks), Action 1005, the code,
    // StartCreateTool, CheckToolAction, the focus and the status text.
    editor_.services().Project().ArmTool(OpeningToolCode(family));
    // Has to come after ArmTool, whose reset would wipe a mark set earlier.
    MarkPalette(family);
}

// The kind is stored first because arming ends in MarkPalette, which reads it back to place the
// "*".
void OpeningTools::ArmKind(OpeningFamily family, int kind)
{
    Kind(family) = kind;
    ArmOpeningTool(family);
}

// Rewrites the value column of each Kind row, so the old mark disappears as the new one is set.
// Preset rows are skipped even when their kind matches: after "Спальня (80см)" the mark stands on
// "Распашная", kind 1. A kind that is not in the table leaves no mark.
void OpeningTools::MarkPalette(OpeningFamily family)
{
    QTreeWidget* list = Palette(family);
    if (!list)
        return;
    const std::vector<PaletteRow>& rows = Rows(family);
    const int kind = Kind(family);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[static_cast<std::size_t>(i)].role != Row::Kind)
            continue;
        if (QTreeWidgetItem* item = list->topLevelItem(i))
            item->setText(kPaletteValueColumn, rows[static_cast<std::size_t>(i)].kind == kind
                                                   ? QStringLiteral("*")
                                                   : QString());
    }
}

void OpeningTools::PaletteRowChosen(OpeningFamily family, int row)
{
    const std::vector<PaletteRow>& rows = Rows(family);
    // indexOfTopLevelItem gives -1 for an item it can't find, so the lower bound is needed as well
    // as the upper one.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const PaletteRow& r = rows[static_cast<std::size_t>(row)];
    switch (r.role) {
    case Row::Kind:
        ArmKind(family, r.kind);
        break;
    case Row::Preset:
        // Both values are in place before the parameters are shown and the tool is armed.
        // "Двустворчатое (117см)" sets window kind 2 and width 117, shows parameter set 4 and arms
        // the window tool.
        Kind(family) = r.kind;
        Width(family) = r.width;
        editor_.services().Project().ShowCreationParams(CreationParamsKind(family));
        ArmOpeningTool(family);
        break;
    case Row::Width:
        AskWidth(family);
        break;
    case Row::Separator:
        break;
    }
}

void OpeningTools::AskWidth(OpeningFamily family)
{
    // A reference into MainState, so whatever AskLength writes to it takes effect at once. The
    // tool is not armed here; a changed width applies to the next preview or click.
    double& width = Width(family);
    if (editor_.services().Walls().AskLength(U(WidthPrompt(family)), true, width))
        editor_.services().Project().ShowCreationParams(CreationParamsKind(family));
}

// Finds the wall under the point and builds the kind's symbol on it, without a style. Null means
// there is nothing to insert: no floor dataset, no wall at the point or no room for the placement.
// It writes no record, so InsertOpening can call it before opening an undo step.
std::unique_ptr<engine::Geometry> OpeningTools::BuildSymbol(OpeningFamily family,
                                                            const Point& point)
{
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    if (!objects)
        return nullptr;
    const std::optional<WallUnder> wall = FindWallUnder(*objects, point);
    if (!wall)
        return nullptr;
    const project::MainState& s = editor_.State();
    const int kind = Kind(family);
    if (wall->Round) {
        // The round embedding takes the width of the armed tool.
        const std::optional<OpeningFamily> armed = FamilyOfTool(s.ToolMode);
        if (!armed)
            return nullptr;
        const RoundEmbedding embedding =
            EmbedInRoundWall(*wall->Geometry, point, Width(*armed) * 0.01, s.WallPosition);
        // Message and span are tested separately, so a message is shown whether or not the
        // embedding gave a span.
        if (!embedding.Message.isEmpty())
            editor_.SetStatusText(project::kStatusProgress, embedding.Message);
        if (!embedding.Span)
            return nullptr;
        switch (family) {
        case OpeningFamily::Door:
            return RoundDoorSymbol(*embedding.Span, kind);
        case OpeningFamily::Window:
            return RoundWindowSymbol(*embedding.Span, kind);
        case OpeningFamily::Empty:
            break;
        }
        return RoundOpeningSymbol(*embedding.Span, kind);
    }
    OpeningPlacementOptions options;
    options.Width = Width(family) * 0.01;
    options.WallPosition = s.WallPosition;
    // PreviewOpening reads the same flag, so the preview and the inserted opening are placed
    // alike.
    options.Niche = Checked(ACT_CREATE_EMPTY3);
    const OpeningPlacement placed = PlaceOpeningOnWall(point, *wall->Geometry, options);
    if (!placed.Footprint)
        return nullptr;
    return OpeningSymbol(family, *placed.Footprint, kind);
}

// Returns the id of the new record, or 0 if none was stored. Whatever can fail without touching
// data comes first: the click type, the symbol and the data source are settled before the undo
// step opens.
qint64 OpeningTools::InsertOpening(OpeningFamily family, const engine::Geometry& tracked)
{
    // This test is what makes the cast to GeoPoint below valid.
    if (tracked.GeometryType() != engine::kGeoPoint)
        return 0;
    const auto& click = static_cast<const engine::GeoPoint&>(tracked);
    std::unique_ptr<engine::Geometry> symbol = BuildSymbol(family, {click.X, click.Y});
    if (!symbol)
        return 0;
    project::MainState& s = editor_.State();
    // A reference to the style held in the shared set: the floor colour applied next stays in the
    // family's style after this call.
    engine::Style& style = FamilyStyle(s.StyleSet, family);
    ApplyFloorSpecColor(style, s.FloorSpecColor);
    symbol->SetStyle(style);

    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    const engine::DataSourcePtr kvz = objects ? objects->LiveDataSource() : nullptr;
    if (!kvz)
        return 0;
    // Opened before the id is requested and the record added, so a refusal at either point leaves
    // the step without EndAdd.
    project::UndoStep step(editor_, engine::kStepPlain);
    if (!step.Ok())
        return 0;
    const engine::RecordsetPtr records = OpenAddRecordset(*objects);
    // A missing recordset also yields an empty id, so the single test below covers both failures.
    const QString objectId = records ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
    if (objectId.isEmpty())
        return 0;
    FieldValues fields{{QString::fromLatin1(kFieldId), objectId},
                       {QString::fromLatin1(kFieldType), OpeningTypeText(family)}};
    // A kind without a name gets no obj_name field at all. The rebuild functions find the kind
    // through this name, so such a record counts as NotAKind for them.
    const QString name = OpeningKindName(family, Kind(family));
    if (!name.isEmpty())
        fields.emplace_back(QString::fromLatin1(kFieldObjName), name);
    const qint64 id = AddRecord(*records, *symbol, fields);
    if (id == 0)
        return 0; // leaving without EndAdd takes the pending writes back
    engine::MapControl* map = editor_.QuonMap();
    if (!step.EndAdd(*records, family != OpeningFamily::Door))
        return 0;

    if (map) {
        // Reached once EndAdd has succeeded, so a record that was taken back is never selected.
        // Clearing first makes the new record the whole selection.
        engine::Selection& selection = map->Selection();
        selection.Clear();
        selection.SetDataset(objects);
        selection.Add(id);
    }
    editor_.services().Rooms().ShowObjectInfo(false, false);
    editor_.services().Styles().ShowPropertyPanel(false, false);
    editor_.services().Project().StartCreateTool();
    if (map)
        map->Refresh();
    return id;
}

// Shows the footprint the opening would take, not the symbol of its kind, and writes nothing to
// the dataset.
void OpeningTools::PreviewOpening(OpeningFamily family, double x, double y)
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    engine::TrackingLayer& tracking = map->TrackingLayer();
    // Cleared and refreshed before the early returns below, so the previous footprint vanishes as
    // soon as the pointer leaves a wall.
    tracking.Clear();
    tracking.Refresh();
    const Point point{x, y};
    const engine::DatasetPtr objects = FloorDataset(QStringLiteral("object"));
    if (!objects)
        return;
    const std::optional<WallUnder> wall = FindWallUnder(*objects, point);
    if (!wall)
        return;
    const engine::DatasetPtr main = FloorDataset(QStringLiteral("main"));
    // Optional: without a "main" dataset or a wall in it the preview goes on and the outline is
    // passed as null.
    const std::optional<WallUnder> outline = main ? FindWallUnder(*main, point) : std::nullopt;
    project::MainState& s = editor_.State();
    styles::StyleSet& set = s.StyleSet;

    // Round walls show the region alone, without measures. The width comes from the armed tool, as
    // in BuildSymbol, so the region matches what a click would insert.
    if (wall->Round) {
        const std::optional<OpeningFamily> armed = FamilyOfTool(s.ToolMode);
        if (!armed)
            return;
        const RoundEmbedding embedding =
            EmbedInRoundWall(*wall->Geometry, point, Width(*armed) * 0.01, s.WallPosition);
        if (!embedding.Message.isEmpty())
            editor_.SetStatusText(project::kStatusProgress, embedding.Message);
        if (!embedding.Span)
            return;
        if (const auto region = RoundOpeningRegion(*embedding.Span))
            tracking.Add(*region, set.TrackShapeStyle());
        tracking.Refresh();
        return;
    }

    OpeningPlacementOptions options;
    options.Width = Width(family) * 0.01;
    options.WallPosition = s.WallPosition;
    options.Niche = Checked(ACT_CREATE_EMPTY3);
    options.Measures = s.TrackingInfoShow;
    // Borrowed pointer; the local outline owns the geometry and stays alive past the placement
    // call.
    options.WallLayerOutline = outline ? outline->Geometry.get() : nullptr;
    options.MeasureTextStyle = set.TrackTextStyle();
    const OpeningPlacement placed = PlaceOpeningOnWall(point, *wall->Geometry, options);
    if (!placed.Footprint)
        return;
    tracking.Add(*placed.Footprint, set.TrackShapeStyle());
    if (s.TrackingInfoShow) {
        // Texts and lines are tested one by one, since either may be absent even when measures
        // were asked for.
        if (placed.MeasureTexts)
            tracking.Add(*placed.MeasureTexts, set.TrackLabelStyle());
        if (placed.MeasureLines) {
            // Dimension lines.
            engine::Style& line = set.TrackLineStyle();
            line.LineStyle = styles::kDimensionLine;
            tracking.Add(*placed.MeasureLines, line);
            // The line style is shared through the style set, so the dimension pattern is taken
            // off again. It goes back to 0, not to an earlier value.
            line.LineStyle = 0;
        }
    }
    // The first refresh showed the cleared layer; this one shows what has been added since.
    tracking.Refresh();
}

} // namespace walls
