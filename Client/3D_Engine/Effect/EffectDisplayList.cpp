/*
 * Gathers one frame's effect items into depth buckets, links them far to near and hands the chain
 * to a renderer. Begin takes the next buffer of a ring, locks its stream and fills its camera, fog
 * and light state; DrawEffectObject and Register then link records into buckets, End joins the
 * buckets and builds, and Draw renders. The buffer's state moves from filling to ready to drawing
 * to free along that path, and each step refuses a buffer in the wrong state. The records and
 * buckets are shared by all buffers, so only one frame can be collected at a time.
 */
#include "Client/3D_Engine/Effect/EffectDisplayList.h"

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Scene/SceneContext.h"

#include <cmath>
#include <cstring>
#include <new>

namespace qel2 {

namespace {

// Rounds up to a multiple of 16, so 33 gives 48; each array carved from the single block then
// starts at a 16-byte offset.
uint64_t Round16(uint64_t n)
{
    return (n + 15u) & ~uint64_t(15);
}

constexpr uint32_t kDynamicStream = 1;

void CopyRow(S_VECTOR4& out, const S_MATRIX44& m, int r)
{
    out = {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}

// A non-null pVertices means the lock is still held. Clearing it here lets Begin, Draw and Destroy
// all call this without unlocking twice.
void UnlockStream(S_EFFECT_LIST_BUFFER& b)
{
    if (b.build.pVertices && b.pStream) {
        b.pStream->GetBuffer()->Unlock();
        b.build.pVertices = nullptr;
    }
}

// The node is the record's first member, so a chain link leads back to its record.
S_EFFECT_REGISTRATION* NextOf(const S_EFFECT_REGISTRATION* r)
{
    return reinterpret_cast<S_EFFECT_REGISTRATION*>(const_cast<S_EFFECT_PRIMITIVE_NODE*>(r->node.pNext));
}

} // namespace

float FastLog2(float x)
{
    // The negated test also catches NaN, which would otherwise reach the bit arithmetic below.
    if (!(x > 0.0f))
        return -128.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    // x is positive here, so the sign bit is clear and the shift leaves the exponent field alone.
    const uint32_t field = bits >> 23;
    if (field == 0 || field >= 255) {
        // Denormals and infinity: the library's split.
        int e = 0;
        const float m = std::frexp(x, &e);
        return 2.0f * m + float(e) - 2.0f;
    }
    // x = m 2^e with m in [0.5, 1): the mantissa under the exponent of 0.5.
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F000000u;
    float m;
    std::memcpy(&m, &mantissaBits, 4);
    // For x = 6 the field is 129 and m is 0.75, giving 1.5 + 3 - 2 = 2.5, where the true value is
    // about 2.585. For x = 8 the field is 130 and m is 0.5, giving exactly 3.
    return 2.0f * m + float(int32_t(field) - 126) - 2.0f;
}

CDX9EffectDisplayList* CreateEffectDisplayList(CEffectSystem* system, CDX9GraphicsDevice* device, uint32_t capacity,
                                               uint32_t vertexCapacity, uint32_t bufferCount, IEffectShader* shader,
                                               IMemoryAllocator* allocator)
{
    if (!system || !device || !allocator || capacity == 0 || bufferCount == 0 || system->GetBucketCount() == 0)
        return nullptr;
    // The product is taken in 64 bits so that it can be compared with the 32-bit limit before it
    // is narrowed for the device.
    const uint64_t streamBytes = uint64_t(vertexCapacity) * sizeof(S_EFFECT_VERTEX);
    if (vertexCapacity == 0 || streamBytes > 0xFFFFFFFFu)
        return nullptr;
    const uint64_t objectBytes = Round16(sizeof(CDX9EffectDisplayList));
    const uint64_t buffersBytes = Round16(uint64_t(bufferCount) * sizeof(S_EFFECT_LIST_BUFFER));
    const uint64_t recordsBytes = Round16(uint64_t(capacity) * sizeof(S_EFFECT_REGISTRATION));
    const uint64_t batchBytes = Round16(uint64_t(capacity) * sizeof(S_EFFECT_BATCH));
    // Heads, then the tails the join appends to.
    const uint64_t bucketBytes = Round16(uint64_t(system->GetBucketCount()) * 2 * sizeof(S_EFFECT_REGISTRATION*));
    // Block layout: list, buffers, records, one batch array per buffer, bucket heads and tails.
    // The pointer walk below must advance in this same order and by these same rounded sizes.
    const uint64_t total = objectBytes + buffersBytes + recordsBytes + batchBytes * bufferCount + bucketBytes;
    if (total > 0xFFFFFFFFu)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(allocator->AllocZeroed(static_cast<uint32_t>(total)));
    if (!block)
        return nullptr;

    // The list sits at the very start of the block, which is why Destroy can return the whole
    // block by freeing its own address.
    CDX9EffectDisplayList* list = new (block) CDX9EffectDisplayList();
    InitializeCriticalSection(&list->m_Lock);
    list->SetRefCount(1);
    list->m_Register.m_pList = list;
    list->m_pAllocator = allocator;
    device->AddRef();
    list->m_pDevice = device;
    list->m_nCapacity = capacity;
    list->m_nBufferCount = bufferCount;
    list->m_nBucketCount = system->GetBucketCount();
    uint8_t* p = block + objectBytes;
    list->m_pBuffers = reinterpret_cast<S_EFFECT_LIST_BUFFER*>(p);
    p += buffersBytes;
    list->m_pRecords = reinterpret_cast<S_EFFECT_REGISTRATION*>(p);
    p += recordsBytes;
    for (uint32_t i = 0; i < bufferCount; ++i) {
        list->m_pBuffers[i].build.pBatches = reinterpret_cast<S_EFFECT_BATCH*>(p);
        p += batchBytes;
    }
    list->m_ppBuckets = reinterpret_cast<S_EFFECT_REGISTRATION**>(p);
    // The second half of the bucket array, one tail slot per bucket.
    list->m_ppTails = list->m_ppBuckets + list->m_nBucketCount;
    if (shader) {
        shader->AddRef();
        list->m_pShader = shader;
    }
    for (uint32_t i = 0; i < bufferCount; ++i) {
        S_EFFECT_LIST_BUFFER& b = list->m_pBuffers[i];
        b.pStream = device->CreateVertexStream(nullptr, static_cast<uint32_t>(streamBytes), kDynamicStream);
        if (!b.pStream) {
            // Streams not yet created are still null from the zeroed block, and Destroy skips
            // them, so a half-made list can be torn down the same way as a complete one.
            list->Destroy();
            return nullptr;
        }
        b.build.nStreamBytes = static_cast<uint32_t>(streamBytes);
    }
    return list;
}

void CDX9EffectDisplayList::Destroy()
{
    if (m_pShader)
        m_pShader->Release();
    m_pShader = nullptr;
    for (uint32_t i = 0; i < m_nBufferCount; ++i) {
        S_EFFECT_LIST_BUFFER& b = m_pBuffers[i];
        if (!b.pStream)
            continue;
        UnlockStream(b);
        // The slot is cleared while the stream pointer is still valid for the comparison, before
        // the list gives up its reference.
        if (m_pDevice->GetStreamBinding(0).pStream == b.pStream)
            m_pDevice->SetVertexStream(0, nullptr, 0, 0);
        ReleaseRef(b.pStream);
    }
    ReleaseRef(m_pDevice);
    DeleteCriticalSection(&m_Lock);
    // Copied out first, because members may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CDX9EffectDisplayList();
    allocator->Free(this);
}

void CDX9EffectDisplayList::SetLights(S_EFFECT_DRAW_STATE& state, const CSceneContext* context) const
{
    // Init zeroes the light direction and colour, so every path that finds no light leaves the
    // state unlit.
    state.Init();
    if (!context) {
        state.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        return;
    }
    const uint32_t capacity = context->GetCapacity();
    const uint32_t count = context->GetCountWord();
    // The smaller of the lights in use and the lights there is room for. Only the first record is
    // read, so what matters is whether both are above zero.
    const uint32_t lights = LightCountOf(count, LIGHT_DIRECTIONAL) < LightCountOf(capacity, LIGHT_DIRECTIONAL)
                                ? LightCountOf(count, LIGHT_DIRECTIONAL)
                                : LightCountOf(capacity, LIGHT_DIRECTIONAL);
    if (lights > 0) {
        const S_VECTOR4* light = context->GetRecords(LIGHT_DIRECTIONAL);
        state.lightDirection = light[0];
        state.lightColor = light[1];
    }
    // The ambient slot follows every light record the buffer has room for; a context without
    // one, or whose ambient is not set, lights with white.
    const S_VECTOR4* ambient = context->GetAmbientSlot();
    if (ambient && (count & kLightAmbientBit))
        state.ambient = *ambient;
    else
        state.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
}

bool CDX9EffectDisplayList::Begin(uint32_t n, const S_CAMERA& camera, const S_FOG* fog, CSceneContext* context)
{
    // These refusals come before anything is changed, so a failed Begin leaves the frame in
    // progress intact.
    if (m_nBeginCount != 0 || n == 0 || !CEffectCameraQEL2::IsUsable(camera))
        return false;
    // Nothing waits here: a buffer still being filled or drawn is not taken. The lists are
    // filled and drawn on the one main thread, so a wait for a busy buffer could never end.
    const uint32_t next = (m_nCurrent + 1) % m_nBufferCount;
    S_EFFECT_LIST_BUFFER& b = m_pBuffers[next];
    // A ready buffer that was built but not drawn may be overwritten. Its stream can still be
    // locked from the earlier Begin, hence the unlock that follows.
    if (b.nState != kBufferFree && b.nState != kBufferReady)
        return false;
    UnlockStream(b);
    void* vertices = nullptr;
    // Discarding lets the driver supply fresh memory while the GPU may still read the old
    // contents.
    if (FAILED(b.pStream->GetBuffer()->Lock(0, 0, &vertices, D3DLOCK_DISCARD)) || !vertices) {
        b.nState = kBufferFree;
        return false;
    }
    // The list moves to the new buffer only once the lock has succeeded; after a failure the
    // previous buffer stays current.
    m_nCurrent = next;
    b.build.pVertices = static_cast<S_EFFECT_VERTEX*>(vertices);
    b.nState = kBufferFilling;
    b.build.nBatchCount = 0;

    m_Camera.SetCamera(&camera);
    const S_CAMERA& c = m_Camera;
    S_EFFECT_DRAW_STATE& ds = b.build.drawState;
    SetLights(ds, context);
    b.camera = c;
    if (fog) {
        static_assert(sizeof(S_FOG) == sizeof(S_EFFECT_FOG), "the fog record is copied whole");
        std::memcpy(&b.fog, fog, sizeof(b.fog));
    } else {
        b.fog.nMode = 0;
    }
    b.anListWords[0] = m_anListWords[0];
    b.anListWords[1] = m_anListWords[1];
    b.build.viewProjection = c.mViewProjection;

    S_MATRIX44 inverseView;
    // The rows of the inverse view matrix are the camera's axes and position in world space.
    MatrixInverseRigid(&inverseView, c.mView);
    CopyRow(ds.cameraRight, inverseView, 0);
    CopyRow(ds.cameraUp, inverseView, 1);
    CopyRow(ds.cameraBack, inverseView, 2);
    CopyRow(ds.eye, inverseView, 3);
    // Must follow both SetLights and the axis copies, since it packs colours from the light, the
    // ambient and the camera right and up vectors.
    ds.UpdateLighting(c.mView);

    m_nBeginCount = n;
    m_pTag = nullptr;
    m_pChain = nullptr;
    // Makes the logarithmic depth range one unit long. With near 1 and far 1024, log2 of the ratio
    // is 10 and the scale is 0.1.
    m_fDepthScale = 1.0f / FastLog2(c.fFar / c.fNear);
    m_nHighest = 0;
    m_nUsed = 0;
    // The tails need no clearing, because a tail is read only when its bucket has a head, and the
    // first insertion sets it.
    std::memset(m_ppBuckets, 0, sizeof(*m_ppBuckets) * m_nBucketCount);
    return true;
}

void CDX9EffectDisplayList::CEffectRegister::Register(const S_EFFECT_PRIMITIVE* item, float depth, const void*)
{
    m_pList->Register(item, depth);
}

void CDX9EffectDisplayList::Register(const S_EFFECT_PRIMITIVE* item, float depth)
{
    if (!item || m_nBeginCount == 0)
        return;
    // With a scale of 0.1, depth 0.5 gives -1 x 0.1 + 1 = 0.9, which is bucket 57 of 64. Depth 1
    // gives t = 1 and is dropped, so accepted depths lie below 1, and larger t means farther away.
    const float t = FastLog2(depth) * m_fDepthScale + 1.0f;
    // Written so that NaN is dropped too.
    if (!(t >= 0.0f && t < 1.0f))
        return;
    EnterCriticalSection(&m_Lock);
    uint32_t b = static_cast<uint32_t>(t * float(m_nBucketCount));
    // Keeps the index inside the array even if the float product reaches the bucket count.
    if (b >= m_nBucketCount)
        b = m_nBucketCount - 1;
    S_EFFECT_REGISTRATION* r = nullptr;
    if (m_nUsed < m_nCapacity) {
        r = &m_pRecords[m_nUsed++];
        if (b > m_nHighest)
            m_nHighest = b;
    } else if (b < m_nHighest) {
        // Full: the nearer item takes a record of the farthest bucket.
        r = m_ppBuckets[m_nHighest];
        m_ppBuckets[m_nHighest] = NextOf(r);
        if (!m_ppBuckets[m_nHighest]) {
            // Looks for the next occupied bucket but stops at b, which is about to receive the
            // record. With highest 9, b 3 and bucket 5 occupied the result is 5; with nothing
            // between, it is 3.
            uint32_t h = m_nHighest - 1;
            while (h > b && !m_ppBuckets[h])
                --h;
            m_nHighest = h;
        }
    }
    if (r) {
        r->node.pItem = item;
        r->node.pTextureSet = m_pTag;
        r->t = t;
        // New records go in front, so the tail changes only when the bucket was empty. Items
        // within a bucket are not sorted by t.
        if (m_ppBuckets[b]) {
            r->node.pNext = &m_ppBuckets[b]->node;
        } else {
            r->node.pNext = nullptr;
            m_ppTails[b] = r;
        }
        m_ppBuckets[b] = r;
    }
    LeaveCriticalSection(&m_Lock);
}

void CDX9EffectDisplayList::DrawEffectObject(CEffectObject* object)
{
    if (!object || m_nBeginCount == 0)
        return;
    // Set before the containers draw, because Register stamps the current tag on each record. It
    // stays in force for later registrations until another object or Begin changes it.
    m_pTag = object->GetTextureSet();
    for (uint32_t i = 0; i < object->GetContainerCount(); ++i)
        object->GetContainer(i)->Draw(&m_Register, &m_Camera);
}

bool CDX9EffectDisplayList::End(CEffectRenderer* renderer)
{
    EnterCriticalSection(&m_Lock);
    // The zero test comes first so that a surplus End cannot wrap the counter. After Begin(2) the
    // first End returns false and the second one builds.
    if (m_nBeginCount == 0 || --m_nBeginCount != 0) {
        LeaveCriticalSection(&m_Lock);
        return false;
    }
    // Far to near: every bucket's chain goes in front of the chains of the buckets below it.
    S_EFFECT_REGISTRATION* chain = nullptr;
    for (uint32_t b = 0; b <= m_nHighest && b < m_nBucketCount; ++b) {
        S_EFFECT_REGISTRATION* head = m_ppBuckets[b];
        if (!head)
            continue;
        // If bucket 0 holds A and bucket 2 holds B then C, the chain is first A and then B, C, A.
        // Each tail link is overwritten, so the buckets no longer end separately after this.
        m_ppTails[b]->node.pNext = chain ? &chain->node : nullptr;
        chain = head;
    }
    m_pChain = chain;
    S_EFFECT_LIST_BUFFER& buffer = m_pBuffers[m_nCurrent];
    // An empty frame still calls Build, with a null chain, and still becomes ready.
    if (renderer)
        renderer->Build(chain ? &chain->node : nullptr, &buffer.build, m_nCapacity);
    buffer.nState = kBufferReady;
    LeaveCriticalSection(&m_Lock);
    return true;
}

bool CDX9EffectDisplayList::Draw(CEffectRenderer* renderer, uint32_t stencilMask)
{
    S_EFFECT_LIST_BUFFER& buffer = m_pBuffers[m_nCurrent];
    // Only a built buffer is drawn; one still being filled draws nothing rather than waiting: on
    // the one main thread that fills and draws the lists, the wait could never end.
    if (!renderer || buffer.nState != kBufferReady)
        return false;
    // Direct3D 9 needs the vertex buffer unlocked before it is drawn from.
    UnlockStream(buffer);
    buffer.nState = kBufferDrawing;
    const bool ok = renderer->Render(&buffer, m_pShader, stencilMask);
    // Freed whether or not rendering succeeded, so a second Draw without another Begin and End
    // returns false.
    buffer.nState = kBufferFree;
    return ok;
}

} // namespace qel2
