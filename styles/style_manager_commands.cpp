// The text quick commands, the property appliers, the display modes and the style panel.

#include "styles/style_manager.h"

#include "common/form_dialog.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/project_datasets.h"
#include "styles/abris_library.h"
#include "styles/geometry_walk.h"
#include "styles/library_manager.h"
#include "styles/object_library.h"
#include "styles/program_codes.h"
#include "styles/style_codec.h"
#include "styles/style_controls.h"
#include "styles/style_forms.h"
#include "styles/style_panel.h"
#include "styles/style_property.h"
#include "styles/style_settings.h"
#include "project/action_names.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <limits>

namespace styles {

using namespace project::action_names;

namespace {

// Runs change on the texts among g and the group members that depth lets ChangeGeometries reach.
// The callback gets the text's style by reference, so assigning to it edits the geometry without a
// SetTextStyle call. Its result must be true only for a real change, because ChangeSelection opens
// no edit step when nothing reports one.
bool ChangeTexts(engine::Geometry& g, int depth,
                 const std::function<bool(engine::TextStyle&, engine::GeoText&)>& change)
{
    return ChangeGeometries(g, depth, [&](engine::Geometry& m) {
        // This test must come before the cast below: a point, line or region reaches this lambda
        // too, and casting one of those to GeoText would be undefined behaviour.
        if (!IsTextType(m.GeometryType()))
            return false;
        auto& text = static_cast<engine::GeoText&>(m);
        return change(text.GetTextStyle(), text);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Text quick commands

void StyleManager::AddTextItem(QMenu* menu, ActionName name, const char* caption,
                               std::function<void()> run)
{
    // An action already registered under this name is reused and run is dropped, so the first
    // registration decides what the item does. The caption is copied into a QString here, which
    // lets callers pass the buffer of a short-lived QByteArray.
    project::ActionRegistry& a = editor_.Actions();
    QAction* action = a.Has(name) ? a.Action(name)
                                  : a.Add({.name = name, .caption = QString::fromUtf8(caption)},
                                          std::move(run));
    if (menu && action)
        menu->addAction(action);
}

// Registers the two edit-menu commands and builds the popup that ACT_STYLE_SINGLEExecute shows at
// the cursor. Each popup item is a registered action whose callback calls one of the selection
// setters below.
void StyleManager::CreateTextActions()
{
    project::ActionRegistry& a = editor_.Actions();
    a.Add({.name = ACT_STYLE_SINGLE, .caption = QString::fromUtf8("Параметр стиля текста")},
          [this] { ACT_STYLE_SINGLEExecute(); });
    a.Add({.name = ACT_TEXT_ALIGN_INVERT,
           .caption = QString::fromUtf8("Изменить точку центрирования")},
          [this] { ACT_TEXT_ALIGN_INVERTExecute(); });

    // The menu is created without a parent, so no widget deletes it through Qt's parent ownership.
    // The member is a QPointer, which turns null if the menu is destroyed, and
    // ACT_STYLE_SINGLEExecute tests it for that reason.
    auto* popup = new QMenu;
    popup->setObjectName(QStringLiteral("PopupMenuStyleTextParam"));
    popupTextParam_ = popup;
    // Wraps a command so that the property panel is filled again after it and shows the new
    // values. The command has to run first, or the panel would still read the old ones. The two
    // alignment items below are passed without this wrapper.
    const auto refreshed = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            run();
            ShowPropertyPanel(true, false);
        };
    };

    QMenu* size = popup->addMenu(QString::fromUtf8("размер"));
    const struct {
        int points;
        ActionName name;
    } sizes[] = {{5, POPUP_TEXT_SIZE5},   {6, POPUP_TEXT_SIZE6},   {8, POPUP_TEXT_SIZE8},
                 {10, POPUP_TEXT_SIZE10}, {12, POPUP_TEXT_SIZE12}, {14, POPUP_TEXT_SIZE14},
                 {16, POPUP_TEXT_SIZE16}};
    for (const auto& [points, name] : sizes) {
        const QByteArray caption = QByteArray::number(points);
        // The point size is captured by value, since the loop variables are gone by the time the
        // item is clicked. The same holds for the font, angle and colour loops below.
        AddTextItem(size, name, caption.constData(),
                    refreshed([this, points] { SetSelectedTextSize(points); }));
    }
    QMenu* align = popup->addMenu(QString::fromUtf8("выравнивание"));
    AddTextItem(align, POPUP_TEXT_ALIGNTC, "верх-центр", [this] { AlignSelectedTexts(1); });
    AddTextItem(align, POPUP_TEXT_ALIGNBC, "низ-центр", [this] { AlignSelectedTexts(7); });
    // This looks up the action registered at the top of the method, so that registration has to
    // stay ahead of the popup's construction. The popup and the edit menu then share one action.
    align->addAction(a.Action(ACT_TEXT_ALIGN_INVERT));

    QMenu* font = popup->addMenu(QString::fromUtf8("шрифт"));
    const struct {
        ActionName name;
        const char* caption;
        const char* font;
    } fonts[] = {{POPUP_TEXT_FONTARIAL, "arial", "Arial"},
                 {POPUP_TEXT_FONTTIMES, "times", "Times New Roman"},
                 {POPUP_TEXT_FONTGOST, "чертежный", "GOST type A"},
                 {POPUP_TEXT_FONTTAHOMA, "tahoma", "Tahoma"}};
    for (const auto& f : fonts) {
        const QString family = QString::fromLatin1(f.font);
        AddTextItem(font, f.name, f.caption,
                    refreshed([this, family] { SetSelectedTextsFont(family); }));
    }

    QMenu* rotate = popup->addMenu(QString::fromUtf8("поворот"));
    const struct {
        int degrees;
        ActionName name;
    } turns[] = {{0, POPUP_TEXT_ROTATE0},
                 {90, POPUP_TEXT_ROTATE90},
                 {180, POPUP_TEXT_ROTATE180},
                 {270, POPUP_TEXT_ROTATE270}};
    for (const auto& [degrees, name] : turns) {
        const QByteArray caption = "на " + QByteArray::number(degrees);
        AddTextItem(rotate, name, caption.constData(),
                    refreshed([this, degrees] { RotateSelectedTexts(degrees); }));
    }

    QMenu* color = popup->addMenu(QString::fromUtf8("цвет"));
    // The numbers hold red in the low byte and blue in the high one, the reverse of the usual
    // RRGGBB notation: 255 is 0x0000FF and gives red, while 16711680 is 0xFF0000 and gives blue.
    // Grey is 0x808080, the same in either order.
    const struct {
        ActionName name;
        const char* caption;
        engine::ColorRef color;
    } colors[] = {{POPUP_TEXT_COLOR_BLACK, "черный", 0},
                  {POPUP_TEXT_COLOR_BLUE, "синий", 16711680},
                  {POPUP_TEXT_COLOR_RED, "красный", 255},
                  {POPUP_TEXT_COLOR_GRAY, "серый", 8421504},
                  {POPUP_TEXT_COLOR_WHITE, "белый", 16777215}};
    for (const auto& c : colors) {
        const engine::ColorRef value = c.color;
        AddTextItem(color, c.name, c.caption,
                    refreshed([this, value] { SetSelectedTextsColor(value); }));
    }

    QMenu* fixed = popup->addMenu(QString::fromUtf8("фиксированный"));
    AddTextItem(fixed, POPUP_TEXT_FIX_Y, "да",
                refreshed([this] { SetSelectedTextsFixed(true); }));
    AddTextItem(fixed, POPUP_TEXT_FIX_N, "нет",
                refreshed([this] { SetSelectedTextsFixed(false); }));

    // The separator comes first in the list, so it divides these commands from whatever the edit
    // menu already holds.
    for (ActionName name : {kMenuSeparator, ACT_STYLE_SINGLE, ACT_TEXT_ALIGN_INVERT})
        a.PlaceInMenu(QStringLiteral("MENU_EDIT"), name);
    a.PlaceOnToolBar(QStringLiteral("TOOLBAR_STYLE"), ACT_STYLE_SINGLE);
}

void StyleManager::ACT_STYLE_SINGLEExecute()
{
    if (popupTextParam_)
        popupTextParam_->popup(QCursor::pos());
}

void StyleManager::ACT_TEXT_ALIGN_INVERTExecute()
{
    // Groups are not entered: only selected texts change their anchor.
    ChangeSelection([](engine::Geometry& g) {
        // Inverting counts as a change for every text reached, so the callback returns true
        // without comparing, unlike the setters below that take a target value.
        return ChangeTexts(g, kNoGroups, [](engine::TextStyle& s, engine::GeoText&) {
            s.Align = InvertedTextAlign(s.Align);
            return true;
        });
    });
}

void StyleManager::SetSelectedTextsFixed(bool fixed)
{
    // The scale is read once, before the walk, so every text of the selection is converted with
    // the same value.
    const double scale = ViewScale();
    ChangeSelection([&](engine::Geometry& g) {
        return ChangeTexts(g, kGroupMembersTwoLevels, [&](engine::TextStyle& s, engine::GeoText&) {
            return SetTextStyleFixed(s, fixed, scale);
        });
    });
}

// Returns whether some text was changed. If all the selected texts already have Align 1, a call
// with 1 makes every callback return false, no history step is opened and the result is false.
bool StyleManager::AlignSelectedTexts(int align)
{
    return ChangeSelection([align](engine::Geometry& g) {
        return ChangeTexts(g, kGroupMembersTwoLevels,
                           [align](engine::TextStyle& s, engine::GeoText&) {
                               if (s.Align == align)
                                   return false;
                               s.Align = align;
                               return true;
                           });
    });
}

// Goes through the same parser and applier as the property panel's "font_name" row instead of
// writing the text style directly, so the quick command and the panel treat a font name alike.
bool StyleManager::SetSelectedTextsFont(const QString& fontName)
{
    const std::optional<StyleProperty> p =
        ParseStyleProperty(QStringLiteral("font_name"), fontName);
    const double scale = ViewScale();
    return ChangeSelection([&](engine::Geometry& g) {
        return ChangeGeometries(g, kGroupMembersTwoLevels, [&](engine::Geometry& m) {
            return ApplyStylePropertyTo(m, *p, scale);
        });
    });
}

// Angles are compared exactly, without a tolerance. The popup's 0, 90, 180 and 270 are exact as
// doubles, so repeating one of them on the same texts changes nothing and opens no step.
bool StyleManager::RotateSelectedTexts(double degrees)
{
    return ChangeSelection([degrees](engine::Geometry& g) {
        return ChangeTexts(g, kGroupMembersTwoLevels,
                           [degrees](engine::TextStyle& s, engine::GeoText& text) {
                               // The text then stands at exactly that angle: its lines lose their
                               // own turns.
                               bool changed = s.Angle != degrees;
                               s.Angle = degrees;
                               // Parts are numbered from 1. GetPart's result is copied, so the
                               // cleared angle reaches the text only through SetPart. A text
                               // already at 90 with one part turned by 30 still counts as changed,
                               // because that part goes back to 0.
                               for (int i = 1; i <= text.PartCount(); ++i) {
                                   engine::TextPart part = *text.GetPart(i);
                                   if (part.Angle != 0) {
                                       part.Angle = 0;
                                       text.SetPart(i, part);
                                       changed = true;
                                   }
                               }
                               return changed;
                           });
    });
}

bool StyleManager::SetSelectedTextsColor(engine::ColorRef color)
{
    return ChangeSelection([color](engine::Geometry& g) {
        return ChangeTexts(g, kGroupMembersTwoLevels,
                           [color](engine::TextStyle& s, engine::GeoText&) {
                               // Equal colours report no change, so giving black to texts that are
                               // already black leaves the edit history as it was.
                               if (s.Color == color)
                                   return false;
                               s.Color = color;
                               return true;
                           });
    });
}

// ---------------------------------------------------------------------------------------------
// Property appliers

bool StyleManager::ApplyStyleProperty(const QString& key, const QString& text)
{
    // The order of the checks fixes the result: history shown gives false, a key that is no style
    // property gives true with nothing done, and a value that does not parse gives false. Only
    // after these is the selection touched.
    if (editor_.State().PanelsShowHistory)
        return false;
    if (!IsStylePropertyKey(key))
        return true;
    const std::optional<StyleProperty> p = ParseStyleProperty(key, text);
    if (!p)
        return false;
    const double scale = ViewScale();
    // ChangeSelection's result is ignored on purpose of the contract: a valid value returns true
    // even when no selected object fits the property or all of them have it already.
    ChangeSelection([&](engine::Geometry& g) {
        return ChangeGeometries(g, kGroupMembersTwoLevels, [&](engine::Geometry& m) {
            return ApplyStylePropertyTo(m, *p, scale);
        });
    });
    return true;
}

// The size is passed on as text, so 12 becomes "12" for "font_size" and is parsed like a value
// typed into the property panel. The view scale goes to the applier along with it.
void StyleManager::SetSelectedTextSize(int points)
{
    const std::optional<StyleProperty> p =
        ParseStyleProperty(QStringLiteral("font_size"), QString::number(points));
    const double scale = ViewScale();
    ChangeSelection([&](engine::Geometry& g) {
        return ChangeGeometries(g, kGroupMembersTwoLevels, [&](engine::Geometry& m) {
            return ApplyStylePropertyTo(m, *p, scale);
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Display modes

void StyleManager::CreateDisplayActions()
{
    project::ActionRegistry& a = editor_.Actions();
    a.Add({.name = ACT_SETT_HIDE_WALL,
           .caption = QString::fromUtf8("Черновой режим (для стен) / контур"),
           .hint = QString::fromUtf8("В черновом режиме стены без заливок"),
           .shortcut = QKeySequence(Qt::Key_F12),
           .checkable = true},
          [this] { ACT_SETT_HIDE_WALLExecute(); });
    a.Add({.name = ACT_FLOOR_SPECCOLOR,
           .caption = QString::fromUtf8("Внемасштабный режим"),
           .hint = QString::fromUtf8("Внемасштабный режим (синий цвет стен и проемов)"),
           .checkable = true},
          [this] { ACT_FLOOR_SPECCOLORExecute(); });
    a.Add({.name = ACT_SETT_LOCK_SYMBOL,
           .caption = QString::fromUtf8("Масштабировать символы"),
           .checkable = true},
          [this] { ACT_SETT_LOCK_SYMBOLExecute(); });
    // The position in this array is the library number handed to LibraryManagerCaption and
    // ShowLibraryManager: 0 symbol, 1 line, 2 fill. Reordering it would open the wrong library
    // under a command.
    const ActionName libraries[] = {ACT_LIB_SYMBOL, ACT_LIB_LINE, ACT_LIB_REGION};
    for (int i = 0; i < 3; ++i)
        a.Add({.name = libraries[i], .caption = LibraryManagerCaption(i)},
              [this, i] { ShowLibraryManager(i); });

    for (ActionName name :
         {kMenuSeparator, ACT_SETT_HIDE_WALL, ACT_FLOOR_SPECCOLOR, ACT_SETT_LOCK_SYMBOL})
        a.PlaceInMenu(QStringLiteral("MENU_VIEW"), name);
    for (ActionName name : {kMenuSeparator, ACT_LIB_SYMBOL, ACT_LIB_LINE, ACT_LIB_REGION})
        a.PlaceInMenu(QStringLiteral("MENU_SETT"), name);
}

void StyleManager::ACT_SETT_HIDE_WALLExecute()
{
    // The action's check mark is not read in this method; it only asks the wall service to apply
    // its thematic again.
    editor_.services().Walls().ApplyWallThematic(false, QStringLiteral("-1"));
}

void StyleManager::ACT_FLOOR_SPECCOLORExecute()
{
    project::MainState& state = editor_.State();
    // The new colour goes into three places: the current state, the project's ini file and the
    // floor's entry in the list. All are written before the wall thematic is applied at the end,
    // so that call already finds the new colour in the state.
    state.FloorSpecColor =
        Checked(ACT_FLOOR_SPECCOLOR) ? QStringLiteral("clBlue") : QStringLiteral("clBlack");
    const QString floor = QString::number(state.CurFloorNum);
    // Without a project file path there is nothing to write to, and the colour then lives in
    // memory only. For floor number 3 the section is LAYER_3.
    if (!state.DatFilePath.isEmpty())
        common::IniWriteString(state.DatFilePath, QStringLiteral("LAYER_") + floor,
                               QStringLiteral("SpecColor"), state.FloorSpecColor);
    for (project::FLOORREC& f : state.FloorList) {
        // IndexSloya is text, which is why the floor number was turned into a string first. Only
        // the first matching entry is updated; if none matches, the list stays as it is.
        if (f.IndexSloya == floor) {
            f.SpecColor = state.FloorSpecColor;
            break;
        }
    }
    editor_.services().Walls().ApplyWallThematic(false, QStringLiteral("-1"));
}

// Switches symbol scaling on the current floor's object layer. When checked, the map is briefly
// zoomed to the floor's nominal scale so that this scale becomes the symbols' base, then put back
// to the scale the user had.
void StyleManager::ACT_SETT_LOCK_SYMBOLExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    const QString objects = QStringLiteral("object_") + Floor();
    engine::Layer* layer = nullptr;
    // Layers are numbered from 1, and the search ends at the first one whose dataset carries the
    // floor's object name. Layers without a dataset are passed over, since their name could not be
    // read.
    for (int i = 1; i <= map->Layers().Count() && !layer; ++i) {
        engine::Layer* l = map->Layers().Item(i);
        if (l && l->Dataset() && l->Dataset()->Name() == objects)
            layer = l;
    }
    if (Checked(ACT_SETT_LOCK_SYMBOL)) {
        const double noted = map->ViewScale();
        // A nominal scale that is no whole number is taken as none: the symbols then scale
        // from the scale shown now.
        bool ok = false;
        const int scale = editor_.State().FloorScaleFix.trimmed().toInt(&ok);
        // The view scale is a fraction, so 1 / noted is its denominator. At 0.001 (1:1000) with a
        // nominal scale of 500 the factor is 1000 / 500 = 2, which brings the map to 1:500. The
        // test on noted keeps out a division by zero.
        if (ok && scale != -1 && scale > 0 && noted > 0)
            map->Zoom((1.0 / noted) / scale);
        if (layer) {
            // The base is read from the map after the zoom, so it is the nominal scale when there
            // is one. Restoring the noted scale before this line would lose that.
            layer->SetSymbolScaleBase(map->ViewScale());
            layer->SetSymbolScalable(true);
        }
        map->SetViewScale(noted);
        map->Refresh();
        return;
    }
    // With the mode off, the only work is on the layer, so without one there is nothing to redraw
    // either.
    if (!layer)
        return;
    layer->SetSymbolScaleBase(map->ViewScale());
    layer->SetSymbolScalable(false);
    map->Refresh();
}

// The dialog takes its hooks at construction, so all of them must be filled before it. After a
// library change the property lists are filled anew and the map is redrawn, since both depend on
// the library's entries.
void StyleManager::ShowLibraryManager(int library)
{
    TFormLibraryManager::Hooks hooks;
    hooks.CodeUsers = [this, library](int code) { return LibraryCodeUsers(library, code); };
    hooks.LibraryChanged = [this] {
        FillPropertyLists();
        RefreshMap();
    };
    hooks.ChooseEntries = LibraryEntryChooser;
    TFormLibraryManager dialog(library, editor_.Resources(), hooks, editor_.MainWindow());
    RunDialog(dialog);
}

namespace {

// Point (0), line (1) or region (2) by geometry type; -1 for the others.
int StyleKind(int geometryType)
{
    return IsPointType(geometryType)    ? 0
           : IsLineType(geometryType)   ? 1
           : IsRegionType(geometryType) ? 2
                                        : -1;
}

// Members of groups at any depth count.
bool DrawsWith(const engine::Geometry& g, int library, int code)
{
    return FindGeometry(g, std::numeric_limits<int>::max(), [&](const engine::Geometry& m) {
        // A member without a style draws with no library code and does not count. The kind comes
        // from the member's own type, not from the enclosing group, because the same code number
        // can exist in more than one library.
        const engine::Style* s = m.GetStyle();
        return s && StyleDrawsWith(*s, StyleKind(m.GeometryType()), library, code);
    });
}

// The records of a datasource that draw with the code.
int CountRecords(const engine::DataSourcePtr& source, int library, int code)
{
    // An absent datasource counts as zero, which lets LibraryCodeUsers pass on the lookup's result
    // without a test of its own.
    if (!source)
        return 0;
    int count = 0;
    const engine::DatasetList datasets = source->Datasets();
    for (int i = 1; i <= datasets.Count(); ++i) {
        const engine::DatasetPtr d = datasets.Item(i);
        if (!d || !d->IsVector())
            continue;
        const engine::RecordsetPtr rs = d->Query(QString(), true);
        if (!rs)
            continue;
        // Records are counted, not geometries: a group with three members that use the code adds
        // 1. Records without a geometry are skipped.
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            if (const engine::GeometryPtr g = rs->GetGeometry(); g && DrawsWith(*g, library, code))
                ++count;
    }
    return count;
}

// Puts quotes around each name: A and B give "A", "B". An empty list would give a bare pair of
// quotes, so the callers check for that first.
QString QuotedList(const QStringList& names)
{
    return QLatin1Char('"') + names.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

} // namespace

// Collects one text per kind of user and leaves out the kinds with no use, so an empty result
// means that none of the places searched here draws with the code. The project and history parts
// read every vector record and the last part loads every library object file, so the call can be
// slow on large data.
QStringList StyleManager::LibraryCodeUsers(int library, int code) const
{
    QStringList users;
    engine::Workspace* ws = editor_.Workspace();
    const auto records = [&](const char* alias, const char* text) {
        // Without a workspace the count is 0 and no text is added; the other sources are still
        // searched.
        const int n =
            ws ? CountRecords(ws->Datasources().Item(QLatin1String(alias)), library, code) : 0;
        if (n > 0)
            users << QString::fromUtf8(text) + QString::number(n);
    };
    records(project::kProjectAlias, "объектами проекта: ");
    records(project::kHistoryAlias, "объектами истории: ");
    if (const QStringList uses = ProgramCodeUses(library, code); !uses.isEmpty())
        users << QString::fromUtf8("программой: ") + uses.join(QStringLiteral(", "));

    // The default styles as they are now and as "По умолчанию" makes them again.
    static const std::pair<const char*, int> kPanelRows[] = {
        {STYLE_ROOM_BORDER_LINE, 0}, {STYLE_LABEL_LINE, 3}, {STYLE_PIKET, 5},
        {STYLE_SETKA_LINE, 7},       {STYLE_OPPT, 10},      {STYLE_DEF_SYMBOL, 12},
        {STYLE_DEF_LINE, 13},        {STYLE_DEF_REGION, 14}};
    // The two lists can name the same key twice, once for the current set and once for a fresh
    // StyleSet. Looping over kPanelRows instead of over the keys names each row once. The row
    // numbers there must match the cases in ListViewStyleDblClick.
    const QStringList keys = StyleKeysDrawingWith(editor_.State().StyleSet, library, code) +
                             StyleKeysDrawingWith(StyleSet(), library, code);
    QStringList defaults;
    for (const auto& [key, row] : kPanelRows)
        if (keys.contains(QLatin1String(key)))
            defaults << StyleRowCaption(row);
    if (!defaults.isEmpty())
        users << QString::fromUtf8("стилями по умолчанию: ") + QuotedList(defaults);

    QStringList abris;
    for (const AbrisEntry& entry : abris_) {
        bool known = false;
        const int kind = entry.Kind.toInt(&known);
        // The entry's kind is stored as text; an entry whose kind is not a number is skipped, as
        // its style could not be matched to a library.
        if (known && StyleDrawsWith(AbrisEntryStyle(entry, engine::Style()), kind, library, code))
            abris << entry.Name;
    }
    if (!abris.isEmpty())
        users << QString::fromUtf8("библиотекой абриса: ") + QuotedList(abris);

    QStringList objects;
    const QString root = editor_.State().LibraryRoot;
    const engine::Style& objectStyle = editor_.State().StyleSet.ObjectStyle;
    for (const LibraryCategory& category :
         root.isEmpty() ? std::vector<LibraryCategory>() : ListObjectLibrary(root))
        for (const QString& name : category.Objects) {
            // Each object is read from its file with the current object style. A file that yields
            // no geometry is left out of the answer, not reported.
            const LoadedLibraryObject loaded =
                LoadLibraryObjectFile(LibraryObjectPath(root, category.Name, name), objectStyle);
            if (loaded.Geometry && DrawsWith(*loaded.Geometry, library, code))
                objects << category.Name + QLatin1Char('/') + name;
        }
    if (!objects.isEmpty())
        users << QString::fromUtf8("библиотекой объектов интерьера: ") + QuotedList(objects);
    return users;
}

// ---------------------------------------------------------------------------------------------
// Default styles: the style panel, the reset, the ruler size

void StyleManager::SaveStyleAndRefresh(const char* key)
{
    // The value is written out of the StyleSet in memory, so callers must change the member before
    // calling this. The samples are redrawn from the same set, and only while the panel exists.
    SaveStyleSetting(editor_.State().StyleSet, QString::fromLatin1(key), SettingsFile());
    RefreshMap();
    if (stylePanel_)
        stylePanel_->ShowSamples(editor_.State().StyleSet, editor_.State().IsSpecialFloor,
                                 editor_.Resources());
}

// Edits the default style behind a row. Most rows follow one path: the dialog edits the StyleSet
// member, a refusal returns before anything is saved, a question offers to restyle existing
// objects, and the setting is saved. Declining the question skips only the restyling; the new
// default is kept.
void StyleManager::ListViewStyleDblClick(int row)
{
    if (row < 0 || row >= kStyleRowCount) {
        RefreshMap();
        return;
    }
    project::MainState& state = editor_.State();
    StyleSet& set = state.StyleSet;
    const bool special = state.IsSpecialFloor;
    const QString floor = Floor();
    const auto offer = [] {
        return common::AskConfirm(QString::fromUtf8("Применить этот стиль к текущему оформлению?"),
                                  common::mbYes | common::mbCancel) == common::mrYes;
    };
    // Brings the member back to the saved setting before its dialog opens. An empty result leaves
    // the member as it is in memory. The parser passed in must fit the style's kind.
    const auto reload = [&](const char* key, engine::Style& member,
                            void (*read)(const QString&, engine::Style&)) {
        const QString stored = common::IniReadString(
            SettingsFile(), QString::fromLatin1(STYLE_SECTION), QString::fromLatin1(key));
        if (!stored.isEmpty())
            read(stored, member);
    };
    // If the matching drawing tool is active, the map is given the new style at once; otherwise an
    // object drawn next would still get the style the map already held.
    const auto curStyle = [&](ActionName tool, const engine::Style& member) {
        if (Checked(tool) && Map())
            Map()->SetCurStyle(member);
    };
    switch (row) {
    case 0:
        // The second argument is the style kind: 0 point, 1 line, 2 region. A room border is a
        // region style, and ApplyStyleToObjects accordingly changes only regions for "room_".
        if (!RunStyleDialog(set.StyleRoomBorderLine, 2))
            return;
        if (offer())
            ApplyStyleToObjects(QStringLiteral("room_") + floor, QStringLiteral("room_"));
        return SaveStyleAndRefresh(STYLE_ROOM_BORDER_LINE);
    case 1:
        // Special floors have text styles of their own. The member edited here and the key saved
        // below are chosen by the same flag; if they differed, the edit would be kept in memory
        // while another setting was written.
        if (!RunTextStyleDialog(special ? set.StyleRoomDistanceText500 : set.StyleRoomDistanceText))
            return;
        if (offer())
            ApplyStyleToObjects(QStringLiteral("object_") + floor, QStringLiteral("distance_"));
        return SaveStyleAndRefresh(special ? STYLE_ROOM_DISTANCE_TEXT500
                                           : STYLE_ROOM_DISTANCE_TEXT);
    case 2:
        if (!RunTextStyleDialog(special ? set.StyleLabelText500 : set.StyleLabelText))
            return;
        if (offer())
            editor_.services().Labels().RestyleAllLabels();
        return SaveStyleAndRefresh(special ? STYLE_LABEL_TEXT500 : STYLE_LABEL_TEXT);
    case 3:
        if (!RunStyleDialog(set.StyleLabelLine, 1))
            return;
        if (offer())
            editor_.services().Labels().RestyleAllLabelsWithListStyle();
        return SaveStyleAndRefresh(STYLE_LABEL_LINE);
    case 4: {
        TFormWallMaterialEdit form(set.WallMaterialColors, editor_.MainWindow());
        if (RunDialog(form) != common::mrYes)
            return;
        // The form works with its own colours and they are taken over only on mrYes. They must be
        // in the set before the wall thematic is applied, which then draws with them.
        set.WallMaterialColors = form.Colors();
        editor_.services().Walls().ApplyWallThematic(false, QStringLiteral("-1"));
        return SaveStyleAndRefresh(STYLE_WALL_MATERIAL);
    }
    case 5:
        reload(STYLE_PIKET, set.StylePiket, &StrToPointStyle);
        if (!RunStyleDialog(set.StylePiket, 0))
            return;
        return SaveStyleAndRefresh(STYLE_PIKET);
    case 7:
        if (!RunStyleDialog(set.StyleSetkaLine, 1))
            return;
        if (offer()) {
            // The grid has one dataset per side, and each name serves as the kind as well:
            // "grid_top" contains "grid_", which selects the layer-style branch of
            // ApplyStyleToObjects.
            for (const char* grid : {"grid_top", "grid_bottom", "grid_left", "grid_right"})
                ApplyStyleToObjects(QString::fromLatin1(grid), QString::fromLatin1(grid));
        }
        return SaveStyleAndRefresh(STYLE_SETKA_LINE);
    case 8:
        if (!RunTextStyleDialog(set.StyleSetkaText))
            return;
        if (offer()) {
            for (const char* dist : {"dist_top", "dist_bottom", "dist_left", "dist_right"})
                ApplyStyleToObjects(QString::fromLatin1(dist), QString::fromLatin1(dist));
        }
        return SaveStyleAndRefresh(STYLE_SETKA_TEXT);
    case 10:
        if (!RunStyleDialog(set.StyleOppt, 0))
            return;
        if (offer())
            ApplyStyleToObjects(QStringLiteral("x_") + floor, QStringLiteral("x_"));
        return SaveStyleAndRefresh(STYLE_OPPT);
    case 12:
        reload(STYLE_DEF_SYMBOL, set.StyleDefSymbol, &StrToPointStyle);
        if (!RunStyleDialog(set.StyleDefSymbol, 0))
            return;
        curStyle(ACT_CREATE_SYMBOL, set.StyleDefSymbol);
        return SaveStyleAndRefresh(STYLE_DEF_SYMBOL);
    case 13:
        reload(STYLE_DEF_LINE, set.StyleDefLine, &StrToLineStyle);
        if (!RunStyleDialog(set.StyleDefLine, 1))
            return;
        curStyle(ACT_CREATE_PLINE, set.StyleDefLine);
        return SaveStyleAndRefresh(STYLE_DEF_LINE);
    case 14:
        reload(STYLE_DEF_REGION, set.StyleDefRegion, &StrToRegionStyle);
        if (!RunStyleDialog(set.StyleDefRegion, 2))
            return;
        curStyle(ACT_CREATE_REGION, set.StyleDefRegion);
        return SaveStyleAndRefresh(STYLE_DEF_REGION);
    case 15: {
        // The reload and curStyle helpers take an engine::Style, so this row does the same steps
        // by hand for a TextStyle. Member and key again follow the one floor flag.
        engine::TextStyle& member = special ? set.StyleDefText500 : set.StyleDefText;
        const char* key = special ? STYLE_DEF_TEXT500 : STYLE_DEF_TEXT;
        const QString stored = common::IniReadString(
            SettingsFile(), QString::fromLatin1(STYLE_SECTION), QString::fromLatin1(key));
        if (!stored.isEmpty())
            StrToTextStyle(stored, member);
        if (!RunTextStyleDialog(member))
            return;
        if (Checked(ACT_CREATE_TEXT) && Map())
            Map()->SetCurTextStyle(member);
        return SaveStyleAndRefresh(key);
    }
    default:
        // The blank separator rows.
        return;
    }
}

// Gives the default styles to the records of one "kvz" dataset. The kind, matched by substring,
// selects both the style and the geometry types it may change. A missing workspace, datasource or
// dataset ends the call quietly, so callers need not check that a floor has it.
void StyleManager::ApplyStyleToObjects(const QString& datasetName, const QString& kind)
{
    engine::Workspace* workspace = editor_.Workspace();
    if (!workspace || workspace->Datasources().Count() == 0)
        return;
    const engine::DataSourcePtr kvz = workspace->Datasources().Item(QStringLiteral("kvz"));
    const engine::DatasetPtr dataset = kvz ? kvz->Datasets().Item(datasetName) : nullptr;
    if (!dataset)
        return;
    const StyleSet& set = editor_.State().StyleSet;
    const bool special = editor_.State().IsSpecialFloor;
    const bool distance = kind.contains(QLatin1String("distance_"));
    // The object dataset is narrowed to distance records, because otherwise every text in it would
    // take the distance style.
    const engine::RecordsetPtr records =
        dataset->Query(distance ? QStringLiteral("type_='distance'") : QString());
    if (!records)
        return;
    if (kind.contains(QLatin1String("grid_"))) {
        // The grid lines are drawn in their layer's style; records without any leave it.
        if (records->RecordCount() > 0 && Map()) {
            // Layers are looked up as dataset@datasource, for example grid_top@kvz. Only line
            // width and line style are copied; the layer's other style settings, such as its
            // colour, stay.
            if (engine::Layer* layer = Map()->Layers().Item(datasetName + QStringLiteral("@kvz"))) {
                layer->Style().LineWidth = set.StyleSetkaLine.LineWidth;
                layer->Style().LineStyle = set.StyleSetkaLine.LineStyle;
            }
        }
        RefreshMap();
        return;
    }
    const engine::TextStyle& distanceText =
        special ? set.StyleRoomDistanceText500 : set.StyleRoomDistanceText;
    // The callback sets the style and then reports whether it differed, so records that already
    // match do not count as changed. The last argument turns off the refresh in ChangeRecords, as
    // the map is redrawn below in any case.
    ChangeRecords(
        *records,
        [&](engine::Recordset&, engine::Geometry& g) {
            const int type = g.GeometryType();
            if (distance && IsTextType(type)) {
                auto& text = static_cast<engine::GeoText&>(g);
                // This has to be a copy: SetTextStyle below overwrites the text's style, and the
                // comparison needs the old one.
                const engine::TextStyle before = text.GetTextStyle();
                engine::TextStyle s = distanceText;
                // Angle, alignment and colour belong to the individual text, so they are carried
                // over from it; the rest comes from the default style.
                s.Angle = before.Angle;
                s.Align = before.Align;
                s.Color = before.Color;
                text.SetTextStyle(s);
                return !(s == before);
            }
            // "distance_" does not contain "dist_", as an "a" follows "dist" there, so the two
            // kinds never meet. Here the colour does come from the default; only angle and
            // alignment are kept.
            if (kind.contains(QLatin1String("dist_")) && IsTextType(type)) {
                auto& text = static_cast<engine::GeoText&>(g);
                const engine::TextStyle before = text.GetTextStyle();
                engine::TextStyle s = set.StyleSetkaText;
                s.Angle = before.Angle;
                s.Align = before.Align;
                text.SetTextStyle(s);
                return !(s == before);
            }
            if (kind.contains(QLatin1String("room_")) && type == engine::kGeoRegion) {
                // A region without a style of its own counts as different, so it gets one and is
                // reported as changed. The null test must stay ahead of the comparison.
                const bool same = g.GetStyle() && *g.GetStyle() == set.StyleRoomBorderLine;
                g.SetStyle(set.StyleRoomBorderLine);
                return !same;
            }
            if (kind.contains(QLatin1String("x_")) && IsPointType(type)) {
                const bool same = g.GetStyle() && *g.GetStyle() == set.StyleOppt;
                g.SetStyle(set.StyleOppt);
                return !same;
            }
            // Geometries whose type does not fit the kind are left alone, for instance a line in a
            // room dataset.
            return false;
        },
        false);
    RefreshMap();
}

void StyleManager::BScaleStyleClick(int tag)
{
    project::MainState& state = editor_.State();
    // The tag is the scale in hundreds: 5 sets a map scale of 500 and, below, a font height of 5 *
    // 0.27 = 1.35, so the text height grows in step with the scale.
    editor_.services().Project().SetMapScale(tag * 100.0);
    StyleSet& set = state.StyleSet;
    // The pointers lead straight into the StyleSet, so the heights are in place before the two
    // restyling calls read them. The floor flag picks the same distance style here as in
    // ApplyStyleToObjects.
    for (engine::TextStyle* s :
         {state.IsSpecialFloor ? &set.StyleRoomDistanceText500 : &set.StyleRoomDistanceText,
          state.IsSpecialFloor ? &set.StyleLabelText500 : &set.StyleLabelText}) {
        s->FontHeight = tag * 0.27;
        s->FontWidth = 0;
    }
    ApplyStyleToObjects(QStringLiteral("object_") + Floor(), QStringLiteral("distance_"));
    editor_.services().Labels().RestyleAllLabels();
    RefreshMap();
}

void StyleManager::ResetAllStyles()
{
    if (common::AskConfirm(QString::fromUtf8("Вернуть все стили по умолчанию?"),
                           common::mbYes | common::mbCancel) != common::mrYes)
        return;
    // The whole set is replaced in memory before saving, since SaveStyleAndRefresh writes from it
    // and redraws the samples from it. Any answer other than Yes has returned above with nothing
    // changed.
    InitDefaultStyles(editor_.State().StyleSet);
    SaveStyleAndRefresh("");
}

void StyleManager::ACT_STYLE_RESETExecute()
{
    // Takes the drawing styles from the settings file into the set, unlike ResetAllStyles, which
    // goes back to the built-in defaults and asks first.
    ReloadDrawingStyles(editor_.State().StyleSet, SettingsFile());
}

void StyleManager::ACT_RULER_SIZEExecute()
{
    common::TFormDialog& dialog = editor_.FormDialog();
    // The form dialog belongs to the editor and is reused, so fields from an earlier use must be
    // cleared before new ones are added.
    dialog.ClearDialog();
    dialog.SetDialogCaption(QString::fromUtf8("Параметры линейки"));
    QString stored = common::IniReadString(SettingsFile(), QString::fromLatin1(STYLE_SECTION),
                                           QString::fromLatin1(STYLE_RULER_SIZE));
    // With no stored size the standard one is preselected in the combo box.
    if (stored.isEmpty())
        stored = RulerSizeStandard();
    dialog.AddField(common::fkCombo, QString::fromUtf8("Размер шрифта"), QStringLiteral("B0"),
                    stored, true, true, 150);
    // The items are attached by field name, so B0 has to be added first. The same name reads the
    // choice back after the dialog closes.
    dialog.AddComboItems(QStringLiteral("B0"),
                         {QString::fromUtf8("Стандартный"), QString::fromUtf8("Мелкий"),
                          QString::fromUtf8("Средний"), QString::fromUtf8("Крупный")});
    dialog.ArrangeFields();
    if (dialog.ShowModal() == common::mrCancel)
        return;
    // The set is updated before the save, because SaveStyleSetting takes the value from it. Cancel
    // has returned before this point, leaving both the set and the file unchanged.
    editor_.State().StyleSet.StyleRulerSize = dialog.GetFieldText(QStringLiteral("B0"));
    SaveStyleSetting(editor_.State().StyleSet, QString::fromLatin1(STYLE_RULER_SIZE),
                     SettingsFile());
}

} // namespace styles
