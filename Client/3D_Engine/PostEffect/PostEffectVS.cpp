/*
 * Draws the full-screen quad of the post-effect passes with one of three vertex programs. Each
 * variant exists as one shared object, built by the first Get and handed out with a further
 * reference by later ones, until Destroy empties its slot. DrawQuad sets the shader, constants and
 * vertex source itself, but it reads the size of the current colour target, so the target has to
 * be set first. Values for a variant's own constant are only stored by its setter and reach the
 * device in the next DrawQuad.
 */
#include "Client/3D_Engine/PostEffect/PostEffectVS.h"

#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/PostEffect/PostEffectShaderCode.h"

#include <cstring>

namespace qel2 {

// The slots do not own a reference: the count of 1 a new object starts with belongs to the caller
// of Get.
CPostEffectVS* CPostEffectVS::s_pShared = nullptr;
CPostEffectVS_16Point* CPostEffectVS_16Point::s_pShared16 = nullptr;
CPostEffectVS_8Point* CPostEffectVS_8Point::s_pShared8 = nullptr;

namespace {

// x, y, z, w, u, v; positions in target units, (0, 0) top left.
const float kQuad[4][6] = {
    {0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f},
};

// The texture coordinate starts at byte 16, after the four position floats.
const S_DX9_VERTEX_ELEMENT kQuadElements[2] = {
    {0, 0, 3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
};

// Holds the engine lock for the length of a scope. The system pointer is kept so that enter and
// leave go to the same object; without a system no lock is taken.
class CEngineLock {
public:
    CEngineLock() : m_pSystem(CDX9System::GetInstance())
    {
        if (m_pSystem)
            m_pSystem->EnterEngineLock();
    }
    ~CEngineLock()
    {
        if (m_pSystem)
            m_pSystem->LeaveEngineLock();
    }

private:
    CDX9System* m_pSystem;
};

} // namespace

// Finds or builds the shared object of one variant. The device and allocator matter only when it
// is built; a filled slot is returned as it is.
template <class T>
T* CPostEffectVS::GetShared(T*& slot, CDX9GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t program,
                            const char* variantName)
{
    if (!device || !allocator)
        return nullptr;
    // The lock covers both the test and the creation, so two threads cannot each build an object
    // for the same slot.
    CEngineLock lock;
    if (slot) {
        slot->AddRef();
        return slot;
    }
    T* vs = NewPostEffectObject<T>(allocator);
    if (!vs)
        return nullptr;
    // Set before Build, because Destroy frees the object through this allocator if Build fails.
    vs->m_pAllocator = allocator;
    vs->SetRefCount(1);
    if (!vs->Build(device, allocator, program, variantName)) {
        // Destroy enters the engine lock again while it is held here, so this relies on the lock
        // being re-entrant.
        vs->Destroy();
        return nullptr;
    }
    slot = vs;
    return vs;
}

CPostEffectVS* CPostEffectVS::Get(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return GetShared(s_pShared, device, allocator, kPostProgram_PostEffectVS, nullptr);
}

CPostEffectVS_16Point* CPostEffectVS_16Point::Get(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return GetShared(s_pShared16, device, allocator, kPostProgram_PostEffectVS_16Point, "g_vecTexScale");
}

CPostEffectVS_8Point* CPostEffectVS_8Point::Get(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return GetShared(s_pShared8, device, allocator, kPostProgram_PostEffectVS_8Point, "g_vecTexOffset_8");
}

// Stops at the first failure and leaves what was made so far to the destructor, which runs when
// GetShared destroys the object.
bool CPostEffectVS::Build(CDX9GraphicsDevice* device, IMemoryAllocator*, uint32_t program, const char* variantName)
{
    device->AddRef();
    m_pDevice = device;
    m_pQuad = device->CreateVertexStream(kQuad, sizeof(kQuad), 1);
    if (!m_pQuad)
        return false;
    m_pDeclaration = device->CreateVertexDeclaration(kQuadElements, 2);
    if (!m_pDeclaration)
        return false;
    m_pShader = device->CreateVertexShader(
        reinterpret_cast<const DWORD*>(GetPostEffectProgram(static_cast<E_POST_EFFECT_PROGRAM>(program))));
    if (!m_pShader)
        return false;
    m_hPosOffset = m_pShader->GetConstantByName("g_vecPosOffset");
    m_hTexParam = m_pShader->GetConstantByName("g_vecTexParam");
    if (!m_hPosOffset || !m_hTexParam)
        return false;
    // The plain program passes null here, having no constant of its own beyond the two above.
    if (variantName) {
        m_hVariant = m_pShader->GetConstantByName(variantName);
        if (!m_hVariant)
            return false;
    }
    return true;
}

CPostEffectVS::~CPostEffectVS()
{
    ReleaseRef(m_pShader);
    ReleaseRef(m_pDeclaration);
    ReleaseRef(m_pQuad);
    ReleaseRef(m_pDevice);
}

void CPostEffectVS::ClearShared()
{
    // Only the object in the slot may empty it; one whose Build failed was never put there.
    if (s_pShared == this)
        s_pShared = nullptr;
}

void CPostEffectVS_16Point::ClearShared()
{
    if (s_pShared16 == this)
        s_pShared16 = nullptr;
}

void CPostEffectVS_8Point::ClearShared()
{
    if (s_pShared8 == this)
        s_pShared8 = nullptr;
}

void CPostEffectVS::Destroy()
{
    IMemoryAllocator* allocator = m_pAllocator;
    {
        CEngineLock lock;
        // The slot is emptied before teardown begins, so a later Get builds a new object instead
        // of returning this one. The lock is let go before the destructor runs.
        ClearShared();
    }
    this->~CPostEffectVS();
    allocator->Free(this);
}

void CPostEffectVS::DrawQuad(float offsetX, float offsetY, const S_TEX_RECT& r)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    dev->SetVertexShader(m_pShader);
    CDX9Surface* target = dev->GetCurrentColorTarget(0);
    const float w = target ? static_cast<float>(target->GetWidth()) : 1.0f;
    const float h = target ? static_cast<float>(target->GetHeight()) : 1.0f;
    // Direct3D 9 puts pixel centres at whole coordinates and texel centres at halves, so the quad
    // moves back by half a pixel to line them up. At offset 0 on a 640 x 480 target that is (-0.5
    // / 640, -0.5 / 480). Without a target the size counts as 1, which avoids a division by zero.
    const float pos[4] = {(offsetX - 0.5f) / w, (offsetY - 0.5f) / h, 0.0f, 0.0f};
    // Size first, then origin: u from 0.25 to 0.75 with v from 0 to 1 gives (0.5, 1, 0.25, 0).
    const float tex[4] = {r.uMax - r.uMin, r.vMax - r.vMin, r.uMin, r.vMin};
    dev->SetVertexShaderVector(m_hPosOffset, pos);
    dev->SetVertexShaderVector(m_hTexParam, tex);
    SetExtraConstants();
    dev->SetVertexDeclaration(m_pDeclaration);
    // The stride of 24 bytes is the six floats of a kQuad row.
    dev->SetVertexStream(0, m_pQuad, 24, 0);
    dev->Draw(4, 0, 4);
}

void CPostEffectVS_16Point::SetTexScale(float x, float y)
{
    m_afTexScale[0] = x;
    m_afTexScale[1] = y;
    m_afTexScale[2] = 0.0f;
    m_afTexScale[3] = 0.0f;
}

void CPostEffectVS_16Point::SetExtraConstants()
{
    m_pDevice->SetVertexShaderVector(m_hVariant, m_afTexScale);
}

void CPostEffectVS_8Point::SetOffsets(uint32_t count, const float* vectors)
{
    // The count is cut to the room in the array. A shorter list replaces only the leading vectors:
    // with a count of 5, those from the sixth on keep their earlier values.
    if (count > kOffsetCount)
        count = kOffsetCount;
    std::memcpy(m_afOffsets, vectors, count * sizeof(m_afOffsets[0]));
}

void CPostEffectVS_8Point::SetExtraConstants()
{
    // The program declares and reads the first 8 of the 13 vectors kept.
    CDX9HLVertexShader* vs = m_pShader;
    // The constant table writes to the raw device, hence GetStateDevice. The cast needs the stored
    // rows to be four packed floats each.
    vs->GetConstantTable()->SetVectorArray(m_pDevice->GetStateDevice(), m_hVariant,
                                           reinterpret_cast<const D3DXVECTOR4*>(m_afOffsets), 8);
}

} // namespace qel2
