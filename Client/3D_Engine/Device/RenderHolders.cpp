/*
 * Two owners of counted engine objects: each holds one reference and releases it in its
 * destructor. Setting a constant or binding a texture reports false when a needed object is
 * absent.
 */
#include "Client/3D_Engine/Device/RenderHolders.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Texture.h"

CPixelShaderProgram::CPixelShaderProgram(qel2::CDX9GraphicsDevice* device, qel2::CDX9HLPixelShader* shader,
                                         const char* constant)
    : m_pDevice(device), m_pShader(shader)
{
    if (m_pShader) {
        m_pShader->AddRef();
        // Without a name the handle stays null, and SetVector then returns false.
        if (constant)
            m_hConstant = m_pShader->GetConstantByName(constant);
    }
}

CPixelShaderProgram::~CPixelShaderProgram() { qel2::ReleaseRef(m_pShader); }

bool CPixelShaderProgram::SetVector(const float v[4])
{
    if (!m_pDevice || !m_pShader || !m_hConstant || !v)
        return false;
    return SUCCEEDED(m_pDevice->SetPixelShaderVector(m_hConstant, v));
}

CTextureRef::~CTextureRef() { qel2::ReleaseRef(m_pTexture); }

void CTextureRef::Set(qel2::CDX9Texture* texture)
{
    // Taking the new reference first keeps the texture alive when it is the one already held.
    if (texture)
        texture->AddRef();
    qel2::ReleaseRef(m_pTexture);
    m_pTexture = texture;
}

bool CTextureRef::BindToStage(qel2::CDX9GraphicsDevice* device, uint32_t stage) const
{
    if (!device || !m_pTexture)
        return false;
    device->SetTexContext(stage, &m_pTexture->GetEntry());
    return true;
}
