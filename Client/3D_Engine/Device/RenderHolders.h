#pragma once
// Two small holders that world rendering keeps: a pixel program with one constant handle, and a
// texture reference that binds to a sampler stage.
#include <d3dx9shader.h>

#include <cstdint>

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9Texture;
} // namespace qel2

class CPixelShaderProgram {
public:
    // Holds a reference on the shader (when given) and looks the constant up by name.
    CPixelShaderProgram(qel2::CDX9GraphicsDevice* device, qel2::CDX9HLPixelShader* shader, const char* constant);
    ~CPixelShaderProgram();
    CPixelShaderProgram(const CPixelShaderProgram&) = delete;
    CPixelShaderProgram& operator=(const CPixelShaderProgram&) = delete;

    // Sets the vector through the device's current pixel shader's constant table; nothing (false)
    // without a shader or a handle.
    bool SetVector(const float v[4]);
    qel2::CDX9HLPixelShader* GetShader() const { return m_pShader; }
    D3DXHANDLE GetHandle() const { return m_hConstant; }

private:
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    qel2::CDX9HLPixelShader* m_pShader = nullptr;
    D3DXHANDLE m_hConstant = nullptr;
};

class CTextureRef {
public:
    CTextureRef() = default;
    ~CTextureRef();
    CTextureRef(const CTextureRef&) = delete;
    CTextureRef& operator=(const CTextureRef&) = delete;

    // Holds one reference on the texture (null releases the held one).
    void Set(qel2::CDX9Texture* texture);
    qel2::CDX9Texture* Get() const { return m_pTexture; }
    // Binds the texture's entry to the stage; false when no texture is held.
    bool BindToStage(qel2::CDX9GraphicsDevice* device, uint32_t stage) const;

private:
    qel2::CDX9Texture* m_pTexture = nullptr;
};
