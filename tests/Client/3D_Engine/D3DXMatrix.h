#pragma once
// Conversions between the engine's matrix and D3DX's, which share one layout, for comparing the
// engine's maths with D3DX.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <d3dx9math.h>

#include <cstring>

namespace test3d {

inline S_MATRIX44 FromD3DX(const D3DXMATRIX& d)
{
    S_MATRIX44 m;
    static_assert(sizeof(m) == sizeof(d), "same layout");
    std::memcpy(&m, &d, sizeof(m));
    return m;
}

inline D3DXMATRIX ToD3DX(const S_MATRIX44& m)
{
    D3DXMATRIX d;
    std::memcpy(static_cast<void*>(&d), &m, sizeof(d));
    return d;
}

} // namespace test3d
