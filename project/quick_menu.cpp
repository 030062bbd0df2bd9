/*
 * Turns a selection into one of the plan's popup menus, and a menu into its name and a fixed table
 * of items. ChooseQuickMenu narrows the subject by count, dataset and type text, and leaves what
 * remains to ByGeometry. The resulting value is the key for both QuickMenuName and QuickMenuItems,
 * so a new menu needs an entry in each of their maps as well as a branch that chooses it. The maps
 * are function-local statics, built on first use and constant after that.
 */
#include "project/quick_menu.h"

#include "engine/geometry.h"
#include "project/action_names.h"

#include <algorithm>
#include <map>

namespace project {
namespace {

bool OneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// By the geometry of one object of the floor's object_ dataset that is no wall or opening.
QuickMenu ByGeometry(const QuickMenuSubject& s, bool specialFloor)
{
    using namespace engine;
    // Stays None when no branch below lists the geometry code; such an object gets no menu on any
    // floor.
    QuickMenu menu = QuickMenu::None;
    if (s.geometryType == kGeoText)
        return QuickMenu::Text;
    if (s.geometryType == kGeoCompound) {
        // Labels and ordinary groups are both compounds, and only the type text tells them apart.
        // Returning here also keeps a label, like a text above, out of the special-floor
        // replacement at the end.
        if (s.type == QLatin1String("label"))
            return QuickMenu::Label;
        menu = QuickMenu::Group;
    } else if (s.geometryType == kGeoPoint) {
        menu = QuickMenu::Pt;
    } else if (OneOf(s.geometryType, {kGeoRegion, kGeoRect, kGeoParallelogram, kGeoRoundRect,
                                      kGeoCircle, kGeoEllipse, kGeoSector})) {
        menu = QuickMenu::Rect;
    } else if (OneOf(s.geometryType, {kGeoLine, kGeoParallelLines, kGeoArc, kGeoEllipticArc,
                                      kGeoCurve, kGeoBezier})) {
        menu = QuickMenu::Line;
    }
    // The condition groups as (menu != None && specialFloor). A region gives Rect on an ordinary
    // floor and Abris on a special one, while an unlisted code stays None on both.
    return menu != QuickMenu::None && specialFloor ? QuickMenu::Abris : menu;
}

} // namespace

QString QuickMenuName(QuickMenu menu)
{
    static const std::map<QuickMenu, const char*> names = {
        {QuickMenu::Wall, "PopupMenuQuickWall"},   {QuickMenu::Door, "PopupMenuQuickDoor"},
        {QuickMenu::Cosmo, "PopupMenuQuickCosmo"}, {QuickMenu::Text, "PopupMenuQuickText"},
        {QuickMenu::Room, "PopupMenuQuickRoom"},   {QuickMenu::Rect, "PopupMenuQuickRect"},
        {QuickMenu::Many, "PopupMenuQuickMany"},   {QuickMenu::Pt, "PopupMenuQuickPt"},
        {QuickMenu::Abris, "PopupMenuQuickAbris"}, {QuickMenu::Group, "PopupMenuQuickGroup"},
        {QuickMenu::Line, "PopupMenuQuickLine"},   {QuickMenu::Label, "PopupMenuQuickLabel"},
    };
    // None has no entry in the map, so the lookup misses and the name comes back empty.
    const auto it = names.find(menu);
    return it == names.end() ? QString() : QString::fromLatin1(it->second);
}

QuickMenu ChooseQuickMenu(const QuickMenuSubject& s, const QString& floorSuffix, bool specialFloor)
{
    if (s.selectedCount <= 0)
        return QuickMenu::None;
    // Settled before dataset and type are read, because those fields describe a single object.
    if (s.selectedCount > 1)
        return QuickMenu::Many;
    // The whole name is compared, not a prefix: with suffix "1", "cosmetic_1" matches but
    // "cosmetic_12" does not.
    if (s.dataset == QLatin1String("cosmetic_") + floorSuffix)
        return QuickMenu::Cosmo;
    if (s.dataset == QLatin1String("room_") + floorSuffix)
        return QuickMenu::Room;
    // An object of another floor, or of any other dataset, ends here without a menu; the tests
    // below may rely on the object_ dataset of this floor.
    if (s.dataset != QLatin1String("object_") + floorSuffix)
        return QuickMenu::None;
    // The type text goes before the geometry, so a wall keeps its menu whatever shape it has and
    // even on a special floor.
    if (s.type == QLatin1String("wall"))
        return QuickMenu::Wall;
    if (s.type == QLatin1String("column") || s.type == QLatin1String("door") ||
        s.type == QLatin1String("window") || s.type == QLatin1String("empty"))
        return QuickMenu::Door;
    return ByGeometry(s, specialFloor);
}

// The reference points into a static table and stays valid while the program runs, so callers need
// not copy the list.
const std::vector<QuickMenuItem>& QuickMenuItems(QuickMenu menu)
{
    // The caption of the items that show the object's information page.
    static constexpr const char* info = "Вкладка \"Инфо\"";
    static constexpr const char* convert = "Сконвертировать в типовый объект";
    // Entries are positional: name, caption, action, own, where a missing fourth value means
    // QuickOwn::None. An item without an action must name its own deed, as the InfoPage items do,
    // unless it is the "-" separator. An item with both caption and action, such as the two text
    // rotations, shows its own words and runs the action. Vector order is the order of the items.
    static const std::map<QuickMenu, std::vector<QuickMenuItem>> items = {
        {QuickMenu::Wall,
         {{"POPUP_QUICK_WALL_INFO", info, std::nullopt, QuickOwn::InfoPage},
          {"POPUP_QUICK_WALL_RESIZE", nullptr, ACT_WALL_GEOM_EDIT3},
          {"POPUP_QUICK_WALL_MOVE", nullptr, ACT_WALL_MOVE},
          {"POPUP_QUICK_WALL_COPY_STYLE", nullptr, ACT_WALL_COPY_STYLE}}},
        {QuickMenu::Door,
         {{"POPUP_QUICK_DOOR_INFO", info, std::nullopt, QuickOwn::InfoPage},
          {"POPUP_QUICK_DOOR_MOVE", nullptr, ACT_GEOBUILD_MOVE}}},
        {QuickMenu::Cosmo, {{"POPUP_QUICK_COSMO_CLEAR", nullptr, ACT_GEOBUILD_COSMO_CLEAR}}},
        {QuickMenu::Text,
         {{"POPUP_QUICK_TEXT_STYLE", nullptr, ACT_STYLE_EDIT},
          {"POPUP_QUICK_TEXT_EDIT", nullptr, ACT_TEXT_EDIT},
          {"POPUP_QUICK_TEXT_ROTATE90", "Угол в 90*", POPUP_TEXT_ROTATE90},
          {"POPUP_QUICK_TEXT_ROTATE0", "Угол в 0*", POPUP_TEXT_ROTATE0},
          {"POPUP_QUICK_TEXT_INVERT", nullptr, ACT_TEXT_ALIGN_INVERT}}},
        {QuickMenu::Room,
         {{"POPUP_QUICK_ROOM_INFO", info, std::nullopt, QuickOwn::InfoPage},
          {"POPUP_QUICK_ROOM_EDITABLE", nullptr, ACT_ROOM_EDITABLE},
          {"POPUP_QUICK_ROOM_VERTEX", nullptr, ACT_OBJ_VERTEX}}},
        {QuickMenu::Rect,
         {{"POPUP_QUICK_RECT_STYLE", nullptr, ACT_STYLE_EDIT},
          {"POPUP_QUICK_RECT_VERTEX", nullptr, ACT_OBJ_VERTEX},
          {"POPUP_QUICK_RECT_MOVE", nullptr, ACT_GEOBUILD_MOVE},
          {"POPUP_QUICK_RECT_CONVERT", convert, ACT_GEOBUILD_OBJCONVERT}}},
        {QuickMenu::Many,
         {{"POPUP_QUICK_MANY_GROUP", nullptr, ACT_GEOBUILD_GROUP},
          {"POPUP_QUICK_MANY_MOVE", nullptr, ACT_GEOBUILD_MOVE}}},
        {QuickMenu::Pt,
         {{"POPUP_QUICK_PT_STYLE", nullptr, ACT_STYLE_EDIT},
          {"POPUP_QUICK_PT_MOVE", nullptr, ACT_GEOBUILD_MOVE}}},
        {QuickMenu::Abris,
         {{"POPUP_QUICK_ABRIS_INFO", info, std::nullopt, QuickOwn::InfoPage},
          {"POPUP_QUICK_ABRIS_VERTEX", nullptr, ACT_OBJ_VERTEX},
          {"POPUP_QUICK_ABRIS_MOVE", nullptr, ACT_GEOBUILD_MOVE},
          {"POPUP_QUICK_ABRIS_CONVERT", convert, ACT_GEOBUILD_OBJCONVERT},
          {"POPUP_QUICK_ABRIS_DIRECTION", "Изменить направление", ACT_GEOBUILD_DIRECT_INVERT},
          {"-", nullptr, std::nullopt},
          {"POPUP_QUICK_ABRIS_DEFINE_ASHOUSE", "Сделать объектом сооружений", std::nullopt,
           QuickOwn::DefineAsHouse},
          {"POPUP_QUICK_ABRIS_OUTSIDE", nullptr, ACT_GEOBUILD_DIST_OUT}}},
        {QuickMenu::Group,
         {{"POPUP_QUICK_GROUP_UNGROUP", nullptr, ACT_GEOBUILD_UNGROUP},
          {"POPUP_QUICK_GROUP_ROTATE", nullptr, ACT_GEOBUILD_ROTATE},
          {"POPUP_QUICK_GROUP_MOVE", nullptr, ACT_GEOBUILD_MOVE}}},
        {QuickMenu::Line,
         {{"POPUP_QUICK_LINE_STYLE", nullptr, ACT_STYLE_EDIT},
          {"POPUP_QUICK_LINE_VERTEX", nullptr, ACT_OBJ_VERTEX},
          {"POPUP_QUICK_LINE_MOVE", nullptr, ACT_GEOBUILD_MOVE},
          {"POPUP_QUICK_LINE_CONVERT", convert, ACT_GEOBUILD_OBJCONVERT}}},
        {QuickMenu::Label,
         {{"POPUP_QUICK_LABEL_SETT", "Изменить метку", std::nullopt, QuickOwn::LabelSettings}}},
    };
    // Static because the function returns a reference; a local empty vector would be gone before
    // the caller read it.
    static const std::vector<QuickMenuItem> none;
    const auto it = items.find(menu);
    return it == items.end() ? none : it->second;
}

} // namespace project
