#pragma once
// The main window's geometry, shared by the frames and the profile: full-screen flag and the
// client rectangle in screen coordinates; and the placement of a window in the work area.
#include <cstdint>

struct S_WINDOW_GEOMETRY {
    int32_t nFullScreen;
    int32_t nLeft;
    int32_t nTop;
    int32_t nRight;
    int32_t nBottom;
};

extern S_WINDOW_GEOMETRY g_WindowGeometry;

// With left and top both negative the stored left and top stay; otherwise all four are stored.
void StoreWindowGeometry(int32_t fullScreen, int32_t width, int32_t height, int32_t left, int32_t top);

// Where a window of the outer size (width, height) opens in the work area, given the stored
// client rectangle: centred when that is empty, else per axis as PlaceOnAxis.
void PlaceWindowInWorkArea(const S_WINDOW_GEOMETRY& stored, int32_t workLeft, int32_t workTop,
                           int32_t workRight, int32_t workBottom, int32_t width, int32_t height,
                           int32_t* outLeft, int32_t* outTop);
// One axis: the stored start when the window fits from there; end-aligned when it would
// overflow (not before the work area's start); the area's start when the stored start lies
// before it while the window still reaches into it; centred when wholly outside.
int32_t PlaceOnAxis(int32_t stored, int32_t areaStart, int32_t areaEnd, int32_t size);
