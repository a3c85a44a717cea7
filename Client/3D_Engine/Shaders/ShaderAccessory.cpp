/*
 * Builds the add-on objects a shader file names and runs their hooks, and implements the ones that
 * scroll texture coordinates. A file is first measured against the list of creators; BuildChain
 * then constructs the objects in memory the caller supplies, and both pass over optional names
 * that no creator knows. Attaching the chain gives each scrolling object its row number, so it has
 * to come before creation and commit, which use that number. At commit a scrolling object combines
 * its own row with the timer row and writes the result into the control block.
 */
#include "Client/3D_Engine/Shaders/ShaderAccessory.h"

#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cmath>
#include <cstring>
#include <new>

namespace qel2 {

namespace {

// An entry with this bit set makes MeasureAccessories fail when its name has no creator; without
// the bit the entry is skipped.
constexpr uint8_t kAccessoryRequired = 0x02;

// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32.
uint32_t Round16(uint32_t n) { return (n + 15) & ~15u; }

// Truncates toward zero, so the sign survives: 1.25 gives 0.25 and -1.25 gives -0.25.
float Frac(float x) { return x - std::trunc(x); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Creators

CShaderAccessoryCreator* CShaderAccessoryCreator::s_pFirst = nullptr;

CShaderAccessoryCreator::CShaderAccessoryCreator(const char* name)
    : m_nHash(ShaderNameHash(name)), m_pName(name)
{
    // Before the first creator whose hash is not below this one.
    CShaderAccessoryCreator** at = &s_pFirst;
    // The strict comparison puts a new creator ahead of those with an equal hash, so of two with
    // the same name Find returns the one registered last.
    while (*at && (*at)->m_nHash < m_nHash)
        at = &(*at)->m_pNext;
    m_pNext = *at;
    *at = this;
}

CShaderAccessoryCreator::~CShaderAccessoryCreator()
{
    // Walks the links rather than the creators, so removing the head updates s_pFirst with no
    // special case.
    for (CShaderAccessoryCreator** at = &s_pFirst; *at; at = &(*at)->m_pNext) {
        if (*at == this) {
            *at = m_pNext;
            break;
        }
    }
}

CShaderAccessoryCreator* CShaderAccessoryCreator::Find(const char* name, uint32_t hash)
{
    if (!name)
        return nullptr;
    for (CShaderAccessoryCreator* c = s_pFirst; c; c = c->m_pNext) {
        // The list ascends by hash, so nothing further on can match.
        if (c->m_nHash > hash)
            return nullptr;
        // Different names can share a hash; the string comparison decides.
        if (c->m_nHash == hash && std::strcmp(c->m_pName, name) == 0)
            return c;
    }
    return nullptr;
}

// Adds up the rows and bytes the file's accessories need. It must use the same lookup and rounding
// as BuildChain, or a block of the measured size would not hold the chain. The outputs are written
// only on success, and either may be null.
bool CShaderFile::MeasureAccessories(uint32_t* rows, uint32_t* bytes) const
{
    // Summed in 64 bits so that many entries cannot wrap past the limits tested below.
    uint64_t r = 0, b = 0;
    for (uint32_t i = 0; i < GetAccessoryCount(); ++i) {
        const char* name = nullptr;
        const S_SHADER_ACCESSORY_ENTRY* e = GetAccessoryEntry(i, &name);
        if (!e)
            return false;
        const CShaderAccessoryCreator* c = CShaderAccessoryCreator::Find(name, e->nNameHash);
        if (!c) {
            if (e->nFlags & kAccessoryRequired)
                return false;
            continue;
        }
        r += c->GetRowCount(e);
        b += Round16(c->GetObjectSize(e));
    }
    // The accessory block holds at most 64 rows.
    if (r > CParamBlock::kMaxRows || b > 0x10000000u)
        return false;
    if (rows)
        *rows = static_cast<uint32_t>(r);
    if (bytes)
        *bytes = static_cast<uint32_t>(b);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Chains

bool CShaderAccessory::MatchName(const char* name, uint32_t hash) const
{
    return m_pEntry && name && m_pName && hash == m_pEntry->nNameHash && std::strcmp(name, m_pName) == 0;
}

// Constructs the accessories one after another in the caller's memory, in file order. Null means
// either failure or simply nothing to build. Each object keeps pointers to its entry and name
// inside the file's image, so the file has to outlive the chain.
CShaderAccessory* CShaderAccessory::BuildChain(void* memory, uint64_t bytes, const CShaderFile* file)
{
    if (!memory || !file || !file->GetAccessoryCount())
        return nullptr;
    uint8_t* cursor = static_cast<uint8_t*>(memory);
    uint64_t left = bytes;
    CShaderAccessory* head = nullptr;
    CShaderAccessory* last = nullptr;
    for (uint32_t i = 0; i < file->GetAccessoryCount(); ++i) {
        const char* name = nullptr;
        const S_SHADER_ACCESSORY_ENTRY* e = file->GetAccessoryEntry(i, &name);
        const CShaderAccessoryCreator* c = e ? CShaderAccessoryCreator::Find(name, e->nNameHash) : nullptr;
        if (!c)
            continue;
        const uint32_t size = Round16(c->GetObjectSize(e));
        // The size is tested before Create, which is not told how much room is left. On failure
        // the objects already built are destroyed, but the memory stays with the caller.
        CShaderAccessory* a = size <= left ? c->Create(cursor, e) : nullptr;
        if (!a) {
            if (head)
                head->DeleteChain();
            return nullptr;
        }
        a->m_pNext = nullptr;
        a->m_pEntry = e;
        a->m_pName = name;
        if (last)
            last->m_pNext = a;
        else
            head = a;
        last = a;
        // Steps by the rounded size, so every object starts a multiple of 16 bytes from the start
        // of the block.
        cursor += size;
        left -= size;
    }
    return head;
}

// Passes the descriptor through each accessory, which may put its own node in front; the result is
// the newest node, linked back to the one passed in.
const S_PARAM_BLOCK_DESC* CShaderAccessory::AttachChain(const S_PARAM_BLOCK_DESC* descriptor)
{
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        descriptor = a->Attach(descriptor);
    return descriptor;
}

// Stops at the first accessory that refuses; those before it have already run and are not undone
// here.
bool CShaderAccessory::OnCreateChain(CShader* shader)
{
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        if (!a->OnCreate(shader))
            return false;
    return true;
}

bool CShaderAccessory::OnBeginChain(CShader* shader)
{
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        if (!a->OnBegin(shader))
            return false;
    return true;
}

void CShaderAccessory::OnEndChain(CShader* shader)
{
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        a->OnEnd(shader);
}

void CShaderAccessory::OnCommitChain(CShader* shader)
{
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        a->OnCommit(shader);
}

void CShaderAccessory::OnBindSamplersChain(CShader* shader)
{
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        a->OnBindSamplers(shader);
}

void CShaderAccessory::UpdateChain(uint32_t a, uint32_t b, uint32_t c, CShader* shader)
{
    for (CShaderAccessory* x = this; x; x = x->m_pNext)
        x->Update(a, b, c, shader);
}

CShaderAccessory* CShaderAccessory::FindInChain(const char* name)
{
    if (!name)
        return nullptr;
    const uint32_t hash = ShaderNameHash(name);
    for (CShaderAccessory* a = this; a; a = a->m_pNext)
        if (a->MatchName(name, hash))
            return a;
    return nullptr;
}

void CShaderAccessory::DeleteChain()
{
    CShaderAccessory* a = this;
    while (a) {
        // The link lies inside the object, so it is read before the destructor runs.
        CShaderAccessory* next = a->m_pNext;
        a->~CShaderAccessory();
        a = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Texture animation

const S_PARAM_BLOCK_DESC* CTexAnimationAccessoryBase::Attach(const S_PARAM_BLOCK_DESC* previous)
{
    m_Node.pNext = previous;
    // Rows continue where the previous node ends: after a node with first row 4 and count 2 this
    // one gets row 6, and with no previous node it gets row 0.
    m_Node.nFirst = previous ? previous->nFirst + previous->nCount : 0;
    m_Node.nCount = 1;
    return &m_Node;
}

bool CTexAnimationAccessoryBase::OnCreate(CShader* shader)
{
    CParamBlock* block = shader ? shader->GetAccessoryBlock() : nullptr;
    if (block) {
        // Zero speed and zero offset leave the layer unscrolled until someone sets the row. A
        // shader without an accessory block is not an error.
        const float zero[4] = {0, 0, 0, 0};
        block->SetVector(GetRow(), zero);
    }
    return true;
}

void CTexAnimationAccessoryBase::OnCommit(CShader* shader)
{
    // Slots 0 to 7 only: a slot of 8 or more would write the light-count rows.
    const int32_t a = m_nCoordSlot;
    if (!shader || a < 0 || a >= 8)
        return;
    CParamBlock* control = shader->GetStateManager()->GetBlock(SSB_CONTROL);
    CParamBlock* own = shader->GetAccessoryBlock();
    // Two coordinate slots share a row: slot 5 uses the third row from CR_TX_TRS01, in components
    // 2 and 3.
    const int32_t d = a / 2 + CR_TX_TRS01;
    if (!own || !(control->GetBoundMask() & (uint64_t(1) << d)))
        return;
    if (!(own->GetDirtyMask() & (uint64_t(1) << GetRow())))
        return;
    const float* r = own->GetRow(GetRow())->value.f;
    const float* t = control->GetRow(CR_TIMER)->value.f;
    // The inner Frac drops whole turns before the multiplication, which keeps the float small and
    // precise; with a whole t[1] this does not change the fraction. For speed 0.5, offset 0.25 and
    // t = (2, 4, 3): Frac(1.5) * 4 + 0.25 + 1 = 3.25, giving 0.25.
    const float u = Frac(Frac(t[2] * r[0]) * t[1] + r[2] + t[0] * r[0]);
    const float v = Frac(Frac(t[2] * r[1]) * t[1] + r[3] + t[0] * r[1]);
    float value[4];
    // Starts from the current row so that the other slot's pair is kept.
    std::memcpy(value, control->GetRow(d)->value.f, sizeof(value));
    value[(a & 1) * 2 + 0] = u;
    value[(a & 1) * 2 + 1] = v;
    control->SetVector(d, value);
}

namespace {

const S_PARAM_ROW_DESC kColourRows[4] = {
    {"txC0", 0, PARAM_FLOAT4, 0}, {"txC1", 0, PARAM_FLOAT4, 0}, {"txC2", 0, PARAM_FLOAT4, 0}, {"txC3", 0, PARAM_FLOAT4, 0}};
const S_PARAM_ROW_DESC kNormalRow = {"txNm", 0, PARAM_FLOAT4, 0};
const S_PARAM_ROW_DESC kShaderRows[4] = {
    {"txS0", 0, PARAM_FLOAT4, 0}, {"txS1", 0, PARAM_FLOAT4, 0}, {"txS2", 0, PARAM_FLOAT4, 0}, {"txS3", 0, PARAM_FLOAT4, 0}};

// 3 is tested first because masking would also turn it into index 3, the row meant for 0x83; 0x80
// to 0x83 mask to 0 to 3.
constexpr const S_PARAM_ROW_DESC* ShaderRow(int n) { return n == 3 ? &kNormalRow : &kShaderRows[n & 3]; }

} // namespace

template <int N> CColorTexAnimationAccTemplate<N>::CColorTexAnimationAccTemplate()
    : CTexAnimationAccessoryBase(&kColourRows[N], N)
{
}

template <int N> CShaderTexAnimationAccTemplate<N>::CShaderTexAnimationAccTemplate()
    : CTexAnimationAccessoryBase(ShaderRow(N), 0)
{
}

// Takes the slot from the first sampler record whose nSlotA is N, shifted by the shader's base.
// With no match the slot keeps its value, 0 after construction.
template <int N> void CShaderTexAnimationAccTemplate<N>::OnBindSamplers(CShader* shader)
{
    const S_SHADER_SAMPLER_TABLE* table = shader ? shader->GetSamplerTable() : nullptr;
    if (!table)
        return;
    const S_SHADER_SAMPLER_RECORD* r = shader->GetFile()->GetSamplerRecords(table);
    for (uint32_t i = 0; i < table->nCount; ++i) {
        if (r[i].nSlotA == N) {
            m_nCoordSlot = r[i].nCoordSlot + shader->GetCoordSlotBase();
            return;
        }
    }
}

// The constructors are defined only in this source file, so every N used elsewhere needs an
// instantiation here.
template class CColorTexAnimationAccTemplate<0>;
template class CColorTexAnimationAccTemplate<1>;
template class CColorTexAnimationAccTemplate<2>;
template class CColorTexAnimationAccTemplate<3>;
template class CShaderTexAnimationAccTemplate<3>;
template class CShaderTexAnimationAccTemplate<0x80>;
template class CShaderTexAnimationAccTemplate<0x81>;
template class CShaderTexAnimationAccTemplate<0x82>;
template class CShaderTexAnimationAccTemplate<0x83>;

namespace {

template <class A> class CTextureAnimationAccessoryCreator : public CShaderAccessoryCreator {
public:
    explicit CTextureAnimationAccessoryCreator(const char* name) : CShaderAccessoryCreator(name) {}
    // Must agree with the single row that Attach claims.
    uint32_t GetRowCount(const S_SHADER_ACCESSORY_ENTRY*) const override { return 1; }
    uint32_t GetObjectSize(const S_SHADER_ACCESSORY_ENTRY*) const override { return sizeof(A); }
    CShaderAccessory* Create(void* memory, const S_SHADER_ACCESSORY_ENTRY*) const override
    {
        return memory ? new (memory) A() : nullptr;
    }
};

// Constructed on first registration, destroyed at exit (which unlinks them).
template <class A> void RegisterOnce(const char* name) { static CTextureAnimationAccessoryCreator<A> s_creator(name); }

} // namespace

// Has to run before files naming these accessories are measured: until then a required entry fails
// and an optional one is left out. The strings are compared exactly with the names in the files.
void RegisterTextureAnimationCreators()
{
    RegisterOnce<CColorTexAnimationAccTemplate<0>>("TexAnimationColor0");
    RegisterOnce<CColorTexAnimationAccTemplate<1>>("TexAnimationColor1");
    RegisterOnce<CColorTexAnimationAccTemplate<2>>("TexAnimationColor2");
    RegisterOnce<CColorTexAnimationAccTemplate<3>>("TexAnimationColor3");
    RegisterOnce<CShaderTexAnimationAccTemplate<3>>("TexAnimationNormalMap");
    RegisterOnce<CShaderTexAnimationAccTemplate<0x80>>("TexAnimationShader0");
    RegisterOnce<CShaderTexAnimationAccTemplate<0x81>>("TexAnimationShader1");
    RegisterOnce<CShaderTexAnimationAccTemplate<0x82>>("TexAnimationShader2");
    RegisterOnce<CShaderTexAnimationAccTemplate<0x83>>("TexAnimationShader3");
}

} // namespace qel2
