#pragma once
// The draw objects of the effect-command task's three precipitation fields, one per field, owned
// by the effect render module: the streak field's and the two flake fields'.
#include <cstdint>

class CGameCamera;
class CPrecipitationField;
namespace qel2 {
class CDX9GraphicsDevice;
} // namespace qel2

class CPrecipitationDrawObject {
public:
    explicit CPrecipitationDrawObject(const CPrecipitationField* field) : m_pField(field) {}
    virtual ~CPrecipitationDrawObject() = default;
    virtual bool Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera) = 0;
    // Shader-level-3 devices use the shader variant (shaders true), the others the fixed one.
    virtual bool Init(qel2::CDX9GraphicsDevice* device, bool shaders) = 0;
    const CPrecipitationField* GetField() const { return m_pField; }

private:
    const CPrecipitationField* m_pField;
};

class CStreakFieldShader : public CPrecipitationDrawObject {
public:
    using CPrecipitationDrawObject::CPrecipitationDrawObject;
    bool Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera) override;
    bool Init(qel2::CDX9GraphicsDevice* device, bool shaders) override;
};

class CFlakeFieldShader : public CPrecipitationDrawObject {
public:
    using CPrecipitationDrawObject::CPrecipitationDrawObject;
    bool Draw(qel2::CDX9GraphicsDevice* device, CGameCamera* camera) override;
    bool Init(qel2::CDX9GraphicsDevice* device, bool shaders) override;
};
