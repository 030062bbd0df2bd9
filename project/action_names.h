/*
 * Defines a value type that holds one pointer to a string literal, and an inventory of constants
 * of that type grouped by subject. A caller passes a constant by value, as the underlay window
 * does to Execute, and equality and order then go by the text and not by the constant's address.
 * The constants are compile-time values, so they are ready before any code runs and need no order
 * of initialisation. Apart from the menu separator, each constant's text equals its identifier,
 * and so no two commands share a text. Declaring a name here does not make a command: that is done
 * where the command is registered.
 */
#pragma once

// The names of the commands (ACT_…) of the main window, one constant each, so that a command is
// named by a constant the compiler checks and never by a literal that may be misspelt. A
// registry's lookups take only these (project/action_registry.h); the print preview's and the
// underlay window's own are in project/form_action_names.h. Every name declared here is made by
// a controller of the main window.

#include <QLatin1String>
#include <QString>

#include <compare>
#include <iosfwd>
#include <string_view>

namespace project {

// The name of a command: one of the constants below. A plain string does not convert to it.
class ActionName {
public:
    // Being consteval, it takes only an argument known at compile time, so a name read from
    // settings or joined together at run time does not build. The literal has static storage,
    // which is why keeping the bare pointer is enough. Being explicit, it keeps a literal such as
    // "ACT_UNDO" from turning into a name at a call. The text must be non-null and
    // zero-terminated, because the comparisons measure its length.
    consteval explicit ActionName(const char* name) : name_(name) {}

    // The stored pointer itself, valid for the whole run and not to be freed. It is the one
    // accessor here that can also be used in constant expressions.
    [[nodiscard]] constexpr const char* Latin1() const { return name_; }
    // A view over the same characters, without an allocation. It suits comparing with a QString or
    // passing to Qt calls that take a Latin-1 string.
    [[nodiscard]] QLatin1String View() const { return QLatin1String(name_); }
    // Makes a new QString on each call, so View() is cheaper where a view will do. The decoding
    // maps one byte to one character, so a name outside Latin-1 would come out garbled; the names
    // below are plain ASCII.
    [[nodiscard]] QString ToString() const { return QString::fromLatin1(name_); }

    // Written out because a hand-written <=> does not supply ==. Without it, comparing two names
    // for equality would not compile.
    friend constexpr bool operator==(ActionName a, ActionName b)
    {
        // The characters are compared and not the pointers: equal literals in different places may
        // have different addresses, so a pointer test could call one and the same name unequal.
        // The length counts too, so a name never equals a longer one that begins with it.
        return std::string_view(a.name_) == std::string_view(b.name_);
    }
    // By the text, so that names can key an ordered map.
    friend constexpr auto operator<=>(ActionName a, ActionName b)
    {
        // The order is by character and not by number: ACT_CREATE_WND10 comes after
        // ACT_CREATE_WND1 and before ACT_CREATE_WND2, since '1' is less than '2'. An ordered map
        // keyed by names therefore does not run in the order of a menu or of this list.
        return std::string_view(a.name_) <=> std::string_view(b.name_);
    }

private:
    // Not owned. Copying a name copies this pointer only, so passing by value is cheap. There is
    // no default constructor, so a name cannot be left unset, and a map that holds names as its
    // values cannot use operator[].
    const char* name_;
};

// The name as it stands (test failure messages).
std::ostream& operator<<(std::ostream& out, ActionName name);

// The names and their type, which the subsystems take into their namespaces with `using namespace
// project::action_names`.
inline namespace action_names {

using project::ActionName;

// Where a list of commands for a menu or a tool bar has a separator.
inline constexpr ActionName kMenuSeparator{"-"};

// Files and the project.
inline constexpr ActionName ACT_ABRIS_ADD{"ACT_ABRIS_ADD"};
// Identifier and text must be changed together. Only the text takes part in comparisons: renaming
// the identifier alone leaves the same command, while changing the text alone still compiles but
// gives a name that no longer equals the one stored elsewhere as text.
inline constexpr ActionName ACT_ARCHI_ADD{"ACT_ARCHI_ADD"};
inline constexpr ActionName ACT_EXIT{"ACT_EXIT"};
// The ACT_FILE_ beginning does not mark this group. The history, underlay and export groups use it
// as well, so picking commands by that prefix would gather all of them.
inline constexpr ActionName ACT_FILE_NEW{"ACT_FILE_NEW"};
inline constexpr ActionName ACT_FILE_OPEN{"ACT_FILE_OPEN"};
inline constexpr ActionName ACT_FILE_SAVE{"ACT_FILE_SAVE"};
inline constexpr ActionName ACT_FILE_SAVEAS{"ACT_FILE_SAVEAS"};
inline constexpr ActionName ACT_FILE_SINC_STYLE_QUONMAP_MAPINFO{
    "ACT_FILE_SINC_STYLE_QUONMAP_MAPINFO"};
inline constexpr ActionName ACT_HOUSE{"ACT_HOUSE"};
inline constexpr ActionName ACT_SVODNIY_ADD{"ACT_SVODNIY_ADD"};

// The history project on the second map.
inline constexpr ActionName ACT_ENTIREHIST{"ACT_ENTIREHIST"};
// HIST stands in the middle here, against ACT_EXPL_CREATE, while ACT_REFRESHHIST and others carry
// it at the end. The name of a history command therefore cannot be formed by adding a suffix to
// the plain one.
inline constexpr ActionName ACT_EXPLHIST_CREATE{"ACT_EXPLHIST_CREATE"};
// This text is the beginning of the next one. The two are still different names, and this one
// sorts first; only a prefix test would confuse them.
inline constexpr ActionName ACT_FILE_HISTORYCLOSE{"ACT_FILE_HISTORYCLOSE"};
inline constexpr ActionName ACT_FILE_HISTORYCLOSE2{"ACT_FILE_HISTORYCLOSE2"};
inline constexpr ActionName ACT_FILE_HISTORYOPEN{"ACT_FILE_HISTORYOPEN"};
inline constexpr ActionName ACT_FILE_HISTORY_SHOWHIDE{"ACT_FILE_HISTORY_SHOWHIDE"};
inline constexpr ActionName ACT_GEO_EDITHIST{"ACT_GEO_EDITHIST"};
inline constexpr ActionName ACT_OBJ_COPYHIST{"ACT_OBJ_COPYHIST"};
inline constexpr ActionName ACT_REFRESHHIST{"ACT_REFRESHHIST"};
inline constexpr ActionName ACT_SEL_ALLHIST{"ACT_SEL_ALLHIST"};
// The similar name in the view group is TOOL_TOOL_ZOOM_STANDART, which differs at the beginning as
// well as by the missing HIST.
inline constexpr ActionName ACT_TOOL_ZOOM_STANDARTHIST{"ACT_TOOL_ZOOM_STANDARTHIST"};
// In text order this run comes out as 1000, 100, 2000, 200, 5000, 500, 50, because the digit '0'
// sorts before the underscore. A menu that should rise from 50 to 5000 has to list the names
// itself.
inline constexpr ActionName POPUP_ZOOMTO_50_HIST{"POPUP_ZOOMTO_50_HIST"};
inline constexpr ActionName POPUP_ZOOMTO_100_HIST{"POPUP_ZOOMTO_100_HIST"};
inline constexpr ActionName POPUP_ZOOMTO_200_HIST{"POPUP_ZOOMTO_200_HIST"};
inline constexpr ActionName POPUP_ZOOMTO_500_HIST{"POPUP_ZOOMTO_500_HIST"};
inline constexpr ActionName POPUP_ZOOMTO_1000_HIST{"POPUP_ZOOMTO_1000_HIST"};
inline constexpr ActionName POPUP_ZOOMTO_2000_HIST{"POPUP_ZOOMTO_2000_HIST"};
inline constexpr ActionName POPUP_ZOOMTO_5000_HIST{"POPUP_ZOOMTO_5000_HIST"};

// Editing.
inline constexpr ActionName ACT_INVERT_COMMON{"ACT_INVERT_COMMON"};
inline constexpr ActionName ACT_OBJ_COPY{"ACT_OBJ_COPY"};
inline constexpr ActionName ACT_OBJ_DEL{"ACT_OBJ_DEL"};
inline constexpr ActionName ACT_OBJ_PASTE{"ACT_OBJ_PASTE"};
inline constexpr ActionName ACT_OBJ_PASTE_CENTER{"ACT_OBJ_PASTE_CENTER"};
inline constexpr ActionName ACT_QUICK_MENU{"ACT_QUICK_MENU"};
inline constexpr ActionName ACT_REDO{"ACT_REDO"};
inline constexpr ActionName ACT_SEL_ALL{"ACT_SEL_ALL"};
inline constexpr ActionName ACT_UNDO{"ACT_UNDO"};

// The view and its tools.
inline constexpr ActionName ACT_CALCULATOR{"ACT_CALCULATOR"};
inline constexpr ActionName ACT_ENTIRE{"ACT_ENTIRE"};
inline constexpr ActionName ACT_EXPL_CREATE{"ACT_EXPL_CREATE"};
inline constexpr ActionName ACT_OBJ_VERTEX{"ACT_OBJ_VERTEX"};
inline constexpr ActionName ACT_OBJ_VERTEX_ADD{"ACT_OBJ_VERTEX_ADD"};
inline constexpr ActionName ACT_REFRESH{"ACT_REFRESH"};
inline constexpr ActionName ACT_ROTATE{"ACT_ROTATE"};
inline constexpr ActionName ACT_SETT_LAYERS{"ACT_SETT_LAYERS"};
inline constexpr ActionName ACT_SETT_MARGIN_PAN{"ACT_SETT_MARGIN_PAN"};
// A different command from ACT_SNAPSETT just below. The two names hold the same words in the
// opposite order and are easily swapped, and the compiler accepts either one.
inline constexpr ActionName ACT_SETT_SNAP{"ACT_SETT_SNAP"};
inline constexpr ActionName ACT_SNAPSETT{"ACT_SNAPSETT"};
inline constexpr ActionName ACT_TOOL_NULL{"ACT_TOOL_NULL"};
inline constexpr ActionName ACT_TOOL_PAN{"ACT_TOOL_PAN"};
// The underlay's adjustment window executes this on closing, so the command must be registered
// with the editor's actions while that window can be open. ACT_TOOL_SELECTOR is a separate command
// whose text merely begins the same way.
inline constexpr ActionName ACT_TOOL_SELECT{"ACT_TOOL_SELECT"};
inline constexpr ActionName ACT_TOOL_SELECTOR{"ACT_TOOL_SELECTOR"};
inline constexpr ActionName ACT_TOOL_SPACE{"ACT_TOOL_SPACE"};
inline constexpr ActionName ACT_TOOL_ZOOM_FREE{"ACT_TOOL_ZOOM_FREE"};
inline constexpr ActionName ACT_TOOL_ZOOM_IN{"ACT_TOOL_ZOOM_IN"};
inline constexpr ActionName ACT_TOOL_ZOOM_OUT{"ACT_TOOL_ZOOM_OUT"};
// The only name that begins with TOOL_. Together with the POPUP_ names it means that a filter on
// ACT_ does not find every command.
inline constexpr ActionName TOOL_TOOL_ZOOM_STANDART{"TOOL_TOOL_ZOOM_STANDART"};

// Floors.
inline constexpr ActionName ACT_FLOOR_ADD{"ACT_FLOOR_ADD"};
inline constexpr ActionName ACT_FLOOR_DEL{"ACT_FLOOR_DEL"};
inline constexpr ActionName ACT_FLOOR_DUBLICATE{"ACT_FLOOR_DUBLICATE"};
inline constexpr ActionName ACT_FLOOR_EDIT{"ACT_FLOOR_EDIT"};
// Separate from ACT_ROTATE in the view group and from ACT_GEOBUILD_ROTATE among the object
// operations.
inline constexpr ActionName ACT_FLOOR_ROTATE180{"ACT_FLOOR_ROTATE180"};
inline constexpr ActionName ACT_FLOOR_SCALE{"ACT_FLOOR_SCALE"};
inline constexpr ActionName ACT_FLOOR_SPECCOLOR{"ACT_FLOOR_SPECCOLOR"};

// The underlay.
inline constexpr ActionName ACT_ENTIRE_ADD{"ACT_ENTIRE_ADD"};
// From here to the end of the group, each name has a method of output::UnderlayManager called by
// the name with Execute added, such as ACT_FILE_ADDCLOSEExecute. ACT_ENTIRE_ADD above has no such
// method in that class. Renaming a command here leaves the method's name behind.
inline constexpr ActionName ACT_FILE_ADDCLOSE{"ACT_FILE_ADDCLOSE"};
inline constexpr ActionName ACT_FILE_ADDCREATE{"ACT_FILE_ADDCREATE"};
inline constexpr ActionName ACT_FILE_ADDOPEN{"ACT_FILE_ADDOPEN"};
inline constexpr ActionName ACT_FILE_ADDREGISTER{"ACT_FILE_ADDREGISTER"};
// This name and the next are what the two buttons of the adjustment window execute. The click only
// starts a tool; the underlay is moved later, when the tracked geometry reaches MoveUnderlayByLine
// or MoveUnderlayToPoint of the underlay manager.
inline constexpr ActionName ACT_IMAGE_MOVE_FROM_TO{"ACT_IMAGE_MOVE_FROM_TO"};
inline constexpr ActionName ACT_IMAGE_MOVE_TO_TOP{"ACT_IMAGE_MOVE_TO_TOP"};
inline constexpr ActionName ACT_SETT_HIDE_ADDFILE{"ACT_SETT_HIDE_ADDFILE"};
inline constexpr ActionName ACT_SETT_OPAQUE_ADDFILE{"ACT_SETT_OPAQUE_ADDFILE"};

// Walls: the tools, the side, the edits and the kind and material menus.
inline constexpr ActionName ACT_CAPITAL_NOBOLD{"ACT_CAPITAL_NOBOLD"};
inline constexpr ActionName ACT_SETT_HIDE_WALL{"ACT_SETT_HIDE_WALL"};
inline constexpr ActionName ACT_STYLE_WALL{"ACT_STYLE_WALL"};
// Written WALLPOS without an underscore, unlike ACT_WALL_POS_CENTER, ACT_WALL_POS_DOWN and
// ACT_WALL_POS_UP, so a text search for one spelling misses the other.
inline constexpr ActionName ACT_WALLPOS_SELECTOR{"ACT_WALLPOS_SELECTOR"};
inline constexpr ActionName ACT_WALL_BREAK{"ACT_WALL_BREAK"};
inline constexpr ActionName ACT_WALL_CONJION{"ACT_WALL_CONJION"};
inline constexpr ActionName ACT_WALL_COPY_STYLE{"ACT_WALL_COPY_STYLE"};
inline constexpr ActionName ACT_WALL_CREATE_4SIDE{"ACT_WALL_CREATE_4SIDE"};
inline constexpr ActionName ACT_WALL_CREATE_DIFFSIDE{"ACT_WALL_CREATE_DIFFSIDE"};
inline constexpr ActionName ACT_WALL_CREATE_END{"ACT_WALL_CREATE_END"};
inline constexpr ActionName ACT_WALL_CREATE_R_1PT{"ACT_WALL_CREATE_R_1PT"};
inline constexpr ActionName ACT_WALL_CREATE_R_2PT{"ACT_WALL_CREATE_R_2PT"};
inline constexpr ActionName ACT_WALL_CREATE_SIMPLE{"ACT_WALL_CREATE_SIMPLE"};
inline constexpr ActionName ACT_WALL_CREATE_WIDTH{"ACT_WALL_CREATE_WIDTH"};
inline constexpr ActionName ACT_WALL_FROM_USEROBJ{"ACT_WALL_FROM_USEROBJ"};
// The numbering has only 2 and 3; there is no ACT_WALL_GEOM_EDIT and no ACT_WALL_GEOM_EDIT1.
inline constexpr ActionName ACT_WALL_GEOM_EDIT2{"ACT_WALL_GEOM_EDIT2"};
inline constexpr ActionName ACT_WALL_GEOM_EDIT3{"ACT_WALL_GEOM_EDIT3"};
inline constexpr ActionName ACT_WALL_MOVE{"ACT_WALL_MOVE"};
inline constexpr ActionName ACT_WALL_NOWALL{"ACT_WALL_NOWALL"};
inline constexpr ActionName ACT_WALL_POS_CENTER{"ACT_WALL_POS_CENTER"};
inline constexpr ActionName ACT_WALL_POS_DOWN{"ACT_WALL_POS_DOWN"};
inline constexpr ActionName ACT_WALL_POS_UP{"ACT_WALL_POS_UP"};
// This text also begins the next two, so a choice of material has to be compared by the whole
// name. A test for the beginning would take BETON_KIRPICH and BETON_METAL for this one.
inline constexpr ActionName POPUP_WALL_MATERIAL_BETON{"POPUP_WALL_MATERIAL_BETON"};
inline constexpr ActionName POPUP_WALL_MATERIAL_BETON_KIRPICH{"POPUP_WALL_MATERIAL_BETON_KIRPICH"};
inline constexpr ActionName POPUP_WALL_MATERIAL_BETON_METAL{"POPUP_WALL_MATERIAL_BETON_METAL"};
inline constexpr ActionName POPUP_WALL_MATERIAL_DEREVO{"POPUP_WALL_MATERIAL_DEREVO"};
inline constexpr ActionName POPUP_WALL_MATERIAL_KAMEN{"POPUP_WALL_MATERIAL_KAMEN"};
inline constexpr ActionName POPUP_WALL_MATERIAL_KIRPICH{"POPUP_WALL_MATERIAL_KIRPICH"};
inline constexpr ActionName POPUP_WALL_MATERIAL_METAL{"POPUP_WALL_MATERIAL_METAL"};
// An ordinary name with a text of its own, not an empty or null value. It equals only itself, and
// so does POPUP_WALL_TYPE_NO.
inline constexpr ActionName POPUP_WALL_MATERIAL_NO{"POPUP_WALL_MATERIAL_NO"};
inline constexpr ActionName POPUP_WALL_MATERIAL_OBLIC{"POPUP_WALL_MATERIAL_OBLIC"};
inline constexpr ActionName POPUP_WALL_MATERIAL_PEREGORODKA{"POPUP_WALL_MATERIAL_PEREGORODKA"};
inline constexpr ActionName POPUP_WALL_MATERIAL_RAKUSHKA{"POPUP_WALL_MATERIAL_RAKUSHKA"};
inline constexpr ActionName POPUP_WALL_MATERIAL_USER{"POPUP_WALL_MATERIAL_USER"};
inline constexpr ActionName POPUP_WALL_TYPE_CAPITAL{"POPUP_WALL_TYPE_CAPITAL"};
inline constexpr ActionName POPUP_WALL_TYPE_DIVIDE{"POPUP_WALL_TYPE_DIVIDE"};
inline constexpr ActionName POPUP_WALL_TYPE_NO{"POPUP_WALL_TYPE_NO"};
inline constexpr ActionName POPUP_WALL_TYPE_SHORT{"POPUP_WALL_TYPE_SHORT"};
inline constexpr ActionName POPUP_WALL_TYPE_UMOVNA{"POPUP_WALL_TYPE_UMOVNA"};

// Doors, windows, empty openings and stairs by kind.
inline constexpr ActionName ACT_CREATE_DOOR_EMPTY{"ACT_CREATE_DOOR_EMPTY"};
inline constexpr ActionName ACT_CREATE_DOOR_GERMETIC{"ACT_CREATE_DOOR_GERMETIC"};
inline constexpr ActionName ACT_CREATE_DOOR_GLASS{"ACT_CREATE_DOOR_GLASS"};
inline constexpr ActionName ACT_CREATE_DOOR_SIMPLE{"ACT_CREATE_DOOR_SIMPLE"};
inline constexpr ActionName ACT_CREATE_DOOR_UP1{"ACT_CREATE_DOOR_UP1"};
inline constexpr ActionName ACT_CREATE_DOOR_UP2{"ACT_CREATE_DOOR_UP2"};
// Not the same as ACT_CREATE_DOOR_EMPTY, which belongs to the door names. This run counts from 0
// to 3, while the stairs below count from 1.
inline constexpr ActionName ACT_CREATE_EMPTY0{"ACT_CREATE_EMPTY0"};
inline constexpr ActionName ACT_CREATE_EMPTY1{"ACT_CREATE_EMPTY1"};
inline constexpr ActionName ACT_CREATE_EMPTY2{"ACT_CREATE_EMPTY2"};
inline constexpr ActionName ACT_CREATE_EMPTY3{"ACT_CREATE_EMPTY3"};
inline constexpr ActionName ACT_CREATE_STAIRS_SIMPLE1{"ACT_CREATE_STAIRS_SIMPLE1"};
inline constexpr ActionName ACT_CREATE_STAIRS_SIMPLE2{"ACT_CREATE_STAIRS_SIMPLE2"};
inline constexpr ActionName ACT_CREATE_WND0{"ACT_CREATE_WND0"};
inline constexpr ActionName ACT_CREATE_WND1{"ACT_CREATE_WND1"};
inline constexpr ActionName ACT_CREATE_WND2{"ACT_CREATE_WND2"};
// The numbers jump from 2 to 10, so the window names cannot be treated as an unbroken range.
inline constexpr ActionName ACT_CREATE_WND10{"ACT_CREATE_WND10"};

// Rooms, measurements and control measurements.
inline constexpr ActionName ACT_DIST_CLEAR{"ACT_DIST_CLEAR"};
// Not to be confused with ACT_CREATE_DIST in the free drawing group: the same words in another
// order, and another command. ACT_DIST_CREATE_SELECT below is a third one.
inline constexpr ActionName ACT_DIST_CREATE{"ACT_DIST_CREATE"};
inline constexpr ActionName ACT_DIST_CREATE_SELECT{"ACT_DIST_CREATE_SELECT"};
inline constexpr ActionName ACT_LABELMENU{"ACT_LABELMENU"};
inline constexpr ActionName ACT_MATERIAL_COPY{"ACT_MATERIAL_COPY"};
inline constexpr ActionName ACT_MATERIAL_PASTE{"ACT_MATERIAL_PASTE"};
inline constexpr ActionName ACT_ROOM_CONTROL_CLEAR{"ACT_ROOM_CONTROL_CLEAR"};
inline constexpr ActionName ACT_ROOM_CONTROL_LINE{"ACT_ROOM_CONTROL_LINE"};
inline constexpr ActionName ACT_ROOM_EDITABLE{"ACT_ROOM_EDITABLE"};
inline constexpr ActionName ACT_ROOM_INTERNAL_WALL{"ACT_ROOM_INTERNAL_WALL"};
inline constexpr ActionName ACT_ROOM_SQERR{"ACT_ROOM_SQERR"};

// Free drawing, the ruler and the picket files.
inline constexpr ActionName ACT_BUILD_RULER{"ACT_BUILD_RULER"};
inline constexpr ActionName ACT_CREATE_ARC{"ACT_CREATE_ARC"};
inline constexpr ActionName ACT_CREATE_ARROW{"ACT_CREATE_ARROW"};
inline constexpr ActionName ACT_CREATE_CIRCLE_CENTER{"ACT_CREATE_CIRCLE_CENTER"};
inline constexpr ActionName ACT_CREATE_CIRCLE_SIDE{"ACT_CREATE_CIRCLE_SIDE"};
inline constexpr ActionName ACT_CREATE_DIRECTION{"ACT_CREATE_DIRECTION"};
inline constexpr ActionName ACT_CREATE_DIST{"ACT_CREATE_DIST"};
inline constexpr ActionName ACT_CREATE_ELLIPSE{"ACT_CREATE_ELLIPSE"};
inline constexpr ActionName ACT_CREATE_LINE_ROUND{"ACT_CREATE_LINE_ROUND"};
inline constexpr ActionName ACT_CREATE_ORTO{"ACT_CREATE_ORTO"};
inline constexpr ActionName ACT_CREATE_PAR{"ACT_CREATE_PAR"};
inline constexpr ActionName ACT_CREATE_PARALELORGAM{"ACT_CREATE_PARALELORGAM"};
inline constexpr ActionName ACT_CREATE_PLINE{"ACT_CREATE_PLINE"};
inline constexpr ActionName ACT_CREATE_RECT{"ACT_CREATE_RECT"};
inline constexpr ActionName ACT_CREATE_RECT_ROUND{"ACT_CREATE_RECT_ROUND"};
inline constexpr ActionName ACT_CREATE_REGION{"ACT_CREATE_REGION"};
inline constexpr ActionName ACT_CREATE_SYMBOL{"ACT_CREATE_SYMBOL"};
inline constexpr ActionName ACT_CREATE_TEXT{"ACT_CREATE_TEXT"};
// The ACT_GEOBUILD_ names are split between this group and the object operations, so the prefix
// alone does not tell which group a name is in.
inline constexpr ActionName ACT_GEOBUILD_MANUAL{"ACT_GEOBUILD_MANUAL"};
inline constexpr ActionName ACT_GEOBUILD_POINT_FROM_FILE_NXY{"ACT_GEOBUILD_POINT_FROM_FILE_NXY"};
inline constexpr ActionName ACT_GEOBUILD_POINT_RENAME{"ACT_GEOBUILD_POINT_RENAME"};
inline constexpr ActionName ACT_GEOBUILD_POINT_TO_FILE_NXY{"ACT_GEOBUILD_POINT_TO_FILE_NXY"};
inline constexpr ActionName ACT_TRACKING_ANGLE_SHOW{"ACT_TRACKING_ANGLE_SHOW"};
inline constexpr ActionName ACT_TRACKING_INFO_SHOW{"ACT_TRACKING_INFO_SHOW"};

// Reference points.
inline constexpr ActionName ACT_OPPTS_BYOBJ{"ACT_OPPTS_BYOBJ"};
inline constexpr ActionName ACT_OPPTS_CLEAR{"ACT_OPPTS_CLEAR"};
inline constexpr ActionName ACT_OPPTS_EDITABLE{"ACT_OPPTS_EDITABLE"};
inline constexpr ActionName ACT_OPPTS_MIDDLEPOINT{"ACT_OPPTS_MIDDLEPOINT"};
inline constexpr ActionName ACT_OPPTS_NOTCHBYANG{"ACT_OPPTS_NOTCHBYANG"};
inline constexpr ActionName ACT_OPPTS_NOTCHBYLINE{"ACT_OPPTS_NOTCHBYLINE"};
inline constexpr ActionName ACT_OPPTS_PERPENDICULAR{"ACT_OPPTS_PERPENDICULAR"};
inline constexpr ActionName ACT_OPPTS_POLAR{"ACT_OPPTS_POLAR"};
inline constexpr ActionName ACT_OPPTS_PREV{"ACT_OPPTS_PREV"};
inline constexpr ActionName ACT_OPPTS_PT_BY_DIST{"ACT_OPPTS_PT_BY_DIST"};
inline constexpr ActionName ACT_OPPTS_PT_CREATE{"ACT_OPPTS_PT_CREATE"};
inline constexpr ActionName ACT_OPPTS_SHOW{"ACT_OPPTS_SHOW"};
inline constexpr ActionName ACT_OPPTS_SURVEY{"ACT_OPPTS_SURVEY"};

// Object operations.
inline constexpr ActionName ACT_ANALYSE_JOIN{"ACT_ANALYSE_JOIN"};
inline constexpr ActionName ACT_ANALYSE_REMOVE{"ACT_ANALYSE_REMOVE"};
inline constexpr ActionName ACT_ANALYSE_SPLIT_LINE{"ACT_ANALYSE_SPLIT_LINE"};
inline constexpr ActionName ACT_ANALYSE_TARGET{"ACT_ANALYSE_TARGET"};
inline constexpr ActionName ACT_ANALYSE_TOLINE{"ACT_ANALYSE_TOLINE"};
inline constexpr ActionName ACT_ANALYSE_TOREGION{"ACT_ANALYSE_TOREGION"};
inline constexpr ActionName ACT_GEOBUILD_CLONE{"ACT_GEOBUILD_CLONE"};
inline constexpr ActionName ACT_GEOBUILD_COSMO_CLEAR{"ACT_GEOBUILD_COSMO_CLEAR"};
inline constexpr ActionName ACT_GEOBUILD_COSMO_SAVE{"ACT_GEOBUILD_COSMO_SAVE"};
inline constexpr ActionName ACT_GEOBUILD_DEL_DUB{"ACT_GEOBUILD_DEL_DUB"};
// Differs from ACT_CREATE_DIRECTION only in the middle word, and from ACT_GEOBUILD_DIRECT_INVERT
// only after DIRECT. All three are separate names.
inline constexpr ActionName ACT_GEOBUILD_DIRECTION{"ACT_GEOBUILD_DIRECTION"};
inline constexpr ActionName ACT_GEOBUILD_DIRECT_INVERT{"ACT_GEOBUILD_DIRECT_INVERT"};
inline constexpr ActionName ACT_GEOBUILD_DIST_IN{"ACT_GEOBUILD_DIST_IN"};
inline constexpr ActionName ACT_GEOBUILD_DIST_OUT{"ACT_GEOBUILD_DIST_OUT"};
inline constexpr ActionName ACT_GEOBUILD_FIX_XY{"ACT_GEOBUILD_FIX_XY"};
inline constexpr ActionName ACT_GEOBUILD_FLIP{"ACT_GEOBUILD_FLIP"};
inline constexpr ActionName ACT_GEOBUILD_GROUP{"ACT_GEOBUILD_GROUP"};
inline constexpr ActionName ACT_GEOBUILD_LEN{"ACT_GEOBUILD_LEN"};
inline constexpr ActionName ACT_GEOBUILD_MOVE{"ACT_GEOBUILD_MOVE"};
inline constexpr ActionName ACT_GEOBUILD_NUMERIC{"ACT_GEOBUILD_NUMERIC"};
inline constexpr ActionName ACT_GEOBUILD_OBJCONVERT{"ACT_GEOBUILD_OBJCONVERT"};
inline constexpr ActionName ACT_GEOBUILD_OBJS_FOREGROUND{"ACT_GEOBUILD_OBJS_FOREGROUND"};
inline constexpr ActionName ACT_GEOBUILD_ROTATE{"ACT_GEOBUILD_ROTATE"};
inline constexpr ActionName ACT_GEOBUILD_ROTATE_BY3PT{"ACT_GEOBUILD_ROTATE_BY3PT"};
inline constexpr ActionName ACT_GEOBUILD_ROTATE_TOLINE{"ACT_GEOBUILD_ROTATE_TOLINE"};
inline constexpr ActionName ACT_GEOBUILD_SCALE{"ACT_GEOBUILD_SCALE"};
inline constexpr ActionName ACT_GEOBUILD_SQ{"ACT_GEOBUILD_SQ"};
inline constexpr ActionName ACT_GEOBUILD_UNGROUP{"ACT_GEOBUILD_UNGROUP"};
inline constexpr ActionName ACT_GEOBUILD_UNION{"ACT_GEOBUILD_UNION"};
inline constexpr ActionName ACT_GEOBUILD_WH{"ACT_GEOBUILD_WH"};
// Outside the ACT_GEOBUILD_ family, since an underscore follows GEO. The matching name in the
// history group is ACT_GEO_EDITHIST.
inline constexpr ActionName ACT_GEO_EDIT{"ACT_GEO_EDIT"};
// A different name from ACT_STYLE_EDIT_TEXT in the styles group, which has the two words the other
// way round.
inline constexpr ActionName ACT_TEXT_EDIT{"ACT_TEXT_EDIT"};

// Styles, the libraries and the text menu.
inline constexpr ActionName ACT_LIB_LINE{"ACT_LIB_LINE"};
inline constexpr ActionName ACT_LIB_REGION{"ACT_LIB_REGION"};
inline constexpr ActionName ACT_LIB_SYMBOL{"ACT_LIB_SYMBOL"};
inline constexpr ActionName ACT_RULER_SIZE{"ACT_RULER_SIZE"};
inline constexpr ActionName ACT_SETT_LOCK_SYMBOL{"ACT_SETT_LOCK_SYMBOL"};
inline constexpr ActionName ACT_STYLE_COPY{"ACT_STYLE_COPY"};
// A command in its own right and also the beginning of the four names after it. Code that handles
// the whole family by prefix would include this one too.
inline constexpr ActionName ACT_STYLE_EDIT{"ACT_STYLE_EDIT"};
inline constexpr ActionName ACT_STYLE_EDIT_LINE{"ACT_STYLE_EDIT_LINE"};
// This family says POINT where the library names above say SYMBOL, so a name of one family cannot
// be turned into one of the other by swapping the prefix.
inline constexpr ActionName ACT_STYLE_EDIT_POINT{"ACT_STYLE_EDIT_POINT"};
inline constexpr ActionName ACT_STYLE_EDIT_REGION{"ACT_STYLE_EDIT_REGION"};
inline constexpr ActionName ACT_STYLE_EDIT_TEXT{"ACT_STYLE_EDIT_TEXT"};
inline constexpr ActionName ACT_STYLE_PASTE{"ACT_STYLE_PASTE"};
inline constexpr ActionName ACT_STYLE_RESET{"ACT_STYLE_RESET"};
inline constexpr ActionName ACT_STYLE_SELECT{"ACT_STYLE_SELECT"};
inline constexpr ActionName ACT_STYLE_SINGLE{"ACT_STYLE_SINGLE"};
inline constexpr ActionName ACT_TEXT_ALIGN_INVERT{"ACT_TEXT_ALIGN_INVERT"};
inline constexpr ActionName POPUP_TEXT_ALIGNBC{"POPUP_TEXT_ALIGNBC"};
inline constexpr ActionName POPUP_TEXT_ALIGNTC{"POPUP_TEXT_ALIGNTC"};
inline constexpr ActionName POPUP_TEXT_COLOR_BLACK{"POPUP_TEXT_COLOR_BLACK"};
inline constexpr ActionName POPUP_TEXT_COLOR_BLUE{"POPUP_TEXT_COLOR_BLUE"};
inline constexpr ActionName POPUP_TEXT_COLOR_GRAY{"POPUP_TEXT_COLOR_GRAY"};
inline constexpr ActionName POPUP_TEXT_COLOR_RED{"POPUP_TEXT_COLOR_RED"};
inline constexpr ActionName POPUP_TEXT_COLOR_WHITE{"POPUP_TEXT_COLOR_WHITE"};
inline constexpr ActionName POPUP_TEXT_FIX_N{"POPUP_TEXT_FIX_N"};
inline constexpr ActionName POPUP_TEXT_FIX_Y{"POPUP_TEXT_FIX_Y"};
inline constexpr ActionName POPUP_TEXT_FONTARIAL{"POPUP_TEXT_FONTARIAL"};
inline constexpr ActionName POPUP_TEXT_FONTGOST{"POPUP_TEXT_FONTGOST"};
inline constexpr ActionName POPUP_TEXT_FONTTAHOMA{"POPUP_TEXT_FONTTAHOMA"};
inline constexpr ActionName POPUP_TEXT_FONTTIMES{"POPUP_TEXT_FONTTIMES"};
// As text the four angles sort as 0, 180, 270, 90, so a list in rising order has to be written out
// by hand.
inline constexpr ActionName POPUP_TEXT_ROTATE0{"POPUP_TEXT_ROTATE0"};
inline constexpr ActionName POPUP_TEXT_ROTATE90{"POPUP_TEXT_ROTATE90"};
inline constexpr ActionName POPUP_TEXT_ROTATE180{"POPUP_TEXT_ROTATE180"};
inline constexpr ActionName POPUP_TEXT_ROTATE270{"POPUP_TEXT_ROTATE270"};
// The sizes run 5, 6, 8 and then in steps of two up to 16, with no 7. Sorted as text, 10 to 16
// come before 5.
inline constexpr ActionName POPUP_TEXT_SIZE5{"POPUP_TEXT_SIZE5"};
inline constexpr ActionName POPUP_TEXT_SIZE6{"POPUP_TEXT_SIZE6"};
inline constexpr ActionName POPUP_TEXT_SIZE8{"POPUP_TEXT_SIZE8"};
inline constexpr ActionName POPUP_TEXT_SIZE10{"POPUP_TEXT_SIZE10"};
inline constexpr ActionName POPUP_TEXT_SIZE12{"POPUP_TEXT_SIZE12"};
inline constexpr ActionName POPUP_TEXT_SIZE14{"POPUP_TEXT_SIZE14"};
inline constexpr ActionName POPUP_TEXT_SIZE16{"POPUP_TEXT_SIZE16"};

// Printing, export and the grid frame.
inline constexpr ActionName ACT_CELL_CREATE{"ACT_CELL_CREATE"};
inline constexpr ActionName ACT_CELL_DEL{"ACT_CELL_DEL"};
inline constexpr ActionName ACT_CELL_SHOW_DOWN{"ACT_CELL_SHOW_DOWN"};
inline constexpr ActionName ACT_CELL_SHOW_LEFT{"ACT_CELL_SHOW_LEFT"};
inline constexpr ActionName ACT_CELL_SHOW_RIGHT{"ACT_CELL_SHOW_RIGHT"};
inline constexpr ActionName ACT_CELL_SHOW_UP{"ACT_CELL_SHOW_UP"};
inline constexpr ActionName ACT_FILE_EXPORT_DXF{"ACT_FILE_EXPORT_DXF"};
// ACT_FILE_EXPORT_IMAGEHIGH continues this text without an underscore. They are two commands, told
// apart by comparing the whole name.
inline constexpr ActionName ACT_FILE_EXPORT_IMAGE{"ACT_FILE_EXPORT_IMAGE"};
inline constexpr ActionName ACT_FILE_EXPORT_IMAGEHIGH{"ACT_FILE_EXPORT_IMAGEHIGH"};
inline constexpr ActionName ACT_FILE_EXPORT_RASTRE{"ACT_FILE_EXPORT_RASTRE"};
inline constexpr ActionName ACT_FILE_EXPORT_TAB{"ACT_FILE_EXPORT_TAB"};
inline constexpr ActionName ACT_PRINT{"ACT_PRINT"};
inline constexpr ActionName ACT_ROOM_PRINT{"ACT_ROOM_PRINT"};

// Reports and passports.
inline constexpr ActionName ACT_OO_PRIMARY{"ACT_OO_PRIMARY"};
inline constexpr ActionName ACT_REPORT_POETAZH{"ACT_REPORT_POETAZH"};
inline constexpr ActionName ACT_REPORT_SOSTAV{"ACT_REPORT_SOSTAV"};
inline constexpr ActionName ACT_REPORT_TEHPAS{"ACT_REPORT_TEHPAS"};
// The numbers go from 2 to 6 and then to 32 and 33, with the plain ACT_REPORT_TEHPAS standing
// first without one. As text, 32 and 33 sort between 3 and 4. Since names are fixed at compile
// time, code that has a report number at run time must map it to a constant case by case.
inline constexpr ActionName ACT_REPORT_TEHPAS2{"ACT_REPORT_TEHPAS2"};
inline constexpr ActionName ACT_REPORT_TEHPAS3{"ACT_REPORT_TEHPAS3"};
inline constexpr ActionName ACT_REPORT_TEHPAS4{"ACT_REPORT_TEHPAS4"};
inline constexpr ActionName ACT_REPORT_TEHPAS5{"ACT_REPORT_TEHPAS5"};
inline constexpr ActionName ACT_REPORT_TEHPAS6{"ACT_REPORT_TEHPAS6"};
inline constexpr ActionName ACT_REPORT_TEHPAS32{"ACT_REPORT_TEHPAS32"};
inline constexpr ActionName ACT_REPORT_TEHPAS33{"ACT_REPORT_TEHPAS33"};

// Settings, the cache and help.
inline constexpr ActionName ACT_ABOUT{"ACT_ABOUT"};
inline constexpr ActionName ACT_BACK_COLOR{"ACT_BACK_COLOR"};
inline constexpr ActionName ACT_BIGFONT{"ACT_BIGFONT"};
// The family is spelt CASHE in both the identifiers and the texts, so search for it in that form.
inline constexpr ActionName ACT_CASHE_CLEAR_ALL{"ACT_CASHE_CLEAR_ALL"};
inline constexpr ActionName ACT_CASHE_NO_COPIES{"ACT_CASHE_NO_COPIES"};
inline constexpr ActionName ACT_CASHE_NO_DELETE_ONEXIT{"ACT_CASHE_NO_DELETE_ONEXIT"};
inline constexpr ActionName ACT_CASHE_OPEN{"ACT_CASHE_OPEN"};
inline constexpr ActionName ACT_CASHE_SIZE{"ACT_CASHE_SIZE"};
// Listed with the settings, although the other names ending in _ROUND are in the free drawing
// group. The headings decide the grouping here, not the words in the names.
inline constexpr ActionName ACT_CIRCLE_ROUND{"ACT_CIRCLE_ROUND"};
inline constexpr ActionName ACT_HOTKEY{"ACT_HOTKEY"};
inline constexpr ActionName ACT_INSTALL_UA{"ACT_INSTALL_UA"};
inline constexpr ActionName ACT_MANUAL{"ACT_MANUAL"};
inline constexpr ActionName ACT_SETT_TEMPL_PATH{"ACT_SETT_TEMPL_PATH"};
inline constexpr ActionName ACT_SINC_TEXT_FORMULA{"ACT_SINC_TEXT_FORMULA"};
inline constexpr ActionName ACT_UPDATE{"ACT_UPDATE"};

} // namespace action_names

} // namespace project
