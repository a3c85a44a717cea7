/*
 * Keeps the main window's last client rectangle and works out where a window should open in a
 * given work area. The horizontal and vertical axes are placed independently by the same
 * arithmetic.
 */
#include "Client/App/WindowGeometry.h"

S_WINDOW_GEOMETRY g_WindowGeometry = {};

void StoreWindowGeometry(int32_t fullScreen, int32_t width, int32_t height, int32_t left, int32_t top)
{
    g_WindowGeometry.nFullScreen = fullScreen;
    if (left < 0 && top < 0) {
        g_WindowGeometry.nRight = g_WindowGeometry.nLeft + width;
        g_WindowGeometry.nBottom = g_WindowGeometry.nTop + height;
    } else {
        g_WindowGeometry.nLeft = left;
        g_WindowGeometry.nTop = top;
        g_WindowGeometry.nRight = left + width;
        g_WindowGeometry.nBottom = top + height;
    }
}

namespace {

int32_t Centre(int32_t areaStart, int32_t areaEnd, int32_t size)
{
    // An area from 0 to 1920 and a size of 800 give 560. A window larger than the area would get a
    // negative offset, so it starts at the area's start instead.
    const int32_t offset = (areaEnd - areaStart - size) / 2;
    return areaStart + (offset < 0 ? 0 : offset);
}

} // namespace

int32_t PlaceOnAxis(int32_t stored, int32_t areaStart, int32_t areaEnd, int32_t size)
{
    // Merely touching an edge counts as outside, since no pixel would be visible.
    if (stored + size <= areaStart || stored >= areaEnd)
        return Centre(areaStart, areaEnd, size); // wholly outside
    if (stored < areaStart)
        return areaStart;
    if (stored + size > areaEnd) {
        // With an area from 0 to 1920, a stored start of 1500 and a size of 800, the window moves
        // back to 1120.
        const int32_t aligned = areaEnd - size;
        return aligned < areaStart ? areaStart : aligned;
    }
    return stored;
}

void PlaceWindowInWorkArea(const S_WINDOW_GEOMETRY& stored, int32_t workLeft, int32_t workTop,
                           int32_t workRight, int32_t workBottom, int32_t width, int32_t height,
                           int32_t* outLeft, int32_t* outTop)
{
    // Also taken while g_WindowGeometry still has its initial zeros.
    if (stored.nRight <= stored.nLeft || stored.nBottom <= stored.nTop) {
        *outLeft = Centre(workLeft, workRight, width);
        *outTop = Centre(workTop, workBottom, height);
        return;
    }
    *outLeft = PlaceOnAxis(stored.nLeft, workLeft, workRight, width);
    *outTop = PlaceOnAxis(stored.nTop, workTop, workBottom, height);
}
