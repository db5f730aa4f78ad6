// Keeping windows where the user can reach them, on any layout of monitors: a window is found
// again after a monitor went away, and a title bar is never off the screen.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kit {

// The monitors' work areas (what panels and docks leave), as the window system reports them.
QList<QRect> WorkAreas();

// Where a window whose frame is `frame` should be so that the user can still take hold of it.
// `handle` is the part it is dragged by, in the same (global) coordinates. Unchanged while at
// least `minimum` of the handle lies inside one of `areas`; otherwise the nearest place in the
// area nearest to the window where the whole window lies inside that area (its top-left corner
// when the window is larger). Unchanged when there are no areas.
QPoint ReachablePlace(const QRect& frame, const QRect& handle, const QList<QRect>& areas,
                      QSize minimum = QSize(10, 8));

// The least move (an offset) that puts `part` whole inside `area`; where `part` is larger than
// `area`, its top-left corner goes to the area's.
QPoint LeastMoveInside(const QRect& part, const QRect& area);

}  // namespace kit
