#pragma once
// The draw objects of the effect-command task's three precipitation fields, one per field, owned
// by the effect render module: the streak field's and the two flake fields'. Each takes its
// program pair from the shader table (the shader-level-3 slot or the fixed-pixel one), sets the
// constants that move the particles and draws every cell of its field.
#include <cstdint>

#include "Client/Render/Resources/TextureSet.h"

class CFlakeField;
class CGameCamera;
class CPrecipitationField;
class CStreakField;
struct CShaderPair;
namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9HLVertexShader;
class CDX9VertexDeclaration;
} // namespace qel2

// The streak texture file and the flake texture files (0x04040000 + the texture index, 7 for
// both flake fields).
constexpr uint32_t kStreakTextureSetId = 0x04040008u;
constexpr uint32_t kFlakeTextureBase = 0x04040000u;
constexpr uint32_t kFlakeTextureIndex = 7;

class CPrecipitationDrawObject {
public:
    explicit CPrecipitationDrawObject(const CPrecipitationField* field) : m_pField(field) {}
    virtual ~CPrecipitationDrawObject();
    CPrecipitationDrawObject(const CPrecipitationDrawObject&) = delete;
    CPrecipitationDrawObject& operator=(const CPrecipitationDrawObject&) = delete;

    // True when drawn; false when the device, the camera, the field or something it needs is
    // missing.
    virtual bool Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera) = 0;
    // Shader-level-3 devices use the shader variant (shaders true), the others the fixed-pixel
    // one. True when the program pair was there, its constants were found and the texture loaded.
    virtual bool Init(qel2::CDX9GraphicsDevice* device, bool shaders) = 0;
    const CPrecipitationField* GetField() const { return m_pField; }
    // The vertex program the constants were looked up in (null before a successful Init).
    const qel2::CDX9HLVertexShader* GetProgram() const { return m_pProgram; }

protected:
    static constexpr int kMaxConstants = 6;

    // The declaration, the slot's pair with the named constants, and the texture set.
    bool InitShared(qel2::CDX9GraphicsDevice* device, int32_t slot, const char* const* names, int count,
                    uint32_t textureId);
    // The pair of the slot with its constants looked up again when the slot's program changed
    // since; null when the pair or a constant is missing.
    const CShaderPair* CurrentPair();
    // With the pair applied and its constants set: the declaration, the field's indices, the
    // texture on stage 0 with modulate, and the field's cells.
    bool DrawField(qel2::CDX9GraphicsDevice* device);
    // Rows of the camera-facing rotation: right, up (or the world's up when upright), back; no
    // translation.
    static void FacingMatrix(const qel2::CCamera& camera, bool upright, float out[16]);
    const char* Constant(int index) const { return m_ahConstants[index]; }

private:
    bool LookUpConstants(const CShaderPair& pair);

    const CPrecipitationField* m_pField;
    qel2::CDX9VertexDeclaration* m_pDeclaration = nullptr;
    int32_t m_nSlot = -1;
    const qel2::CDX9HLVertexShader* m_pProgram = nullptr;
    const char* const* m_ppNames = nullptr;
    int m_nConstantCount = 0;
    const char* m_ahConstants[kMaxConstants] = {};
    CTextureSet m_Texture;
};

// Slots 38 (with pixel program) and 39 (fixed pixel stage).
class CStreakFieldShader : public CPrecipitationDrawObject {
public:
    explicit CStreakFieldShader(const CStreakField* field);
    bool Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera) override;
    bool Init(qel2::CDX9GraphicsDevice* device, bool shaders) override;

private:
    const CStreakField* m_pStreakField;
};

// Slots 40 (with pixel program) and 41 (fixed pixel stage).
class CFlakeFieldShader : public CPrecipitationDrawObject {
public:
    explicit CFlakeFieldShader(const CFlakeField* field);
    bool Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera) override;
    bool Init(qel2::CDX9GraphicsDevice* device, bool shaders) override;

private:
    const CFlakeField* m_pFlakeField;
};
