#pragma once
// The sides of a box that each of its eight resize handles drags. The map and the print
// layout number their handles differently, so each passes its own table.

#include <array>

namespace engine {

struct HandleSides {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// Handles 1 to 8 in a control's own numbering; any other handle moves nothing.
using HandleTable = std::array<HandleSides, 8>;

// Moves the sides that handle drags by (dx, dy); the caller normalises the box.
template <class Box>
Box DragHandleSides(Box box, const HandleTable& table, int handle, double dx, double dy)
{
    if (handle < 1 || handle > 8)
        return box;
    const HandleSides& s = table[static_cast<std::size_t>(handle - 1)];
    if (s.left)
        box.Left += dx;
    if (s.top)
        box.Top += dy;
    if (s.right)
        box.Right += dx;
    if (s.bottom)
        box.Bottom += dy;
    return box;
}

} // namespace engine
