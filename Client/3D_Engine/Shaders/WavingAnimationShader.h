#pragma once
// A material shader that sways vegetation: from the clock, the wind and the owner's trunk, leaf
// and texture parameters it computes the waving constants before every commit. The wind and
// the phase live in a waving block that several such shaders may share.
#include "Client/3D_Engine/Shaders/Shader.h"

namespace qel2 {

// Rows 0 to 7 of a waving shader's accessory block.
enum EWavingMaterialRow : int32_t {
    WMR_TATT = 0, WMR_LATT, WMR_UV, WMR_MRG, WMR_WNUM, WMR_TRNK, WMR_LEAF, WMR_TEX,
};
// Rows of the waving block.
enum EWavingBlockRow : int32_t { WBR_WIND = 0, WBR_PHASE, WBR_ANIM, WBR_OSCI, WBR_MASK, WBR_CYCLE };

class CWavingAnimationShader : public CShader {
public:
    CWavingAnimationShader() = default;

    // The descriptor of the eight material rows (the creator's accessory chain starts with it)
    // and of the waving block.
    static const S_PARAM_BLOCK_DESC* GetMaterialDescriptor();
    static const S_PARAM_BLOCK_DESC* GetWavingDescriptor();
    // A standalone waving block with its storage (count 1), for sharing between shaders.
    static CParamBlock* CreateWavingBlock(IMemoryAllocator* allocator);

    CParamBlock* GetWavingBlock() const { return m_pWavingBlock; }

    void Commit() override;
    bool OnCreate() override;
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override;

protected:
    ~CWavingAnimationShader() override;

private:
    void UpdateWaving();

    CParamBlock* m_pWavingBlock = nullptr;
};

} // namespace qel2
