#pragma once
// A light context: a reference-counted light buffer from the scene pool with room for a fixed
// number of lights of four kinds and an ambient colour.
#include <cstdint>

#include "Client/3D_Engine/Resource.h"
#include "Client/3D_Engine/Shaders/LightSet.h"

namespace qel2 {

class CScene;
class CShaderStateManager;

// Packing of the capacity and count words: bits 0-3 directional, 4-7 point, 8-11 spot, 12-14
// hemisphere lights, bit 15 the ambient colour.
constexpr uint32_t kLightAmbientBit = 0x8000;
uint32_t LightCountOf(uint32_t packed, int kind);
// Buffer bytes a capacity word needs.
uint32_t LightBufferBytes(uint32_t capacity);

class CSceneContext : public CResource {
public:
    // Hands the context back to its scene.
    void Destroy() override;

    // Copies min(n, capacity) records of each kind and records that many.
    void SetDirectionalLights(uint32_t n, const void* records);
    void SetHemisphereLights(uint32_t n, const void* records);
    // Only with an ambient slot: sets count bit 15 and copies the colour.
    void SetAmbient(const S_VECTOR4& color);
    // Fills the counts, records and ambient colour of a light set; its fog, camera and shadow
    // mapper are the scene's and stay as they are.
    void GetLightSet(S_LIGHT_SET* out) const;
    // Makes this context's lights current in the manager (null: only out) in place of the
    // previous context's.
    void SwitchLights(S_LIGHT_SET* out, CShaderStateManager* manager, const CSceneContext* previous) const;

    uint32_t GetCapacity() const { return m_nCapacity; }
    uint16_t GetCountWord() const { return m_nCount; }
    // How drawing applies the context: 0 its lights replace the current ones, 1 they are added
    // to the view's default lights.
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    uint8_t* GetBuffer() const { return m_pBuffer; }
    // Start of one kind's section in the buffer.
    uint8_t* GetSection(int kind) const;
    const S_VECTOR4* GetRecords(int kind) const;
    const S_VECTOR4* GetAmbientSlot() const;

private:
    friend class CScene;
    CSceneContext() = default;
    ~CSceneContext() override = default;
    void SetLights(int kind, uint32_t n, const void* records);

    CScene* m_pScene = nullptr;
    uint8_t* m_pBuffer = nullptr;
    uint32_t m_nCapacity = 0;
    uint16_t m_nCount = 0;
    int32_t m_nKind = 0;
};

}  // namespace qel2
