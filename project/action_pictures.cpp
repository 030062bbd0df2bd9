/*
 * Turns a command into its icon through one static table whose rows carry either a theme name or
 * the name of a compiled-in file. Every lookup goes by the command's name as a string, taken from
 * an ActionName or from a QAction's object name, and meets in one hash index over the table. The
 * row found is then resolved by PictureIcon, either from the resources or from the current icon
 * theme. UseProgramIconTheme should therefore run before icons are asked for, or theme names
 * resolve against whatever theme is current. Failure travels as a null row and then a null icon,
 * which GiveActionPicture turns into false.
 */
#include "project/action_pictures.h"

#include "project/form_action_names.h"

#include <QAction>
#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QStringList>

namespace project {
namespace {

// T: a name of the icon theme; S: one of the program's own pictures.
constexpr ActionPicture T(ActionName action, const char* themeName)
{
    // The null in the last place matters: PictureIcon decides by the file member, so a theme row
    // that also had a file would never reach the theme.
    return {action, themeName, nullptr};
}
// A row made here never asks the theme, so these pictures come from the resources whatever icon
// theme is installed.
constexpr ActionPicture S(ActionName action, const char* file)
{
    return {action, nullptr, file};
}

// Action names are the same in every form for the same command (the print preview's ACT_UNDO
// is an undo too), so one table serves them all.
const std::vector<ActionPicture> kPictures = {
    // Files, history, export.
    T(ACT_FILE_NEW, "document-new"),
    T(ACT_FILE_OPEN, "document-open"),
    T(ACT_FILE_SAVE, "document-save"),
    T(ACT_FILE_SAVEAS, "document-save-as"),
    S(ACT_HOUSE, "house-data"),
    T(ACT_EXIT, "application-exit"),
    // The underlay.
    S(ACT_FILE_ADDCREATE, "underlay-new"),
    S(ACT_FILE_ADDOPEN, "underlay-open"),
    S(ACT_FILE_ADDCLOSE, "underlay-close"),
    S(ACT_FILE_ADDREGISTER, "underlay-register"),
    S(ACT_SETT_OPAQUE_ADDFILE, "underlay-translucent"),
    S(ACT_ENTIRE_ADD, "underlay-entire"),

    // Editing.
    T(ACT_UNDO, "edit-undo"),
    T(ACT_REDO, "edit-redo"),
    T(ACT_OBJ_COPY, "edit-copy"),
    T(ACT_OBJ_PASTE, "edit-paste"),
    S(ACT_OBJ_PASTE_CENTER, "paste-centre"),
    T(ACT_OBJ_DEL, "edit-delete"),
    S(ACT_SEL_ALL, "select-all"),

    // The view.
    T(ACT_EXPL_CREATE, "view-list-tree"),
    T(ACT_TOOL_SELECT, "edit-select"),
    T(ACT_TOOL_PAN, "transform-browse"),
    S(ACT_TOOL_ZOOM_IN, "zoom-in"),
    S(ACT_TOOL_ZOOM_OUT, "zoom-out"),
    S(ACT_TOOL_ZOOM_FREE, "zoom-free"),
    T(ACT_ENTIRE, "zoom-fit-best"),
    S(TOOL_TOOL_ZOOM_STANDART, "map-scale"),
    T(ACT_REFRESH, "view-refresh"),
    S(ACT_ROTATE, "map-rotate"),
    T(ACT_OBJ_VERTEX, "edit-node"),
    T(ACT_OBJ_VERTEX_ADD, "node-add"),
    T(ACT_CALCULATOR, "accessories-calculator"),

    // Floors.
    S(ACT_FLOOR_ADD, "floor-add"),
    S(ACT_FLOOR_EDIT, "floor-edit"),
    S(ACT_FLOOR_DEL, "floor-delete"),
    S(ACT_FLOOR_DUBLICATE, "floor-duplicate"),
    S(ACT_FLOOR_SCALE, "floor-scale"),

    // Walls, their sides and their editing.
    S(ACT_WALL_CREATE_SIMPLE, "wall"),
    S(ACT_WALL_CREATE_4SIDE, "wall-4side"),
    S(ACT_WALL_CREATE_DIFFSIDE, "wall-diffside"),
    S(ACT_WALL_CREATE_R_1PT, "wall-round-radius"),
    S(ACT_WALL_CREATE_R_2PT, "wall-round-diameter"),
    S(ACT_WALL_CREATE_END, "wall-end"),
    S(ACT_WALL_POS_UP, "wall-pos-up"),
    S(ACT_WALL_POS_DOWN, "wall-pos-down"),
    S(ACT_WALL_POS_CENTER, "wall-pos-center"),
    S(ACT_WALL_CONJION, "wall-corner"),
    S(ACT_WALL_GEOM_EDIT3, "wall-resize"),
    S(ACT_WALL_MOVE, "wall-move"),
    S(ACT_WALL_BREAK, "wall-cut"),
    S(ACT_WALL_NOWALL, "wall-to-rect"),
    S(ACT_WALL_FROM_USEROBJ, "rect-to-wall"),
    S(ACT_WALL_COPY_STYLE, "wall-pick"),
    S(ACT_STYLE_WALL, "wall-style"),
    // Stairs.
    S(ACT_CREATE_STAIRS_SIMPLE1, "stairs-by-step"),
    S(ACT_CREATE_STAIRS_SIMPLE2, "stairs-by-count"),
    // Doors, windows, empty openings.
    S(ACT_CREATE_DOOR_SIMPLE, "door"),
    S(ACT_CREATE_DOOR_GLASS, "door-glass"),
    S(ACT_CREATE_DOOR_EMPTY, "door-opening"),
    S(ACT_CREATE_WND1, "window"),
    S(ACT_CREATE_WND2, "window-double"),
    S(ACT_CREATE_WND0, "window-opening"),
    S(ACT_CREATE_WND10, "window-thin"),
    S(ACT_CREATE_EMPTY0, "opening-invisible"),
    S(ACT_CREATE_EMPTY1, "opening-arch"),
    S(ACT_CREATE_EMPTY2, "opening-filled"),

    // Rooms, measurements, the grid frame.
    S(ACT_ROOM_INTERNAL_WALL, "room-internal-area"),
    S(ACT_ROOM_SQERR, "room-area-error"),
    S(ACT_MATERIAL_COPY, "room-materials-copy"),
    S(ACT_MATERIAL_PASTE, "room-materials-paste"),
    S(ACT_DIST_CREATE, "room-dims"),
    S(ACT_DIST_CREATE_SELECT, "room-dims-selected"),
    S(ACT_DIST_CLEAR, "room-dims-clear"),
    S(ACT_ROOM_CONTROL_LINE, "control-measure"),
    S(ACT_ROOM_CONTROL_CLEAR, "control-measure-clear"),
    S(ACT_CELL_CREATE, "grid-frame-new"),
    S(ACT_CELL_DEL, "grid-frame-delete"),

    // Free drawing.
    S(ACT_CREATE_SYMBOL, "draw-symbol"),
    S(ACT_CREATE_PLINE, "draw-polyline"),
    S(ACT_CREATE_ARC, "draw-arc"),
    S(ACT_CREATE_LINE_ROUND, "draw-curve"),
    S(ACT_CREATE_PAR, "draw-parallel"),
    S(ACT_CREATE_RECT, "draw-rect"),
    S(ACT_CREATE_RECT_ROUND, "draw-rect-round"),
    S(ACT_CREATE_PARALELORGAM, "draw-parallelogram"),
    S(ACT_CREATE_REGION, "draw-polygon"),
    S(ACT_CREATE_CIRCLE_CENTER, "draw-circle-center"),
    S(ACT_CREATE_CIRCLE_SIDE, "draw-circle-side"),
    S(ACT_CREATE_ELLIPSE, "draw-ellipse"),
    S(ACT_CREATE_TEXT, "draw-text"),
    S(ACT_CREATE_ORTO, "draw-ortho"),
    S(ACT_CREATE_DIRECTION, "draw-direction"),
    S(ACT_CREATE_ARROW, "draw-leader"),
    S(ACT_CREATE_DIST, "draw-distance"),
    S(ACT_BUILD_RULER, "ruler"),

    // Object operations.
    S(ACT_GEOBUILD_WH, "geo-size"),
    S(ACT_GEOBUILD_MOVE, "geo-move"),
    S(ACT_GEOBUILD_CLONE, "geo-clone"),
    S(ACT_GEOBUILD_ROTATE_TOLINE, "geo-rotate-horizontal"),
    S(ACT_GEOBUILD_ROTATE_BY3PT, "geo-rotate-3pt"),
    S(ACT_GEOBUILD_ROTATE, "geo-rotate-angle"),
    S(ACT_ANALYSE_SPLIT_LINE, "geo-split-line"),
    S(ACT_GEO_EDIT, "geo-info"),
    S(ACT_GEOBUILD_MANUAL, "geo-by-coordinates"),
    S(ACT_GEOBUILD_DIST_IN, "geo-dims-inside"),
    S(ACT_GEOBUILD_DIST_OUT, "geo-dims-outside"),
    S(ACT_GEOBUILD_NUMERIC, "geo-node-numbers"),
    S(ACT_GEOBUILD_LEN, "geo-side-lengths"),
    S(ACT_GEOBUILD_SQ, "geo-area"),
    S(ACT_GEOBUILD_COSMO_CLEAR, "geo-temp-clear"),
    S(ACT_GEOBUILD_COSMO_SAVE, "geo-temp-save"),
    S(ACT_ANALYSE_TOLINE, "geo-to-line"),
    S(ACT_ANALYSE_TOREGION, "geo-to-region"),
    S(ACT_ANALYSE_TARGET, "geo-target"),
    S(ACT_ANALYSE_JOIN, "geo-join"),
    S(ACT_ANALYSE_REMOVE, "geo-remove-part"),
    S(ACT_GEOBUILD_UNION, "geo-union"),
    S(ACT_GEOBUILD_FIX_XY, "geo-fix-xy"),
    S(ACT_GEOBUILD_DIRECTION, "geo-reverse"),
    S(ACT_GEOBUILD_OBJCONVERT, "geo-to-typical"),
    S(ACT_GEOBUILD_DEL_DUB, "geo-delete-duplicates"),
    S(ACT_GEOBUILD_GROUP, "group"),
    S(ACT_GEOBUILD_UNGROUP, "ungroup"),
    T(ACT_GEOBUILD_FLIP, "object-flip-horizontal"),
    S(ACT_GEOBUILD_SCALE, "geo-scale"),
    S(ACT_GEOBUILD_OBJS_FOREGROUND, "order-front"),
    S(ACT_TEXT_EDIT, "text-edit"),

    // Reference points and snapping.
    S(ACT_OPPTS_PT_CREATE, "ref-point"),
    S(ACT_OPPTS_PT_BY_DIST, "ref-point-distance"),
    S(ACT_OPPTS_MIDDLEPOINT, "ref-midpoint"),
    S(ACT_OPPTS_NOTCHBYANG, "ref-notch-angle"),
    S(ACT_OPPTS_NOTCHBYLINE, "ref-notch-line"),
    S(ACT_OPPTS_PERPENDICULAR, "ref-perpendicular"),
    S(ACT_OPPTS_SURVEY, "ref-survey"),
    S(ACT_OPPTS_POLAR, "ref-polar"),
    S(ACT_OPPTS_BYOBJ, "ref-by-object"),
    S(ACT_OPPTS_PREV, "ref-previous"),
    S(ACT_OPPTS_CLEAR, "ref-clear"),
    S(ACT_OPPTS_SHOW, "ref-show"),
    S(ACT_SNAPSETT, "snap-settings"),

    // Styles.
    T(ACT_STYLE_EDIT, "draw-brush"),
    T(ACT_STYLE_COPY, "color-picker"),
    T(ACT_STYLE_PASTE, "format-fill-color"),
    T(ACT_STYLE_SINGLE, "format-text-color"),

    // Reports and passports.
    T(ACT_PRINT, "document-print"),
    S(ACT_REPORT_POETAZH, "report-explication"),
    S(ACT_REPORT_SOSTAV, "report-composition"),
    S(ACT_REPORT_TEHPAS, "passport-house"),
    S(ACT_REPORT_TEHPAS2, "passport-flat"),
    S(ACT_REPORT_TEHPAS3, "passport-nonres-building"),
    S(ACT_REPORT_TEHPAS32, "passport-nonres-cost"),
    S(ACT_REPORT_TEHPAS33, "passport-building"),
    S(ACT_REPORT_TEHPAS4, "passport-linear"),
    S(ACT_REPORT_TEHPAS5, "passport-power-line"),
    S(ACT_REPORT_TEHPAS6, "passport-premise"),

    // Settings and help.
    T(ACT_SETT_TEMPL_PATH, "folder-open"),
    T(ACT_CASHE_OPEN, "folder-open"),
    T(ACT_CASHE_CLEAR_ALL, "edit-clear-history"),
    T(ACT_MANUAL, "help-contents"),
    T(ACT_HOTKEY, "configure-shortcuts"),
    T(ACT_ABOUT, "help-about"),

    // The print preview: the page, its templates and the elements on it.
    S(ACT_PASE_SETT, "page-setup"),
    T(ACT_TEMPL_SETT, "document-properties"),
    T(ACT_TEMPL_EXPORT, "document-export"),
    S(ACT_ADD_RULER, "page-guide"),
    T(ACT_SELECT, "edit-select"),
    S(ACT_ZOOMIN, "zoom-in"),
    S(ACT_ZOOMOUT, "zoom-out"),
    T(ACT_PAN, "transform-browse"),
    S(ACT_ACTUAL, "zoom-actual"),
    T(ACT_COPY, "edit-copy"),
    T(ACT_PASTE, "edit-paste"),
    T(ACT_DELETE, "edit-delete"),
    S(ACT_OBJ_GROUP, "group"),
    S(ACT_OBJ_UNGROUP, "ungroup"),
    T(ACT_INFO, "documentinfo"),
    S(ACT_OBJ_SIZE, "geo-size"),
    T(ACT_OBJ_STYLE, "draw-brush"),
    S(ACT_MAP_ZOOMIN, "layout-map-zoom-in"),
    S(ACT_MAP_ZOOMOUT, "layout-map-zoom-out"),
    S(ACT_MAP_ZOOMFREE, "layout-map-zoom-free"),
    S(ACT_MAP_PAN, "layout-map-pan"),
    S(ACT_MAP_ZOOMSTANDART, "layout-map-scale"),
    T(ACT_TEMPL_NEW, "document-new"),
    T(ACT_TEMPL_SAVE, "document-save"),
    T(ACT_TEMPL_COPYAS, "document-save-as"),
    T(ACT_TEMPL_DEL, "edit-delete-shred"),
    T(ACT_TEMPL_ARC, "archive-insert"),
    T(ACT_TEMPL_PARAMS, "configure"),
    S(ACT_ADD_LINE, "draw-line"),
    S(ACT_CREATE_POLY, "draw-polyline"),
    S(ACT_ADD_TEXT, "draw-text"),
    S(ACT_CREATE_MAP, "layout-map"),
    S(ACT_ADD_DIRECTION, "north-arrow"),
    S(ACT_ADD_PT, "draw-symbol"),
    T(ACT_ADD_PICT, "insert-image"),

    // The tools of the underlay's registration window.
    T(TOOL_TOOL_SELECT, "edit-select"),
    T(TOOL_TOOL_PAN, "transform-browse"),
    S(TOOL_TOOL_ZOOM_IN, "zoom-in"),
    S(TOOL_TOOL_ZOOM_OUT, "zoom-out"),
    S(TOOL_TOOL_ZOOM_FREE, "zoom-free"),
    T(TOOL_ENTIRE, "zoom-fit-best"),
    T(TOOL_REFRESH, "view-refresh"),
    T(TOOL_VERTEX_EDIT, "edit-node"),
};

} // namespace

// Completes the search path first and names the theme last. Folders are only ever added, so
// calling it again finds them present and changes nothing but the theme name, which is set to the
// same value.
void UseProgramIconTheme()
{
    // Starting from Qt's own list keeps its entries and their order; the system folders go behind
    // them and are searched later.
    QStringList paths = QIcon::themeSearchPaths();
    // LocateDirectory is needed because locateAll looks for plain files by default and would
    // return no folder at all. On a Linux desktop a typical hit is /usr/share/icons.
    const QStringList system =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString& dir : system) {
        // Both spellings are compared because the existing entries are not normalised. If the list
        // holds "/usr/share/icons/" and the folder found is "/usr/share/icons", the second test
        // matches and the folder is not listed twice. Since paths grows inside the loop, a folder
        // found twice is also added once.
        const QString clean = QDir::cleanPath(dir);
        if (!paths.contains(clean) && !paths.contains(clean + QLatin1Char('/'))) {
            paths << clean;
            added = true;
        }
    }
    // A platform that already lists every folder keeps its list untouched.
    if (added)
        QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(kIconThemeName));
}

// Gives out the table itself, not a copy, so the reference and pointers to its rows stay good
// while the program runs. The vector is filled during static initialisation, so initialisers of
// statics in other sources must not read it: the order between them is not fixed.
const std::vector<ActionPicture>& ActionPictures()
{
    return kPictures;
}

namespace {

// The one lookup behind both FindActionPicture overloads. The match is exact and case-sensitive,
// and a name without a row gives null. The pointer returned leads into kPictures, so the caller
// must not delete it.
const ActionPicture* FindByName(const QString& name)
{
    // Built on the first lookup and kept, so that filling a tool bar does not scan the whole table
    // for every button. The index stores addresses of rows, which holds only because kPictures is
    // const and never reallocates; a table that could grow would leave these pointers dangling.
    static const QHash<QString, const ActionPicture*> index = [] {
        QHash<QString, const ActionPicture*> byName;
        // The loop variable must stay a reference, as the address of a copy would be dead after
        // each turn. insert replaces an earlier value, so if two rows shared an action name the
        // later one would win without any notice.
        for (const ActionPicture& p : kPictures)
            byName.insert(p.action.ToString(), &p);
        return byName;
    }();
    return index.value(name, nullptr);
}

// Turns a row into an icon. A null row is accepted and gives a null icon, so the callers can pass
// on the result of a lookup untested.
QIcon PictureIcon(const ActionPicture* picture)
{
    if (!picture)
        return {};
    // The file decides the route and is tested before themeName is read, because themeName is null
    // in such a row.
    if (picture->file)
        return QIcon(ActionPictureFile(picture->file));
    const QString name = QString::fromLatin1(picture->themeName);
    // The answer depends on the theme set at the moment of the call. A name that the theme lacks
    // gives a null icon, and that is the sign ActionRegistry::Add tests before it takes the
    // controller's own icon instead.
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

} // namespace

// Uses the same string form of the name that the index was built with, so the two always agree on
// the key.
const ActionPicture* FindActionPicture(ActionName action)
{
    return FindByName(action.ToString());
}

// ActionRegistry::Add gives each action its command name as object name, which is why this
// overload finds the same row as the one above. An action whose object name is changed later loses
// its picture here, although its icon already set stays.
const ActionPicture* FindActionPicture(const QAction& action)
{
    return FindByName(action.objectName());
}

// Only builds the path and does not check that the resource exists: "wall-end" becomes
// ":/actions/wall-end.svg". The file argument is the bare name, without folder or suffix, as it
// stands in the table.
QString ActionPictureFile(const char* file)
{
    return QStringLiteral(":/actions/%1.svg").arg(QLatin1String(file));
}

// Traced for two rows: ACT_FILE_NEW finds "document-new" and asks the theme for it, while
// ACT_WALL_CREATE_END finds "wall-end" and loads the resource. The caller has to test the result
// with isNull.
QIcon ActionPictureIcon(ActionName action)
{
    return PictureIcon(FindActionPicture(action));
}

// Reads the action's object name only; the icon the action already carries is neither looked at
// nor changed.
QIcon ActionPictureIcon(const QAction& action)
{
    return PictureIcon(FindActionPicture(action));
}

// A null action is accepted and counts as not given. The result tells the caller whether it still
// has to find a picture of its own.
bool GiveActionPicture(QAction* action)
{
    if (!action)
        return false;
    // The icon is resolved completely before the action is touched, so a failure cannot wipe an
    // icon set earlier.
    const QIcon icon = ActionPictureIcon(*action);
    if (icon.isNull())
        return false;
    action->setIcon(icon);
    // Set on the action itself, this outweighs the application-wide setting that hides icons in
    // menus, so the picture also shows there on desktops that leave menu icons out.
    action->setIconVisibleInMenu(true);
    return true;
}

} // namespace project
