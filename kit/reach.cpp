// Reachable window places.
#include "kit/reach.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace kit {
namespace {

// The squared distance between two rectangles; 0 when they meet.
qint64 Distance(const QRect& a, const QRect& b) {
    // Each axis gap is worked out in qint64 so that subtracting far-apart int coordinates cannot
    // overflow. At most one of the two differences is positive, and 0 covers overlap. Example: a
    // spans x 0..99 and b starts at x 150, so dx = 150 − 99 = 51.
    const qint64 dx =
        std::max<qint64>({0, qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy =
        std::max<qint64>({0, qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

// The start on one axis that puts [start, start + length) inside [low, low + room), as near to
// `start` as it can be.
int Within(int start, int length, int low, int room) {
    // This branch also keeps std::clamp from getting an upper bound below its lower one. Example:
    // length 300 in room 200 gives low.
    if (length >= room) return low;
    // Example: start 950, length 100, low 0, room 1024 gives 924, the last start that still fits.
    return std::clamp(start, low, low + room - length);
}

}  // namespace

QList<QRect> WorkAreas() {
    QList<QRect> areas;
    // Screens with an empty work area are left out, so the list can be empty.
    for (const QScreen* screen : QGuiApplication::screens())
        if (const QRect area = screen->availableGeometry(); !area.isEmpty()) areas << area;
    return areas;
}

QPoint ReachablePlace(const QRect& frame, const QRect& handle, const QList<QRect>& areas,
                      QSize minimum) {
    if (areas.isEmpty()) return frame.topLeft();
    // The minimum must be met inside a single area; parts of the handle on two monitors are not
    // added together.
    for (const QRect& area : areas) {
        const QRect held = area.intersected(handle);
        if (held.width() >= minimum.width() && held.height() >= minimum.height())
            return frame.topLeft();
    }
    // Ties keep the earlier area, because the comparison is strict.
    const QRect* nearest = &areas.first();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& area : areas) {
        if (const qint64 d = Distance(frame, area); d < best) {
            best = d;
            nearest = &area;
        }
    }
    // Each axis is fitted on its own, so a window off one edge only moves along that axis.
    return {Within(frame.left(), frame.width(), nearest->left(), nearest->width()),
            Within(frame.top(), frame.height(), nearest->top(), nearest->height())};
}

QPoint LeastMoveInside(const QRect& part, const QRect& area) {
    // This is the fitted corner minus the current one: (0, 0) when `part` already lies inside.
    return QPoint(Within(part.left(), part.width(), area.left(), area.width()),
                  Within(part.top(), part.height(), area.top(), area.height())) -
           part.topLeft();
}

}  // namespace kit
