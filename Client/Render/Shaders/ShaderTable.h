#pragma once
// The game's shader table: 50 slots filled once at start-up from a fixed list of 49 rows. A row
// either pairs a high-level vertex program with a pixel program (both loaded by file index and
// shared through two caches) or creates one material shader from a shader file of group 0x0401.
// Renderers address shaders only by slot number. The table also owns the shadow mapper that the
// shadow caster of slot 42 draws for.
#include <cstdint>
#include <map>

class CGameShadowMapper;
class CParamBlock;
class IFileDataManager;

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9HLVertexShader;
class CDX9System;
class CShader;
class ISceneShadowMapper;
} // namespace qel2

constexpr int kShaderSlotCount = 50;
constexpr int kShaderBuildRowCount = 49;
constexpr int kShaderCreatorCount = 20;
constexpr uint32_t kShaderFileGroup = 0x04010000u; // file id = group | (index & 0xFFFF)

// Slot numbers the renderers use.
enum EShaderSlot : int32_t {
    SHADER_SLOT_SKY_DOME = 0,         // 0 to 5: sky and clouds
    SHADER_SLOT_STARS = 6,
    SHADER_SLOT_BLOB_SHADOW = 7,
    SHADER_SLOT_BEAM = 8,
    SHADER_SLOT_TERRAIN_HQ = 9,       // terrain layers: high quality, shader, fixed function
    SHADER_SLOT_TERRAIN = 10,
    SHADER_SLOT_TERRAIN_FIXED = 11,
    SHADER_SLOT_OBJECT = 13,          // "STD"
    SHADER_SLOT_OBJECT_FIXED = 14,
    SHADER_SLOT_OBJECT_T0 = 15,       // "STD-T0"
    SHADER_SLOT_OBJECT_T0_FIXED = 16,
    SHADER_SLOT_SCENERY = 17,         // far scenery
    SHADER_SLOT_SCENERY_FIXED = 18,
    SHADER_SLOT_WATER_ANIM = 19,      // "CWATER"
    SHADER_SLOT_WATER_ANIM_PROJ = 20,
    SHADER_SLOT_WATER_SCROLL = 21,    // "SWATER"
    SHADER_SLOT_WATER_SCROLL_PROJ = 22,
    SHADER_SLOT_WATER_FIXED = 23,
    SHADER_SLOT_TRUNK = 24,           // "TRUNK"
    SHADER_SLOT_TRUNK_FIXED = 25,
    SHADER_SLOT_LEAF = 26,            // "LEAF"
    SHADER_SLOT_LEAF_FIXED = 27,
    SHADER_SLOT_SHADOW_CASTER = 42,
    SHADER_SLOT_WATER_STEP = 43,      // 43 and 44: pixel programs only
};

// A high-level pair. It holds no references: the programs belong to the table's caches.
struct CShaderPair {
    qel2::CDX9HLVertexShader* pVertex;
    qel2::CDX9HLPixelShader* pPixel;
};

// One filled slot: a material shader (one reference held) or a pair, never both.
struct S_SHADER_SLOT {
    qel2::CShader* pShader;
    CShaderPair* pPair;
    int32_t nShadowVariant; // 1: set 0 entry 1 is the shadowed variant (SelectShadowVariant)
};

enum EShaderSlotKind : int32_t { SHADER_KIND_MATERIAL = 0, SHADER_KIND_PAIR = 1 };
constexpr int32_t kShadowCasterCreator = -1; // slot 42's row: not a creator of the table

// A build row: seven 32-bit integers.
struct S_SHADER_SLOT_DESC {
    int32_t nSlot;
    int32_t nKind;          // EShaderSlotKind
    int32_t nCreator;       // 0..19, or kShadowCasterCreator
    uint32_t nFileIndex;    // material shader file index
    int32_t nShadowVariant;
    uint32_t nVertexFile;   // program file indices, 0 = none
    uint32_t nPixelFile;
};

// The 49 build rows in build order (slot 47 has none).
extern const S_SHADER_SLOT_DESC g_aShaderBuildRows[kShaderBuildRowCount];

class CShaderTable;
// A creator takes the row's file index and returns a new material shader (one reference) or null.
using PFN_SHADER_CREATOR = qel2::CShader* (*)(CShaderTable& table, uint32_t fileIndex);
extern const PFN_SHADER_CREATOR g_apfnShaderCreators[kShaderCreatorCount];

class CShaderTable {
public:
    CShaderTable() = default;
    ~CShaderTable();
    CShaderTable(const CShaderTable&) = delete;
    CShaderTable& operator=(const CShaderTable&) = delete;

    // Where shaders come from: the engine system (main allocator), the device and the data
    // files. Set before Build; null members make every load answer null.
    void SetSources(qel2::CDX9System* system, qel2::CDX9GraphicsDevice* device, IFileDataManager* files);

    // Creates the shadow mapper and builds the 49 rows in order. Always true; a slot that fails
    // stays empty or holds a record with no shader.
    bool Build();
    // Builds one row into its slot, replacing what the slot held. False when the row's slot,
    // kind or creator is out of range, or its material shader could not be made.
    bool BuildSlot(const S_SHADER_SLOT_DESC& row);
    // Cached program loading by file index (0 = none); null when the file is missing or bad.
    qel2::CDX9HLVertexShader* LoadVertexShader(uint32_t index);
    qel2::CDX9HLPixelShader* LoadPixelShader(uint32_t index);
    // Slot 42's shader: the shadow caster bound to the table's shadow mapper; null without one.
    qel2::CShader* CreateShadowCasterShader(uint32_t index);
    // Switches every shadow-variant slot whose file offers the wanted entry of parameter set 0
    // (1 with shadow, 0 without) to that entry.
    void SelectShadowVariant(bool withShadow);
    // Releases every slot, both program caches and the shadow mapper. Harmless twice.
    void Release();

    // Lookups by slot; null for an empty slot or a slot number out of range.
    const S_SHADER_SLOT* GetSlot(int32_t slot) const;
    qel2::CShader* GetShader(int32_t slot) const;
    qel2::CDX9HLVertexShader* GetVertexProgram(int32_t slot) const;
    qel2::CDX9HLPixelShader* GetPixelProgram(int32_t slot) const;
    qel2::ISceneShadowMapper* GetShadowMapper() const;
    CGameShadowMapper* GetGameShadowMapper() const { return m_pShadowMapper; }
    // The shared blocks the creators hand on: the "wtDRange" block of the water shader in a
    // slot, the waving block of the waving shader in a slot; null when absent.
    CParamBlock* GetDepthRangeBlock(int32_t slot) const;
    CParamBlock* GetWavingBlock(int32_t slot) const;

    qel2::CDX9System* GetSystem() const { return m_pSystem; }
    qel2::CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    IFileDataManager* GetFiles() const { return m_pFiles; }
    size_t GetCachedVertexProgramCount() const { return m_VertexCache.size(); }
    size_t GetCachedPixelProgramCount() const { return m_PixelCache.size(); }

private:
    void ClearSlot(int32_t slot);
    // Reads a whole program file into the main allocator; size receives its bytes.
    const uint8_t* ReadProgramFile(uint32_t index, uint32_t* size, void** buffer);

    S_SHADER_SLOT* m_apSlots[kShaderSlotCount] = {};
    CGameShadowMapper* m_pShadowMapper = nullptr;
    std::map<uint32_t, qel2::CDX9HLVertexShader*> m_VertexCache;
    std::map<uint32_t, qel2::CDX9HLPixelShader*> m_PixelCache;
    qel2::CDX9System* m_pSystem = nullptr;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    IFileDataManager* m_pFiles = nullptr;
};
