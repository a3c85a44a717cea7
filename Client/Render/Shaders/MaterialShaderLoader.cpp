/*
 * Holds the constant row descriptions that the material shader classes declare, and opens the data
 * file a shader is loaded from. Each block description names a parent block, the parent's row
 * count, its own row count and its own rows, so one set extends another without copying it. The
 * getters hand out addresses of these statics, which creators pass down to the loader.
 * OpenMaterialShaderFile ties this to the table: it opens the stream, lets the given load function
 * build the shader, then closes the stream.
 */
#include "Client/Render/Shaders/MaterialShaderLoader.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "Client/Render/Shaders/ShaderTable.h"

namespace {

const S_PARAM_ROW_DESC kScatteringRows[] = {
    {"mW2Vz", 1, PARAM_FLOAT4, 0}, {"ldir", 1, PARAM_FLOAT3, 0}, {"insc", 1, PARAM_FLOAT3, 0},
    {"sfog", 1, PARAM_FLOAT3, 0},  {"pr1", 1, PARAM_FLOAT3, 0},
};
const S_PARAM_BLOCK_DESC kScatteringDesc = {nullptr, 0, 5, kScatteringRows};

const S_PARAM_ROW_DESC kTexMatrixRow[] = {{"sTexTransMat", 1, PARAM_MATRIX, 0}};
// The parent contributes rows 0 to 4, so "sTexTransMat" becomes row 5. CScatteringTexShader binds
// its matrix by that number, so adding a scattering row means moving both.
const S_PARAM_BLOCK_DESC kScatteringTexDesc = {&kScatteringDesc, 5, 1, kTexMatrixRow};
const S_PARAM_BLOCK_DESC kTexMatrixFixedDesc = {nullptr, 0, 1, kTexMatrixRow};

const S_PARAM_ROW_DESC kTransformRows[] = {
    {"g_matL2W", 1, PARAM_MATRIX, 0}, {"g_matW2V", 1, PARAM_MATRIX, 0}, {"g_matV2C", 1, PARAM_MATRIX, 0}};
// The three matrices follow the five parent rows as rows 5, 6 and 7, the order in which
// CScatteringTransformShader binds them.
const S_PARAM_BLOCK_DESC kScatteringTransformDesc = {&kScatteringDesc, 5, 3, kTransformRows};

const S_PARAM_ROW_DESC kWaterRows[] = {
    {"wtCol0", 3, PARAM_FLOAT4, 0}, {"wtCol2", 2, PARAM_FLOAT4, 0}, {"wtFad", 3, PARAM_FLOAT4, 0},
    {"wtFDif", 2, PARAM_FLOAT3, 0}, {"wtW2T", 3, PARAM_FLOAT4, 3},  {"wtW2E", 3, PARAM_FLOAT4, 3},
    {"wtAmp", 2, PARAM_FLOAT, 0},   {"wtRfIdx", 0, PARAM_FLOAT4, 0}, {"wtDep", 0, PARAM_FLOAT, 0},
};
const S_PARAM_BLOCK_DESC kWaterDesc = {nullptr, 0, 9, kWaterRows};

const S_PARAM_ROW_DESC kWaterAnimRows[] = {{"cwScl", 1, PARAM_FLOAT4, 0}};
// The 9 must equal the row count of kWaterDesc; "cwScl" then lands in row 9, directly after the
// parent's rows 0 to 8.
const S_PARAM_BLOCK_DESC kWaterAnimDesc = {&kWaterDesc, 9, 1, kWaterAnimRows};

const S_PARAM_ROW_DESC kWaterScrollRows[] = {{"swTrs", 1, PARAM_FLOAT4, 0}, {"swSpd", 0, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kWaterScrollDesc = {&kWaterDesc, 9, 2, kWaterScrollRows};

const S_PARAM_ROW_DESC kSkinRows[] = {{"SknDif", 1, PARAM_FLOAT4, 0}, {"SknSpc", 1, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kSkinDesc = {nullptr, 0, 2, kSkinRows};

const S_PARAM_ROW_DESC kDepthRangeRow[] = {{"wtDRange", 3, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kDepthRangeDesc = {nullptr, 0, 1, kDepthRangeRow};

} // namespace

const S_PARAM_BLOCK_DESC* GetScatteringRows() { return &kScatteringDesc; }
const S_PARAM_BLOCK_DESC* GetScatteringTexRows() { return &kScatteringTexDesc; }
const S_PARAM_BLOCK_DESC* GetScatteringTransformRows() { return &kScatteringTransformDesc; }
const S_PARAM_BLOCK_DESC* GetWaterRows() { return &kWaterDesc; }
const S_PARAM_BLOCK_DESC* GetWaterAnimRows() { return &kWaterAnimDesc; }
const S_PARAM_BLOCK_DESC* GetWaterScrollRows() { return &kWaterScrollDesc; }
const S_PARAM_BLOCK_DESC* GetTexMatrixFixedRows() { return &kTexMatrixFixedDesc; }
const S_PARAM_BLOCK_DESC* GetSkinRows() { return &kSkinDesc; }
// CShaderTable::GetDepthRangeBlock passes this same descriptor to FindExtraBlock to pick the block
// out of a shader.
const S_PARAM_BLOCK_DESC* GetDepthRangeRows() { return &kDepthRangeDesc; }

qel2::CShader* OpenMaterialShaderFile(CShaderTable& table, uint32_t fileIndex,
                                      qel2::CShader* (*load)(qel2::CDX9GraphicsDevice*, qel2::IInputStream*, uint32_t,
                                                             CParamBlock* const*, const S_PARAM_BLOCK_DESC*),
                                      uint32_t sharedCount, CParamBlock* const* shared,
                                      const S_PARAM_BLOCK_DESC* declaredRows)
{
    if (!table.GetSystem() || !table.GetDevice() || !table.GetFiles() || !load)
        return nullptr;
    // Only the low 16 bits of the index are used, so it can't spill into the group bits: index 41
    // (0x29) opens file 0x04010029.
    CSizedInputStream* stream = table.GetFiles()->Open(kShaderFileGroup | (fileIndex & 0xFFFFu));
    if (!stream)
        return nullptr;
    qel2::CShader* shader = load(table.GetDevice(), stream, sharedCount, shared, declaredRows);
    // The stream is closed whether or not the load succeeded, so the load function must finish
    // reading before it returns.
    table.GetFiles()->Close(stream);
    return shader;
}
