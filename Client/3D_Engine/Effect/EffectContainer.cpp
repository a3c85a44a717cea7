/*
 * Builds the elements of one container record, then updates, draws and deletes them as a group.
 * Init copies the matrix, times and flags out of the record and fills the element array that the
 * other calls walk. Update runs the clock and sets the started flag once the start delay is
 * reached; until that flag is set, Draw does nothing. World matrices are worked out on request by
 * going up the parent chain, each container adding its own node offset and local matrix.
 */
#include "Client/3D_Engine/Effect/EffectContainer.h"

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectElementFactory.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <cstring>

namespace qel2 {

namespace {

// Set a value (operation 6) on every generator (class 0x91, index 0xFF) of the particle effect.
constexpr uint32_t kSetGeneratorValue = 0xFFFF9106u;

uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

CEffectContainer::CEffectContainer()
{
    m_anUserValues[0] = reinterpret_cast<uintptr_t>(this);
}

CEffectContainer::~CEffectContainer()
{
    Clear();
}

const uint8_t* CEffectContainer::Init(const uint8_t* record, IMemoryAllocator* allocator, CParticleBlockPool* pool)
{
    m_pAllocator = allocator;
    // Slot 0 holds the container itself; setting it again here undoes an earlier SetUserValue on
    // that slot.
    m_anUserValues[0] = reinterpret_cast<uintptr_t>(this);
    std::memcpy(&m_mLocalMatrix, record + kContainerMatrix, 64);
    std::memcpy(&m_fTime, record + kContainerTime, 4);
    std::memcpy(&m_fStartDelay, record + kContainerStartDelay, 4);
    std::memcpy(&m_fDuration, record + kContainerDuration, 4);
    m_nFlags = U32At(record + kContainerFlags);

    // The load has checked that the count is not negative and that every entry lies inside the
    // image.
    const uint32_t n = U32At(record + kContainerElementCount);
    m_nElementCount = 0;
    if (uint64_t(n) * sizeof(CEffect*) > 0xFFFFFFFFu)
        return nullptr;
    // An empty container still gets a 16-byte array, so a null pointer here means only that the
    // allocation failed.
    m_ppElements = static_cast<CEffect**>(allocator->Alloc(n ? uint32_t(n * sizeof(CEffect*)) : 16u));
    if (!m_ppElements)
        return nullptr;
    const uint8_t* p = record + kContainerElements;
    for (uint32_t i = 0; i < n; ++i) {
        CEffect* element = CreateEffectElement(U32At(p), allocator);
        if (!element)
            return nullptr;
        element->SetOwner(this);
        // The kind word takes 4 bytes, so the element's own record starts at p + 4. Records differ
        // in length, and only the element's Init can tell where the next one begins.
        const uint8_t* next = element->Init(p + 4, allocator, pool);
        if (!next) {
            delete element;
            return nullptr;
        }
        m_ppElements[i] = element;
        // The count grows only after an element is stored, so if a later one fails, Clear deletes
        // exactly those already built.
        m_nElementCount = i + 1;
        p = next;
    }
    return p;
}

S_MATRIX44* CEffectContainer::GetNodeMatrix(int32_t node, S_MATRIX44* out)
{
    // With an offset of 2, a request for node 3 asks the parent for node 5. A parent that is
    // itself a container adds its own offset in turn.
    if (m_pParent)
        return m_pParent->TransformByNode(node + m_nNodeOffset, out, m_mLocalMatrix);
    *out = m_mLocalMatrix;
    return out;
}

S_MATRIX44* CEffectContainer::GetNodeInverseMatrix(int32_t node, S_MATRIX44* out)
{
    S_MATRIX44 world;
    GetNodeMatrix(node, &world);
    return MatrixInverseAffine(out, world);
}

S_MATRIX44* CEffectContainer::TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local)
{
    S_MATRIX44 world;
    GetNodeMatrix(node, &world);
    // local first, then the container's world matrix.
    return MatrixMultiply(out, world, local);
}

S_MATRIX44* CEffectContainer::GetNodeRestMatrix(int32_t node, S_MATRIX44* out)
{
    return GetNodeMatrix(node, out);
}

const S_MATRIX44* CEffectContainer::FindNodeMatrix(int32_t)
{
    // A pointer can be given only when the world matrix is the stored local one; under a parent it
    // is computed per call and has no lasting storage.
    return m_pParent ? nullptr : &m_mLocalMatrix;
}

void CEffectContainer::Update(float dt)
{
    if (!(m_nFlags & kFlagEnabled))
        return;
    m_fTime += dt;
    // With a delay of 0.5 and steps of 0.2, the third update reaches 0.6 and starts the elements,
    // which receive the whole 0.2. The flag then stays set until Restart or SetFlags clears it.
    if (m_fTime >= m_fStartDelay)
        m_nFlags |= kFlagStarted;
    if (!(m_nFlags & kFlagStarted))
        return;
    for (uint32_t i = 0; i < m_nElementCount; ++i)
        m_ppElements[i]->Update(dt);
}

void CEffectContainer::Draw(IEffectEngine* engine, CEffectCamera* camera)
{
    if (!(m_nFlags & kFlagStarted) || !(m_nDrawFlags & 1u))
        return;
    for (uint32_t i = 0; i < m_nElementCount; ++i)
        m_ppElements[i]->Draw(engine, camera);
}

bool CEffectContainer::IsFinished()
{
    if (!(m_nFlags & kFlagEnabled))
        return true;
    // The duration is compared with the same clock as the start delay, so a delay of 1 and a
    // duration of 3 leave about 2 for the elements. A negative duration means the container lasts
    // until no enabled element is alive.
    if (m_fDuration >= 0.0f)
        return m_fTime >= m_fDuration;
    for (uint32_t i = 0; i < m_nElementCount; ++i) {
        CEffect* e = m_ppElements[i];
        if ((e->GetFlags() & kEffectFlagEnabled) && e->IsAlive())
            return false;
    }
    return true;
}

void CEffectContainer::Restart()
{
    m_fTime = 0.0f;
    m_nFlags &= ~kFlagStarted;
    for (uint32_t i = 0; i < m_nElementCount; ++i)
        m_ppElements[i]->Reset();
}

void CEffectContainer::StopElements()
{
    for (uint32_t i = 0; i < m_nElementCount; ++i)
        m_ppElements[i]->Stop();
}

void CEffectContainer::Clear()
{
    for (uint32_t i = 0; i < m_nElementCount; ++i)
        delete m_ppElements[i];
    if (m_ppElements && m_pAllocator)
        m_pAllocator->Free(m_ppElements);
    m_ppElements = nullptr;
    m_nElementCount = 0;
}

void CEffectContainer::SetUserValue(uint32_t n, uintptr_t value)
{
    if (n < kUserSlotCount)
        m_anUserValues[n] = value;
}

void CEffectContainer::SetGeneratorValue(uint32_t id, float x)
{
    S_EFFECT_VALUE value = {};
    value.nId = id;
    value.nSize = 4;
    value.nType = kEffectValueFloat;
    value.fValue = x;
    value.pCallback = nullptr;
    for (uint32_t i = 0; i < m_nElementCount; ++i)
        m_ppElements[i]->Command(kSetGeneratorValue, reinterpret_cast<EffectCommandArg>(&value));
}

} // namespace qel2
