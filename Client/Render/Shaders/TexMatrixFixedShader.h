#pragma once
// The fixed-function terrain shader with a texture matrix: row 0 ("sTexTransMat") is bound to
// the matrix, which the terrain layer renderer writes for each layer through the row.
#include "Client/3D_Engine/Shaders/DX9FixedPixelFuncShader.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

class CTexMatrixFixedShader : public qel2::CDX9FixedPixelFuncShader {
public:
    CTexMatrixFixedShader() = default;
    bool OnCreate() override;
    const S_MATRIX44& GetTextureMatrix() const { return m_mTexture; }

protected:
    ~CTexMatrixFixedShader() override = default;

private:
    S_MATRIX44 m_mTexture = {};
};
