/*
 * Pairs a Direct3D vertex or pixel shader with its D3DX constant table behind a common base, so
 * that code sending constants needs only the base. Constructors and destructors are not public;
 * friendship gives CDX9GraphicsDevice access to them.
 */
#pragma once
// High-level shader programs with their constant tables.
#include "Client/3D_Engine/Resource.h"

#include <d3d9.h>
#include <d3dx9shader.h>

namespace qel2 {

class CDX9GraphicsDevice;

class CDX9ShaderConstTable : public CResource {
public:
    void Destroy() override;
    IDirect3DDevice9* GetD3DDevice() const { return m_pD3DDevice; }
    ID3DXConstantTable* GetConstantTable() const { return m_pConstantTable; }
    // Null means either no table or no constant of that name. CParamBlock stores such a null as an
    // unbound row.
    D3DXHANDLE GetConstantByName(const char* name) const
    {
        return m_pConstantTable ? m_pConstantTable->GetConstantByName(nullptr, name) : nullptr;
    }

protected:
    friend class CDX9GraphicsDevice;
    CDX9ShaderConstTable() = default;
    ~CDX9ShaderConstTable() override = default;
    // Left to the derived classes, because the base holds the table but not the typed shader
    // interface.
    virtual void ReleaseShader() = 0;
    CDX9GraphicsDevice* m_pOwner = nullptr;
    IDirect3DDevice9* m_pD3DDevice = nullptr;
    ID3DXConstantTable* m_pConstantTable = nullptr;
};

class CDX9HLVertexShader : public CDX9ShaderConstTable {
public:
    IDirect3DVertexShader9* GetShader() const { return m_pShader; }

private:
    friend class CDX9GraphicsDevice;
    CDX9HLVertexShader() = default;
    ~CDX9HLVertexShader() override = default;
    void ReleaseShader() override;
    IDirect3DVertexShader9* m_pShader = nullptr;
};

class CDX9HLPixelShader : public CDX9ShaderConstTable {
public:
    IDirect3DPixelShader9* GetShader() const { return m_pShader; }

private:
    friend class CDX9GraphicsDevice;
    CDX9HLPixelShader() = default;
    ~CDX9HLPixelShader() override = default;
    void ReleaseShader() override;
    IDirect3DPixelShader9* m_pShader = nullptr;
};

} // namespace qel2
