#include "tools/DataBuilder/World/SampleSmallField.h"

#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <algorithm>

namespace tools {

namespace {

struct S_FIELD_FILES {
    std::uint32_t nMot, nTdf, nOdf, nMpf, nOlf, nOpf, nTcf;
};

S_FIELD_FILES FilesOf(std::uint32_t field)
{
    return {0x02010000 + field, 0x02020000 + field, 0x02040000 + field, 0x02050000 + field,
            0x020A0000 + field, 0x020C0000 + field, 0x020F0000 + field};
}

} // namespace

bool AddSmallField(CDataFolderWriter& writer, const S_SMALL_FIELD_DESC& field)
{
    const S_FIELD_FILES files = FilesOf(field.nField);
    bool ok = writer.AddFile(files.nTcf, BuildTcf(field.grid));
    ok = writer.AddFile(files.nTdf, BuildTdf({field.patch})) && ok;
    // The village models and their textures, written once by field 1, named again here.
    std::vector<S_MPF_MODEL_DESC> models;
    for (std::uint32_t id = kVillageCottageWalls; id < kVillageWaterSheet; ++id)
        models.push_back({static_cast<std::uint16_t>(id & 0xFFFF), {SampleVillageTextureOf(id) & 0xFFFF}});
    ok = writer.AddFile(files.nMpf, BuildMpf(models)) && ok;
    // Field 1's kinds under the same keys; a lamp is a plain object here, since these fields have
    // no lights of their own for the light group to drive.
    std::vector<S_OPF_ENTRY_DESC> entries;
    for (const S_SAMPLE_FIELD_KIND& k : SampleFieldKinds()) {
        if (std::find(field.kinds.begin(), field.kinds.end(), k.nKey) == field.kinds.end())
            continue;
        S_OPF_ENTRY_DESC e;
        e.nKey = k.nKey;
        e.boxMin = k.boxMin;
        e.boxMax = k.boxMax;
        e.nType = 1;
        e.stateKeys[0] = k.nKey;
        for (std::uint32_t model : k.models)
            e.parts.push_back({MpfModelOffset(models, model - kVillageCottageWalls), 0});
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [](const S_OPF_ENTRY_DESC& a, const S_OPF_ENTRY_DESC& b) { return a.nKey < b.nKey; });
    ok = writer.AddFile(files.nOpf, BuildOpf(entries)) && ok;
    ok = writer.AddFile(files.nOdf, BuildOdf(field.objects)) && ok;
    // The object list keys every object to its placement, so the field task gives each a node.
    std::vector<std::array<std::uint32_t, 2>> listed;
    for (const S_ODF_RECORD_DESC& o : field.objects)
        listed.push_back({o.nObjectId, o.nPlacementKey});
    ok = writer.AddFile(files.nOlf, BuildOlf(OlfObjectTable(listed))) && ok;
    // The placement octree: one node over the patch listing every object and the field.
    S_MOT_NODE_DESC root;
    root.box = field.box;
    std::vector<std::array<std::int32_t, 2>> blocks;
    for (const S_ODF_RECORD_DESC& o : field.objects)
        blocks.push_back({static_cast<std::int32_t>(o.nObjectId), 0});
    root.data[0] = FieldBlockList(blocks);
    root.data[1] = FieldBlockList({{static_cast<std::int32_t>(field.nField), 0}});
    return writer.AddFile(files.nMot, BuildMot(FieldIdCounterBlock(field.nIdCounter), {root})) && ok;
}

S_ZONE_DESC SmallFieldZone(std::uint32_t zone, std::uint32_t field)
{
    const S_FIELD_FILES files = FilesOf(field);
    S_ZONE_DESC row = {zone, 0, 0, 0};
    row.nPlacement = files.nMpf & 0xFFFF;
    row.nObjectList = files.nOlf & 0xFFFF;
    row.nObjectType = files.nOpf & 0xFFFF;
    row.nTerrain = files.nTcf & 0xFFFF;
    return row;
}

} // namespace tools
