#pragma once
// The scattering-fog material shaders of lit world geometry: on every Begin they copy the fog,
// in-scatter and light inputs of the environment shading record and write the five scattering
// rows ("mW2Vz", "ldir", "insc", "sfog", "pr1") that their programs evaluate the fog with. The
// texture and transform kinds add matrices that the terrain and far-scenery passes write
// through bound rows. Also the material-entry helpers these shaders share with the water ones.
#include <cstdint>

#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

struct S_ENVIRONMENT_SHADING;

// Rows of the scattering set, in the order the row set declares them.
enum EScatteringRow : int32_t {
    SCATTER_ROW_VIEW_DEPTH = 0, // "mW2Vz"
    SCATTER_ROW_LIGHT_DIR = 1,  // "ldir"
    SCATTER_ROW_IN_SCATTER = 2, // "insc"
    SCATTER_ROW_FOG = 3,        // "sfog"
    SCATTER_ROW_PARAMS = 4,     // "pr1"
    SCATTER_ROW_COUNT = 5,
};

// log2(e): the programs evaluate exponentials with exp2.
constexpr float kLog2E = 1.442695f;
// The Rayleigh phase constant 3 / (16 pi).
constexpr float kRayleighPhase = 0.059683103f;
// "mW2Vz" is the view matrix's depth column scaled to the fog's units.
constexpr float kViewDepthScale = 0.0001f;

// The values of the five rows for a shading record and a view matrix (null: zero depth row).
struct S_SCATTERING_VALUES {
    float afViewDepth[4];
    float afLightDir[3];
    float afInScatter[3];
    float afFog[3];
    float afParams[3];
};
S_SCATTERING_VALUES ComputeScatteringValues(const S_ENVIRONMENT_SHADING& shading, const S_MATRIX44* view);

// The inputs every scattering class keeps from its last Begin.
struct S_SCATTERING_INPUTS {
    float fFogDensity;
    S_VECTOR4 vInScatter;  // colour and strength
    S_VECTOR4 vLightDir;
    S_VECTOR4 vScatterFog; // colour and distance factor
};

// The material key test of the scattering classes: a material entry matches when its first four
// bytes equal the wanted key's (entries under four bytes always match).
bool FirstWordKeyMatches(const qel2::CShaderFile* file, const uint8_t* entry, const uint8_t* wanted);
// Makes material entry index current: false without a file or for an index past the file's
// entries, true when it is already current, else the result of applying it.
bool SelectMaterialEntry(qel2::CShader* shader, int32_t index);

// Writes the scattering rows starting at firstRow through the named-constant setter; nothing
// without a parameter block. Returns the inputs it copied.
S_SCATTERING_INPUTS WriteScatteringRows(qel2::CShader& shader, int32_t firstRow);

class CScatteringShader : public qel2::CShader {
public:
    CScatteringShader() = default;
    bool Begin() override;
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override
    {
        return FirstWordKeyMatches(m_pFile, constantSet, requested);
    }
    const S_SCATTERING_INPUTS& GetInputs() const { return m_Inputs; }

protected:
    ~CScatteringShader() override = default;
    S_SCATTERING_INPUTS m_Inputs = {};
};

// The scattering rows and a texture matrix in row 5 ("sTexTransMat") bound to the shader.
class CScatteringTexShader : public qel2::CShader {
public:
    CScatteringTexShader() = default;
    bool Begin() override;
    bool OnCreate() override;
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override
    {
        return FirstWordKeyMatches(m_pFile, constantSet, requested);
    }
    const S_MATRIX44& GetTextureMatrix() const { return m_mTexture; }
    const S_SCATTERING_INPUTS& GetInputs() const { return m_Inputs; }

protected:
    ~CScatteringTexShader() override = default;
    S_SCATTERING_INPUTS m_Inputs = {};
    S_MATRIX44 m_mTexture = {};
};

// The scattering rows and the three transforms of rows 5, 6, 7 (local to world, world to view,
// view to clip) bound to the shader.
class CScatteringTransformShader : public qel2::CShader {
public:
    CScatteringTransformShader() = default;
    bool Begin() override;
    bool OnCreate() override;
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override
    {
        return FirstWordKeyMatches(m_pFile, constantSet, requested);
    }
    const S_MATRIX44& GetTransform(int i) const { return m_aTransforms[i < 0 || i > 2 ? 0 : i]; }
    const S_SCATTERING_INPUTS& GetInputs() const { return m_Inputs; }
    // Writes transform i (0 local to world, 1 world to view, 2 view to clip) through its row:
    // copied, and the row marked changed, only when one of its 16 floats differs; true then.
    bool SetTransform(int i, const S_MATRIX44& m);

protected:
    ~CScatteringTransformShader() override = default;
    S_SCATTERING_INPUTS m_Inputs = {};
    S_MATRIX44 m_aTransforms[3] = {};
};

// Writes the rows with the block's typed setters (these classes declare their rows).
S_SCATTERING_INPUTS WriteScatteringRowsTyped(qel2::CShader& shader);
