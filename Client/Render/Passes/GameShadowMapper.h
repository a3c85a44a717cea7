#pragma once
// The game's shadow mapper: the engine mapper plus the two short lists the shadow module fills
// each frame. The focus list names what the map must cover (the engine fits the light's view to
// it when the casters are collected); the bounds-test run is a budget of tests of shadow-casting
// models against the light's view, each answered by the engine's receiver test of the current
// technique. Each list lives in one small buffer of the mapper's allocator, taken when the list
// opens and given back when the engine step that reads it has run.
#include "Client/3D_Engine/Shaders/ShadowMapper.h"
#include "Client/Render/Passes/FrameArena.h"

#include <cstdint>

struct S_PARAM_BLOCK_DESC;

// The one-row set "sbias" (pixel stage, four floats) that the mapper, the shadow caster and the
// receivers share.
const S_PARAM_BLOCK_DESC* GetShadowBiasRows();

class CGameShadowMapper : public qel2::CShadowMapper {
public:
    // Count 1, with its own "sbias" block; null when the allocator is null or has no room.
    static CGameShadowMapper* Create(qel2::IMemoryAllocator* allocator);

    // Opens the focus list for count entries: technique 1, the camera and the light (direction
    // and colour) copied, the sampling offsets derived and the focus bounds emptied. False when
    // the list's buffer cannot be had; a count of 0 reserves nothing and succeeds.
    bool BeginFocus(int32_t count, const qel2::S_CAMERA& camera, const S_VECTOR4 light[2]);
    // Appends a box to the open focus list while its allowance lasts; otherwise ignored.
    void AddFocus(const qel2::S_SHADOW_BOX& box);
    // Opens a run of count bounds tests with the receiver bounds emptied; false when the buffer
    // cannot be had or the technique has no test.
    bool BeginBoundsTests(int32_t count);
    // False when no run is open or its allowance is spent; else the engine's answer.
    bool TestBounds(const qel2::S_SHADOW_BOX& box);

    // With an open focus list: the engine takes its boxes as the casters, then the list closes
    // and its buffer goes back. Without one: nothing at all.
    void CollectCasters() override;
    // With an open bounds-test run: the engine fits the projection, then the run closes. Without
    // one: nothing at all.
    void FitProjection() override;

    // The two parameters and the flip flag the "sbias" row is made from.
    void SetParameters(float first, float second)
    {
        m_afParameter[0] = first;
        m_afParameter[1] = second;
    }
    void SetFlip(bool flip) { m_bFlip = flip; }
    // Row 0 of the block becomes (first x 0.5, second, its own z and w), the first two negated
    // when the flip flag is set.
    void ApplyParameters();

    bool IsFocusOpen() const { return m_pFocusBuffer != nullptr; }
    bool IsBoundsRunOpen() const { return m_pTestBuffer != nullptr; }
    int32_t GetFocusAllowance() const { return m_nFocusAllowance; }
    int32_t GetTestAllowance() const { return m_nTestAllowance; }
    uint32_t GetFocusCount() const { return m_nFocusCount; }

private:
    CGameShadowMapper() = default;
    ~CGameShadowMapper() override;
    void CloseFocus();
    void CloseBoundsTests();

    qel2::IMemoryAllocator* m_pListAllocator = nullptr;
    S_FRAME_ARENA m_FocusArena = {};
    uint32_t* m_pFocusHeader = nullptr;
    qel2::S_SHADOW_BOX* m_pFocus = nullptr;
    int32_t m_nFocusAllowance = 0;
    uint32_t m_nFocusCount = 0;
    void* m_pFocusBuffer = nullptr;
    S_FRAME_ARENA m_TestArena = {};
    uint32_t* m_pTestHeader = nullptr;
    int32_t m_nTestAllowance = 0;
    void* m_pTestBuffer = nullptr;
    float m_afParameter[2] = {1.0f, 0.0f};
    bool m_bFlip = false;
};
