#pragma once
// Loading one material shader from a shader file: the file is read, the shader of class T (or T
// with the file's accessories) is made in one allocation with its parameter block, program
// tables and material copies, initialised with up to two shared parameter blocks and, when
// asked, its programs are created. Also the parameter row sets that the game's shader classes
// declare.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderAccessoryHost.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"

#include <cstdint>

class CShaderTable;

namespace qel2 {
class IInputStream;
class IMemoryAllocator;
class CShaderStateManager;
} // namespace qel2

// A shader class T with the file's accessory chain behind its members: Begin, End, Commit (with
// the variant refresh), FindAccessory, Update, OnCreate and BindSamplers also run the chain.
template <class T> using CShaderWithAccessories = qel2::CShaderAccessoryHost<T>;

// Row sets, each chained to its parent so that a class's own rows follow the parent's.
// The five scattering rows "mW2Vz", "ldir", "insc", "sfog", "pr1".
const S_PARAM_BLOCK_DESC* GetScatteringRows();
// The scattering rows, then "sTexTransMat".
const S_PARAM_BLOCK_DESC* GetScatteringTexRows();
// The scattering rows, then "g_matL2W", "g_matW2V", "g_matV2C".
const S_PARAM_BLOCK_DESC* GetScatteringTransformRows();
// The nine water rows "wtCol0" .. "wtDep".
const S_PARAM_BLOCK_DESC* GetWaterRows();
// The water rows, then "cwScl" (animated water).
const S_PARAM_BLOCK_DESC* GetWaterAnimRows();
// The water rows, then "swTrs", "swSpd" (scrolling water).
const S_PARAM_BLOCK_DESC* GetWaterScrollRows();
// "sTexTransMat" alone (fixed-function texture-matrix shader).
const S_PARAM_BLOCK_DESC* GetTexMatrixFixedRows();
// "SknDif", "SknSpc" (fixed-function skin shader).
const S_PARAM_BLOCK_DESC* GetSkinRows();
// The one-row set "wtDRange" of the water depth-range block shared by the shaders that fade
// under water.
const S_PARAM_BLOCK_DESC* GetDepthRangeRows();

// The loader: reads the shader file from the stream into the given allocator (else the device's
// own), and makes a T, or a CShaderWithAccessories<T> when the file names accessories, whose
// parameter block holds the declared rows followed by the accessories' rows. The state manager
// defaults to the engine's one. Null on any failure; the loader's reference to the file is
// dropped on every exit (the shader keeps its own).
template <class T>
qel2::CShader* CreateMaterialShader(qel2::CDX9GraphicsDevice* device, qel2::IInputStream* stream, uint32_t sharedCount,
                                    CParamBlock* const* shared, qel2::IMemoryAllocator* allocator, bool createPrograms,
                                    qel2::CShaderStateManager* manager, const S_PARAM_BLOCK_DESC* declaredRows)
{
    if (!device || !stream)
        return nullptr;
    qel2::IMemoryAllocator* heap = allocator ? allocator : &device->GetPool();
    qel2::CShaderFile* file = qel2::CShaderFile::Load(stream, heap);
    if (!file)
        return nullptr;
    qel2::CShader* shader = nullptr;
    if (file->GetHeader().nMagic == qel2::kShaderFileMagic) {
        const uint32_t count = sharedCount < 2 ? sharedCount : 2;
        if (file->GetAccessoryCount())
            shader = qel2::CShader::CreateShared<CShaderWithAccessories<T>>(device, heap, file, manager, createPrograms,
                                                                            declaredRows, count, shared);
        else
            shader = qel2::CShader::CreateShared<T>(device, heap, file, manager, createPrograms, declaredRows, count,
                                                    shared);
    }
    file->Release();
    return shader;
}

// Opens shader file 0x04010000 | index through the table's data files and runs the loader with
// the table's device, the engine's allocator choice and program creation. Null without an
// engine system, a device or the file.
qel2::CShader* OpenMaterialShaderFile(CShaderTable& table, uint32_t fileIndex,
                                      qel2::CShader* (*load)(qel2::CDX9GraphicsDevice*, qel2::IInputStream*, uint32_t,
                                                             CParamBlock* const*, const S_PARAM_BLOCK_DESC*),
                                      uint32_t sharedCount, CParamBlock* const* shared,
                                      const S_PARAM_BLOCK_DESC* declaredRows);

template <class T>
qel2::CShader* CreateMaterialShaderByIndex(CShaderTable& table, uint32_t fileIndex, uint32_t sharedCount,
                                           CParamBlock* const* shared, const S_PARAM_BLOCK_DESC* declaredRows)
{
    return OpenMaterialShaderFile(
        table, fileIndex,
        [](qel2::CDX9GraphicsDevice* device, qel2::IInputStream* stream, uint32_t count, CParamBlock* const* blocks,
           const S_PARAM_BLOCK_DESC* rows) {
            return CreateMaterialShader<T>(device, stream, count, blocks, nullptr, true, nullptr, rows);
        },
        sharedCount, shared, declaredRows);
}
