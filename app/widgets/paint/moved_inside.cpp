#include "widgets/paint/moved_inside.h"

#include <algorithm>

namespace zolv {

QRect movedInside(const QRect& box, const QRect& area, Overhang overhang) {
  const auto along = [overhang](int at, int length, int start, int room) {
    if (length <= room) return std::clamp(at, start, start + room - length);
    // Centred as QRect::center() reckons a centre (of the last pixel inside).
    return overhang == Overhang::fromStart ? start : start + (room - 1) / 2 - (length - 1) / 2;
  };
  return QRect(QPoint(along(box.x(), box.width(), area.x(), area.width()),
                      along(box.y(), box.height(), area.y(), area.height())),
               box.size());
}

}  // namespace zolv
