/*
 * Runs a frame's shadow set-up as two open-fill-close lists on top of the engine mapper.
 * BeginFocus sets the technique, camera and light, AddFocus fills the box array, and
 * CollectCasters passes that array to the engine and frees it. BeginBoundsTests then relies on the
 * technique already set, TestBounds spends its allowance, and FitProjection ends the run. A
 * non-null buffer pointer marks a list as open, so an engine step whose list is not open is
 * skipped.
 */
#include "Client/Render/Passes/GameShadowMapper.h"

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"

#include <new>

namespace {

const S_PARAM_ROW_DESC kShadowBiasRow[] = {{"sbias", 2, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kShadowBiasDesc = {nullptr, 0, 1, kShadowBiasRow};

// The bounds-test run keeps only its header; the buffer is what makes an allocation failure
// visible at the run's start rather than in the middle of a frame.
constexpr uint32_t kTestBufferBytes = 64;
// The focus buffer: the arena's first word, the header, the alignment pad and the count word
// after the boxes.
constexpr uint32_t kFocusOverheadBytes = 4 * 8;
constexpr int32_t kMaxFocusCount = 1024;

// The one engine-wide pointer that names the mapper whose shadow pass is open: shadow-map
// shaders bind that mapper's parameters.
qel2::ISceneShadowMapper*& CurrentMapperHolder()
{
    // A function-local static gives the mappers made here the same holder, so they share one
    // current-mapper pointer.
    static qel2::ISceneShadowMapper* s_pCurrent = nullptr;
    return s_pCurrent;
}

} // namespace

const S_PARAM_BLOCK_DESC* GetShadowBiasRows() { return &kShadowBiasDesc; }

CGameShadowMapper* CGameShadowMapper::Create(qel2::IMemoryAllocator* allocator)
{
    if (!allocator)
        return nullptr;
    CParamBlock* block = CParamBlock::Create(allocator, &kShadowBiasDesc);
    if (!block)
        return nullptr;
    void* memory = allocator->AllocZeroed(sizeof(CGameShadowMapper));
    if (!memory) {
        block->Release();
        return nullptr;
    }
    CGameShadowMapper* mapper = new (memory) CGameShadowMapper();
    mapper->Setup(allocator, block);
    // The creating reference is dropped once Setup has been given the block, so the mapper's own
    // hold on it must come from Setup.
    block->Release();
    mapper->m_pListAllocator = allocator;
    mapper->m_ppCurrentMapper = &CurrentMapperHolder();
    return mapper;
}

CGameShadowMapper::~CGameShadowMapper()
{
    CloseFocus();
    CloseBoundsTests();
}

bool CGameShadowMapper::BeginFocus(int32_t count, const qel2::S_CAMERA& camera, const S_VECTOR4 light[2])
{
    if (!m_pListAllocator || count < 0 || count > kMaxFocusCount)
        return false;
    // A list left open by a frame that never reached its collection goes first.
    CloseFocus();
    SetTechnique(qel2::SHADOW_TECHNIQUE_DIRECTIONAL);
    SetCamera(camera);
    S_VECTOR4 record[6] = {};
    record[0] = light[0];
    record[1] = light[1];
    SetLightRecord(record);
    BuildOffsets();
    ResetCasterBounds();
    // Success without a buffer: the camera and light are set, but AddFocus ignores boxes and
    // CollectCasters does nothing until a list with entries is opened.
    if (count == 0)
        return true;
    const uint32_t bytes = kFocusOverheadBytes + static_cast<uint32_t>(count) * sizeof(qel2::S_SHADOW_BOX);
    void* buffer = m_pListAllocator->Alloc(bytes);
    if (!buffer)
        return false;
    ArenaInit(&m_FocusArena, buffer, bytes);
    m_pFocusHeader = ArenaPushHeader(&m_FocusArena);
    m_pFocus = static_cast<qel2::S_SHADOW_BOX*>(
        ArenaTake(&m_FocusArena, ArenaWords(uint64_t(count) * sizeof(qel2::S_SHADOW_BOX))));
    // The buffer is freed by hand because m_pFocusBuffer is not set yet, and CloseFocus would
    // return early without freeing it.
    if (!m_pFocusHeader || !m_pFocus) {
        m_pListAllocator->Free(buffer);
        m_FocusArena = {};
        m_pFocusHeader = nullptr;
        m_pFocus = nullptr;
        return false;
    }
    m_pFocusBuffer = buffer;
    m_nFocusAllowance = count;
    m_nFocusCount = 0;
    return true;
}

void CGameShadowMapper::AddFocus(const qel2::S_SHADOW_BOX& box)
{
    // The allowance starts at the count the array was sized for and falls as the count rises, so
    // the write below stays inside the array.
    if (!m_pFocusBuffer || m_nFocusAllowance < 1)
        return;
    m_pFocus[m_nFocusCount++] = box;
    --m_nFocusAllowance;
}

bool CGameShadowMapper::BeginBoundsTests(int32_t count)
{
    if (!m_pListAllocator)
        return false;
    CloseBoundsTests();
    ResetReceiverBounds();
    const int32_t technique = GetTechnique();
    if (technique < qel2::SHADOW_TECHNIQUE_DIRECTIONAL || technique > qel2::SHADOW_TECHNIQUE_SPOT)
        return false;
    void* buffer = m_pListAllocator->Alloc(kTestBufferBytes);
    if (!buffer)
        return false;
    ArenaInit(&m_TestArena, buffer, kTestBufferBytes);
    m_pTestHeader = ArenaPushHeader(&m_TestArena);
    m_pTestBuffer = buffer;
    // A negative count becomes 0. The run is still open then, so each test answers false but
    // FitProjection still does its work.
    m_nTestAllowance = count > 0 ? count : 0;
    return true;
}

bool CGameShadowMapper::TestBounds(const qel2::S_SHADOW_BOX& box)
{
    if (!m_pTestBuffer || m_nTestAllowance < 1)
        return false;
    // A test uses up allowance whatever its answer: after BeginBoundsTests(2), a third call
    // returns false without asking the engine.
    --m_nTestAllowance;
    return TestReceiver(box) != 0;
}

void CGameShadowMapper::CollectCasters()
{
    if (!m_pFocusBuffer)
        return;
    SetCasters(m_pFocus, m_nFocusCount);
    qel2::CShadowMapper::CollectCasters();
    // The engine was given a pointer into the focus buffer, so it must let go of it before
    // CloseFocus frees that memory.
    SetCasters(nullptr, 0);
    CloseFocus();
}

void CGameShadowMapper::FitProjection()
{
    if (!m_pTestBuffer)
        return;
    qel2::CShadowMapper::FitProjection();
    CloseBoundsTests();
}

void CGameShadowMapper::ApplyParameters()
{
    CParamBlock* block = GetParamBlock();
    const S_PARAM_ROW* row = block ? block->GetRow(0) : nullptr;
    if (!row)
        return;
    // With parameters 4 and 3 the row starts with 2 and 3, or with -2 and -3 when flipped.
    const float sign = m_bFlip ? -1.0f : 1.0f;
    const float value[4] = {sign * m_afParameter[0] * 0.5f, sign * m_afParameter[1], row->value.f[2],
                            row->value.f[3]};
    block->SetVector(0, value);
}

void CGameShadowMapper::CloseFocus()
{
    // Cleared even when no buffer is held. A second close is harmless, which lets BeginFocus,
    // CollectCasters and the destructor call this freely.
    m_nFocusAllowance = 0;
    if (!m_pFocusBuffer)
        return;
    m_FocusArena = {};
    m_pFocusHeader = nullptr;
    m_pFocus = nullptr;
    m_nFocusCount = 0;
    void* buffer = m_pFocusBuffer;
    m_pFocusBuffer = nullptr;
    m_pListAllocator->Free(buffer);
}

void CGameShadowMapper::CloseBoundsTests()
{
    m_nTestAllowance = 0;
    if (!m_pTestBuffer)
        return;
    m_TestArena = {};
    m_pTestHeader = nullptr;
    void* buffer = m_pTestBuffer;
    m_pTestBuffer = nullptr;
    m_pListAllocator->Free(buffer);
}
