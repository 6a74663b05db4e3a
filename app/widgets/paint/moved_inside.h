#pragma once

// A box moved the least it takes to lie inside an area: a seat's reaction
// bubble by the window's edge, a window by the screen's edge.

#include <QRect>

namespace zolv {

// Where a box longer than the area along an axis goes along that axis.
enum class Overhang {
  fromStart,  // its start on the area's start (a window's title bar stays on the screen)
  centred,    // centred on the area (a bubble hangs out evenly on both sides)
};

// `box`, its size kept, moved the least it takes to lie inside `area`;
// along an axis where it is the longer, placed as `overhang` says.
QRect movedInside(const QRect& box, const QRect& area, Overhang overhang);

}  // namespace zolv
