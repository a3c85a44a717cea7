/*
 * Once the base creation has succeeded, hands the accessory block, if present, the address of the
 * member matrix.
 */
#include "Client/Render/Shaders/TexMatrixFixedShader.h"

#include "Client/3D_Engine/Shaders/ParamBlock.h"

bool CTexMatrixFixedShader::OnCreate()
{
    if (!qel2::CDX9FixedPixelFuncShader::OnCreate())
        return false;
    if (m_pAccessoryBlock)
        m_pAccessoryBlock->SetArrayRef(0, &m_mTexture, sizeof(m_mTexture));
    return true;
}
