#pragma once
// The four data files of the game's visual effects, loaded whole at the effect-command task's
// reset: effect definitions (0x05020008), effect sets (0x05020005), effect groups (0x05020007)
// and effect categories ("VECP", 0x0502000B). Lookups point into the held file images.
// Record counts are bounded by the bytes the file holds; a category whose counter index lies
// outside 0..5 is answered by the default entry.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class IFileDataManager;

// Reads a whole effect data file into out; false on a missing file, a size larger than the
// stream holds, a failed allocation or a short read (out is then empty). The file is closed
// on every path.
bool ReadWholeEffectFile(IFileDataManager& files, uint32_t fileId, std::vector<uint8_t>& out);

constexpr uint32_t kEffectDefinitionFileId = 0x05020008u;
constexpr uint32_t kEffectSetFileId = 0x05020005u;
constexpr uint32_t kEffectGroupFileId = 0x05020007u;
constexpr uint32_t kEffectCategoryFileId = 0x0502000Bu;
constexpr int kEffectCategoryCount = 6;

#pragma pack(push, 1)
struct S_EFFECT_DEFINITION {
    uint32_t nId;          // +0  key
    uint32_t nUnused4;     // +4
    uint8_t nBlue;         // +8
    uint8_t nGreen;        // +9
    uint8_t nRed;          // +10
    uint8_t nAlpha;        // +11 read only by the actor lights
    uint16_t nFileIndex;   // +12 effect data file 0x05000000 | index
    uint16_t nUnused14;    // +14
    int32_t nDrawList;     // +16 0: draw list 3, else draw list 0
    uint32_t nPriority;    // +20
    int32_t nEssential;    // +24 nonzero: made even while the effects option is off
};
static_assert(sizeof(S_EFFECT_DEFINITION) == 28, "effect definition records are 28 bytes");

struct S_EFFECT_SET_ENTRY {
    uint32_t nId;            // +0  key
    uint32_t nSound;         // +4  0 = none
    uint32_t nDefinition;    // +8  0 = none
    uint32_t nDistance;      // +12 activation distance
    int32_t nContinuous;     // +16
    int32_t nStartTime;      // +20 hours x 100 + minutes, 0 = no window
    int32_t nEndTime;        // +24
    float fVolume;           // +28
    uint32_t nUnused32;      // +32
    uint32_t nMinDistance;   // +36
    uint32_t nMaxDistance;   // +40
    uint8_t nWeatherMask;    // +44 bit w: inactive in weather kind w
    uint8_t anUnused45[3];   // +45
};
static_assert(sizeof(S_EFFECT_SET_ENTRY) == 48, "effect set records are 48 bytes");

struct S_EFFECT_GROUP_ENTRY {
    uint32_t nGroupKey;    // +0
    uint32_t nDefinition;  // +4
    uint32_t nPointSet;    // +8
};
static_assert(sizeof(S_EFFECT_GROUP_ENTRY) == 12, "effect group records are 12 bytes");

struct S_EFFECT_CATEGORY {
    int32_t nIndex;           // +0 the counter (0..5) the category uses
    int32_t nPriorityOffset;  // +4
    int32_t nLimit;           // +8 live instances of that counter
};
static_assert(sizeof(S_EFFECT_CATEGORY) == 12, "effect category records are 12 bytes");
#pragma pack(pop)

// Whether an effect set with this window is active at hhmm (hours x 100 + minutes): always when
// either time is 0; from start to end inclusive, or over midnight when end < start.
bool IsEffectSetTimeActive(const S_EFFECT_SET_ENTRY& set, int32_t hhmm);

class CEffectDataTables {
public:
    using Group = std::vector<const S_EFFECT_GROUP_ENTRY*>;
    static const S_EFFECT_CATEGORY kDefaultCategory;

    // File loads (whole file through the data manager): 1, or 0 on a missing file, a failed
    // allocation, a short read or (categories) a bad header.
    int LoadDefinitions(IFileDataManager& files);
    int LoadEffectSets(IFileDataManager& files);
    int LoadGroups(IFileDataManager& files);
    int LoadCategories(IFileDataManager& files);
    // The same over a file image in memory.
    int LoadDefinitionImage(const uint8_t* data, size_t size);
    int LoadEffectSetImage(const uint8_t* data, size_t size);
    int LoadGroupImage(const uint8_t* data, size_t size);
    int LoadCategoryImage(const uint8_t* data, size_t size);

    // Null when absent; for duplicate ids the first definition and the last effect set stay.
    const S_EFFECT_DEFINITION* FindDefinition(uint32_t id) const;
    const S_EFFECT_SET_ENTRY* FindEffectSet(uint32_t id) const;
    // Never null: keys not in the table give an empty group.
    const Group& FindGroup(uint32_t key) const;
    // Never null: id 1..n gives record id - 1 when the table is loaded and the record's index
    // lies within 0..5; anything else the default {0, 0, 300}.
    const S_EFFECT_CATEGORY& GetCategory(int32_t id) const;

    size_t GetDefinitionCount() const { return m_Definitions.size(); }
    size_t GetEffectSetCount() const { return m_Sets.size(); }
    size_t GetGroupCount() const { return m_Groups.size(); }
    uint32_t GetCategoryCount() const { return m_nCategoryCount; }

    void ReleaseDefinitions();
    void ReleaseEffectSets();
    void ReleaseGroups();
    void ReleaseCategories();
    void ReleaseAll();

private:
    // Each table keeps the image it is given (the file loads hand theirs over, not a copy).
    int AdoptDefinitionImage(std::vector<uint8_t>&& image);
    int AdoptEffectSetImage(std::vector<uint8_t>&& image);
    int AdoptGroupImage(std::vector<uint8_t>&& image);
    int AdoptCategoryImage(std::vector<uint8_t>&& image);

    std::vector<uint8_t> m_DefinitionImage;
    std::vector<uint8_t> m_SetImage;
    std::vector<uint8_t> m_GroupImage;
    std::vector<uint8_t> m_CategoryImage;
    std::map<uint32_t, const S_EFFECT_DEFINITION*> m_Definitions;
    std::map<uint32_t, const S_EFFECT_SET_ENTRY*> m_Sets;
    std::map<uint32_t, Group> m_Groups;
    const S_EFFECT_CATEGORY* m_pCategories = nullptr;
    uint32_t m_nCategoryCount = 0;
};
