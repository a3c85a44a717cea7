#pragma once
// The game's own small effect objects (projectiles, trails, beams, markers, decals): seven
// fixed pools of plain records, one per object type 0..6, each with a free list and an active
// list. Handler modules take records and give them back in constant time; every frame the
// effect-command task runs the active records' update callbacks. Nothing is allocated after
// construction.
#include <cstddef>
#include <cstdint>

#include "Client/Render/EffectPrimitives.h"

namespace qel2 {
class CDX9GraphicsDevice;
struct S_CAMERA;
} // namespace qel2

constexpr int kEffectObjTypeCount = 7;
// Bytes of a type-0 record that belong to the handler module that uses it.
constexpr size_t kEffectObjTypeBytes = 192;

// The type-0 record of the handler modules: the common layout and the module's own bytes.
struct S_EFFECT_HANDLER_OBJ : S_EFFECT_OBJ {
    uint8_t abTypeData[kEffectObjTypeBytes];
};

class CEffectList {
public:
    static constexpr uint32_t kPoolSizes[kEffectObjTypeCount] = {100, 80, 100, 100, 20, 100, 40};

    CEffectList();
    ~CEffectList();
    CEffectList(const CEffectList&) = delete;
    CEffectList& operator=(const CEffectList&) = delete;

    // Empties the active lists and rebuilds every free list from its pool, so that records are
    // handed out from the end of each pool towards its start.
    void ResetEffectLists();
    // Null when the type's pool is exhausted or the type lies outside 0..6 (after a debugger
    // line).
    S_EFFECT_OBJ* GetEffectObj(int type);
    // Null, and a record that is not active (released twice), are ignored; returns the record
    // (null for a type outside 0..6, after a debugger line).
    S_EFFECT_OBJ* ReleaseEffectObj(S_EFFECT_OBJ* record, int type);
    // Every active record's callback, types 0 to 6; a callback may release its own record.
    void UpdateEffectLists(float dt);

    S_EFFECT_OBJ* GetActiveHead(int type) const;
    uint32_t CountActive(int type) const;
    // The pool's record of an index (tests check the hand-out order); null past the pool.
    S_EFFECT_OBJ* GetPoolRecord(int type, uint32_t index) const;
    // Bytes of one record of a type (the records of a pool lie back to back).
    static size_t GetRecordSize(int type);

    // The drawing of types 1 to 6 (EffectList_Draw.cpp). Made when the effect render module
    // starts: resets the lists, loads the effect texture set and, on a device with vertex and
    // pixel shader 2.0, makes the built-in programs and the primitive kinds. False when the
    // texture set or any program or kind cannot be made.
    bool CreateEffectShaders(qel2::CDX9GraphicsDevice* device);
    bool AreEffectShadersAvailable() const { return m_nShadersMade != 0; }
    void ReleaseEffectShaders();
    // Types 1 to 6, in this order, each between its Begin and End; nothing without the shaders.
    void DrawEffectLists(qel2::CDX9GraphicsDevice* device, const qel2::S_CAMERA& camera);
    void SetEffectBlendMode(int32_t mode, qel2::CDX9GraphicsDevice* device)
    {
        m_Primitives.SetEffectBlendMode(mode, device);
    }
    CEffectPrimitives& GetPrimitives() { return m_Primitives; }

private:
    S_EFFECT_OBJ* RecordAt(int type, uint32_t index) const;
    // The programs and kinds of the primitives, when they were made.
    void ReleasePrograms();

    uint8_t* m_apPools[kEffectObjTypeCount] = {};
    S_EFFECT_OBJ* m_apActive[kEffectObjTypeCount] = {};
    S_EFFECT_OBJ* m_apFree[kEffectObjTypeCount] = {};
    CEffectPrimitives m_Primitives;
    int32_t m_nShadersMade = 0;
};
