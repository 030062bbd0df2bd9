#pragma once

// The names of the commands of the forms that have commands of their own: the print preview
// (its undo, redo, view, print and shape commands have the main window's names) and the
// underlay's registration window. Every name declared here is made by one of the two.

#include "project/action_names.h"

namespace project {
inline namespace action_names {

// The print preview's own; its undo, redo, view, print and shape commands are the main window's
// names.
inline constexpr ActionName ACT_ACTUAL{"ACT_ACTUAL"};
inline constexpr ActionName ACT_ADD_DIRECTION{"ACT_ADD_DIRECTION"};
inline constexpr ActionName ACT_ADD_LINE{"ACT_ADD_LINE"};
inline constexpr ActionName ACT_ADD_PICT{"ACT_ADD_PICT"};
inline constexpr ActionName ACT_ADD_PT{"ACT_ADD_PT"};
inline constexpr ActionName ACT_ADD_RULER{"ACT_ADD_RULER"};
inline constexpr ActionName ACT_ADD_TEXT{"ACT_ADD_TEXT"};
inline constexpr ActionName ACT_ALIGN_BOTTOM{"ACT_ALIGN_BOTTOM"};
inline constexpr ActionName ACT_ALIGN_LEFT{"ACT_ALIGN_LEFT"};
inline constexpr ActionName ACT_ALIGN_RIGHT{"ACT_ALIGN_RIGHT"};
inline constexpr ActionName ACT_ALIGN_TOP{"ACT_ALIGN_TOP"};
inline constexpr ActionName ACT_CENTER_HOR{"ACT_CENTER_HOR"};
inline constexpr ActionName ACT_CENTER_VERT{"ACT_CENTER_VERT"};
inline constexpr ActionName ACT_COPY{"ACT_COPY"};
inline constexpr ActionName ACT_CREATE_MAP{"ACT_CREATE_MAP"};
inline constexpr ActionName ACT_CREATE_POLY{"ACT_CREATE_POLY"};
inline constexpr ActionName ACT_DELETE{"ACT_DELETE"};
inline constexpr ActionName ACT_INFO{"ACT_INFO"};
inline constexpr ActionName ACT_MAP_PAN{"ACT_MAP_PAN"};
inline constexpr ActionName ACT_MAP_ZOOMFREE{"ACT_MAP_ZOOMFREE"};
inline constexpr ActionName ACT_MAP_ZOOMIN{"ACT_MAP_ZOOMIN"};
inline constexpr ActionName ACT_MAP_ZOOMOUT{"ACT_MAP_ZOOMOUT"};
inline constexpr ActionName ACT_MAP_ZOOMSTANDART{"ACT_MAP_ZOOMSTANDART"};
inline constexpr ActionName ACT_OBJ_GROUP{"ACT_OBJ_GROUP"};
inline constexpr ActionName ACT_OBJ_SIZE{"ACT_OBJ_SIZE"};
inline constexpr ActionName ACT_OBJ_STYLE{"ACT_OBJ_STYLE"};
inline constexpr ActionName ACT_OBJ_UNGROUP{"ACT_OBJ_UNGROUP"};
inline constexpr ActionName ACT_PAN{"ACT_PAN"};
inline constexpr ActionName ACT_PASE_SETT{"ACT_PASE_SETT"};
inline constexpr ActionName ACT_PASTE{"ACT_PASTE"};
inline constexpr ActionName ACT_SAME_HEIGHT{"ACT_SAME_HEIGHT"};
inline constexpr ActionName ACT_SAME_WIDTH{"ACT_SAME_WIDTH"};
inline constexpr ActionName ACT_SELECT{"ACT_SELECT"};
inline constexpr ActionName ACT_SELECT_ALL{"ACT_SELECT_ALL"};
inline constexpr ActionName ACT_TEMPL_ARC{"ACT_TEMPL_ARC"};
inline constexpr ActionName ACT_TEMPL_COPYAS{"ACT_TEMPL_COPYAS"};
inline constexpr ActionName ACT_TEMPL_DEL{"ACT_TEMPL_DEL"};
inline constexpr ActionName ACT_TEMPL_EXPORT{"ACT_TEMPL_EXPORT"};
inline constexpr ActionName ACT_TEMPL_NEW{"ACT_TEMPL_NEW"};
inline constexpr ActionName ACT_TEMPL_PARAMS{"ACT_TEMPL_PARAMS"};
inline constexpr ActionName ACT_TEMPL_SAVE{"ACT_TEMPL_SAVE"};
inline constexpr ActionName ACT_TEMPL_SETT{"ACT_TEMPL_SETT"};
inline constexpr ActionName ACT_TEMPL_SETT_GRIDSNAP{"ACT_TEMPL_SETT_GRIDSNAP"};
inline constexpr ActionName ACT_TEMPL_SETT_PRINTBREAK{"ACT_TEMPL_SETT_PRINTBREAK"};
inline constexpr ActionName ACT_ZOOMIN{"ACT_ZOOMIN"};
inline constexpr ActionName ACT_ZOOMINPLUS{"ACT_ZOOMINPLUS"};
inline constexpr ActionName ACT_ZOOMOUT{"ACT_ZOOMOUT"};
inline constexpr ActionName ACT_ZOOMOUTMINUS{"ACT_ZOOMOUTMINUS"};

// The tools of the underlay's registration window.
inline constexpr ActionName TOOL_TOOL_SELECT{"TOOL_TOOL_SELECT"};
inline constexpr ActionName TOOL_TOOL_PAN{"TOOL_TOOL_PAN"};
inline constexpr ActionName TOOL_TOOL_ZOOM_IN{"TOOL_TOOL_ZOOM_IN"};
inline constexpr ActionName TOOL_TOOL_ZOOM_OUT{"TOOL_TOOL_ZOOM_OUT"};
inline constexpr ActionName TOOL_TOOL_ZOOM_FREE{"TOOL_TOOL_ZOOM_FREE"};
inline constexpr ActionName TOOL_ENTIRE{"TOOL_ENTIRE"};
inline constexpr ActionName TOOL_REFRESH{"TOOL_REFRESH"};
inline constexpr ActionName TOOL_VERTEX_EDIT{"TOOL_VERTEX_EDIT"};

} // namespace action_names
} // namespace project
