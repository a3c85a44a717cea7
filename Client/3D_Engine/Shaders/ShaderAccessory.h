#pragma once
// Accessories: small add-on objects that a shader file asks for by name and that live inside
// the shader's allocation. They may declare rows of the shader's accessory block and join the
// shader's creation, Begin, End, Commit, sampler binding and update. Creators register by name
// in one engine-wide list sorted by name hash.
#include "Client/3D_Engine/Shaders/ParamBlock.h"

#include <cstdint>

namespace qel2 {

class CShader;
class CShaderFile;
struct S_SHADER_ACCESSORY_ENTRY;

class CShaderAccessory {
public:
    CShaderAccessory() = default;
    CShaderAccessory(const CShaderAccessory&) = delete;
    CShaderAccessory& operator=(const CShaderAccessory&) = delete;
    // Never frees memory: accessories live in their shader's allocation.
    virtual ~CShaderAccessory() = default;

    virtual const S_PARAM_BLOCK_DESC* Attach(const S_PARAM_BLOCK_DESC* previous) { return previous; }
    virtual bool OnCreate(CShader* shader) { return (void)shader, true; }
    virtual bool OnBegin(CShader* shader) { return (void)shader, true; }
    virtual void OnEnd(CShader* shader) { (void)shader; }
    virtual void OnCommit(CShader* shader) { (void)shader; }
    virtual void OnBindSamplers(CShader* shader) { (void)shader; }
    virtual void Update(uint32_t a, uint32_t b, uint32_t c, CShader* shader) { (void)a, (void)b, (void)c, (void)shader; }
    // True when the hash and the name (terminator included) are the entry's.
    virtual bool MatchName(const char* name, uint32_t hash) const;

    CShaderAccessory* GetNext() const { return m_pNext; }
    const S_SHADER_ACCESSORY_ENTRY* GetEntry() const { return m_pEntry; }
    const char* GetName() const { return m_pName; }

    // Chain operations, from the head in order.
    static CShaderAccessory* BuildChain(void* memory, uint64_t bytes, const CShaderFile* file);
    const S_PARAM_BLOCK_DESC* AttachChain(const S_PARAM_BLOCK_DESC* descriptor);
    bool OnCreateChain(CShader* shader);
    bool OnBeginChain(CShader* shader);
    void OnEndChain(CShader* shader);
    void OnCommitChain(CShader* shader);
    void OnBindSamplersChain(CShader* shader);
    void UpdateChain(uint32_t a, uint32_t b, uint32_t c, CShader* shader);
    CShaderAccessory* FindInChain(const char* name);
    void DeleteChain();

private:
    CShaderAccessory* m_pNext = nullptr;
    const S_SHADER_ACCESSORY_ENTRY* m_pEntry = nullptr;
    const char* m_pName = nullptr;
};

class CShaderAccessoryCreator {
public:
    explicit CShaderAccessoryCreator(const char* name);
    CShaderAccessoryCreator(const CShaderAccessoryCreator&) = delete;
    CShaderAccessoryCreator& operator=(const CShaderAccessoryCreator&) = delete;
    virtual ~CShaderAccessoryCreator();

    virtual uint32_t GetRowCount(const S_SHADER_ACCESSORY_ENTRY* entry) const { return (void)entry, 0; }
    virtual uint32_t GetObjectSize(const S_SHADER_ACCESSORY_ENTRY* entry) const = 0;
    virtual CShaderAccessory* Create(void* memory, const S_SHADER_ACCESSORY_ENTRY* entry) const = 0;

    uint32_t GetHash() const { return m_nHash; }
    const char* GetName() const { return m_pName; }
    CShaderAccessoryCreator* GetNext() const { return m_pNext; }

    static CShaderAccessoryCreator* GetFirst() { return s_pFirst; }
    // The creator for a name of the given hash, or null.
    static CShaderAccessoryCreator* Find(const char* name, uint32_t hash);

private:
    uint32_t m_nHash = 0;
    const char* m_pName = nullptr;
    CShaderAccessoryCreator* m_pNext = nullptr;
    static CShaderAccessoryCreator* s_pFirst;
};

// Registers the nine texture-animation creators once; later calls do nothing.
void RegisterTextureAnimationCreators();

// Scrolls the coordinates of one texture layer with the clock: its row (speed u, speed v,
// offset u, offset v) becomes the offsets of its coordinate slot in a "txTrs" row.
class CTexAnimationAccessoryBase : public CShaderAccessory {
public:
    const S_PARAM_BLOCK_DESC* Attach(const S_PARAM_BLOCK_DESC* previous) override;
    bool OnCreate(CShader* shader) override;
    void OnCommit(CShader* shader) override;
    int32_t GetCoordSlot() const { return m_nCoordSlot; }
    int32_t GetRow() const { return static_cast<int32_t>(m_Node.nFirst); }

protected:
    explicit CTexAnimationAccessoryBase(const S_PARAM_ROW_DESC* row, int32_t slot) : m_nCoordSlot(slot)
    {
        m_Node.pRows = row;
        m_Node.nCount = 1;
    }
    S_PARAM_BLOCK_DESC m_Node = {};
    int32_t m_nCoordSlot = 0;
};

// Colour layers 0 to 3: the coordinate slot is the layer number.
template <int N> class CColorTexAnimationAccTemplate : public CTexAnimationAccessoryBase {
public:
    CColorTexAnimationAccTemplate();
};

// Named slots (3, 0x80 to 0x83): the coordinate slot is found at sampler binding.
template <int N> class CShaderTexAnimationAccTemplate : public CTexAnimationAccessoryBase {
public:
    CShaderTexAnimationAccTemplate();
    void OnBindSamplers(CShader* shader) override;
};

} // namespace qel2
