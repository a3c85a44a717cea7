#include "tools/DataBuilder/Effects/SampleEffectTables.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"
#include "tools/DataBuilder/Effects/SampleBeams.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"
#include "tools/DataBuilder/Characters/SampleLooks.h"
#include "tools/DataBuilder/Effects/SampleMarkerEffects.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <cstring>
#include <utility>

namespace tools {

void AddSampleEffectTables(CDataFolderWriter& writer)
{
    std::vector<S_EFFECT_DEFINITION_DESC> definitions;
    // The effects the commands name: the hit flashes of the timed actor effects (2081 and 2082, a
    // small burst on the chest: the smoke trail they once showed was thrown a body's height up and
    // trailed behind every walking talker as a long white arc),
    // the two timed effects of commands 46 and 47 (red, blue, gold and white), the warm light
    // a cast throws on its caster (2116, one of the definitions shown as a light on the model),
    // the two looping effects of skill 1001 over the one it lies on (3001 a green aura, 3002 a
    // pale burst) and the spark at the head of a bolt (2009).
    const struct {
        std::uint32_t id;
        std::uint32_t colour;
        std::uint16_t file;
        std::uint32_t priority;
        std::int32_t essential;
    } kNamed[] = {{2081, 0xFFFF4020u, kSampleEffectHitFlash, 20, 1}, {2082, 0xFF2040FFu, kSampleEffectHitFlash, 20, 1},
                  {22, 0xFFFFD040u, 1, 10, 0},   {23, 0xFFFFFFFFu, 3, 10, 0},
                  {2116, 0xFFFFC060u, 1, 20, 1}, {3001, 0xFF40FF70u, 4, 20, 1},
                  {3002, 0xFFC0FFD0u, 1, 20, 1}, {2009, 0xFFC0E0FFu, 1, 20, 0}};
    for (const auto& n : kNamed) {
        S_EFFECT_DEFINITION_DESC d;
        d.nId = n.id;
        d.nColour = n.colour;
        d.nFileIndex = n.file;
        d.nPriority = n.priority;
        d.nEssential = n.essential;
        definitions.push_back(d);
    }
    // The beams' heads glow on the caster's hand in their kind's colour (the looping aura), and
    // the decals and the point marker of the placement markers show as the aura and the spark
    // burst.
    const std::uint32_t kBeamColours[4] = {0xFF75B7FFu, 0xFFBD96FEu, 0xFFAFCD75u, 0xFF75FFD9u};
    for (std::uint32_t kind = 0; kind < 4; ++kind) {
        S_EFFECT_DEFINITION_DESC d;
        d.nId = kSampleBeamHeadFirst + kind;
        d.nColour = kBeamColours[kind];
        d.nFileIndex = static_cast<std::uint16_t>(kSampleEffectAura);
        d.nPriority = 20;
        d.nEssential = 1;
        definitions.push_back(d);
    }
    for (std::uint16_t i = 0; i < 4; ++i) {
        S_EFFECT_DEFINITION_DESC d;
        d.nId = kSampleEffectDefinitionFirst + i;
        d.nFileIndex = static_cast<std::uint16_t>(1 + i);
        d.nDrawList = i == 3 ? 0 : 1; // the ribbon effect draws in the second list
        d.nPriority = 5;
        definitions.push_back(d);
    }
    AddSampleMarkerDefinitions(definitions);
    writer.AddFile(0x05020008u, BuildEffectDefinitionTable(definitions));

    writer.AddFile(0x05020007u, BuildEffectGroupTable({{kSampleEffectGroupKey, 101, 5}, {kSampleEffectGroupKey, 102, 6}}));

    // Categories 1..3: everyday effects, actor effects (higher priority, fewer) and ambient
    // effects on their own counter.
    writer.AddFile(0x0502000Bu, BuildEffectCategoryTable({{0, 0, 120}, {1, 10, 40}, {2, -2, 20}}));

    // The map's sound-and-effect points: the looping aura with the world bank's ambience by day
    // and, over midnight, by night; a one-shot spark burst with the footstep's thump. Each
    // starts within 3000 units of the camera (the placement squares the distance); the
    // lasting ones are silent in rain and snow (weather kinds 3 to 6), the burst in snow.
    S_EFFECT_SET_DESC day;
    day.nId = kSampleEffectSetDay;
    day.nSound = kSampleAmbienceSound;
    day.nDefinition = kSampleEffectDefinitionFirst + 3; // the looping aura
    day.nDistance = 3000;
    day.nContinuous = 1;
    day.nStartTime = 600;
    day.nEndTime = 2000;
    day.fVolume = 0.8f;
    day.nMinDistance = 200;
    day.nMaxDistance = 4000;
    day.nWeatherMask = 0x78;
    S_EFFECT_SET_DESC night = day;
    night.nId = kSampleEffectSetNight;
    night.nStartTime = 2100;
    night.nEndTime = 500;
    night.fVolume = 0.5f;
    S_EFFECT_SET_DESC sparks = day;
    sparks.nId = kSampleEffectSetSparks;
    sparks.nSound = kSampleThumpSound;
    sparks.nDefinition = kSampleEffectDefinitionFirst; // the spark burst
    sparks.nContinuous = 0;
    sparks.nStartTime = 0;
    sparks.nEndTime = 0;
    sparks.nWeatherMask = 0x40;
    writer.AddFile(0x05020005u, BuildEffectSetTable({day, night, sparks}));

    // The attachment-point map: the sample body (players of model type 0, sex code 1: class 98;
    // sex code 2: class 99) keeps its aura on the chest (point set 1), its shots on the right hand
    // (2) and its hits on the chest (5); the talking template character 912 (class 3) takes its
    // hits on the chest as well.
    const S_ATTACH_POINT_DESC chest = {static_cast<std::int32_t>(kSampleBodyChestNode), 0.0f, 0.0f, 0.0f};
    const S_ATTACH_POINT_DESC hand = {static_cast<std::int32_t>(kSampleBodyRightHandNode), 0.0f, 0.0f, 0.0f};
    std::vector<S_ATTACH_BLOCK_DESC> blocks;
    for (std::uint32_t cls : {98u, 99u}) {
        blocks.push_back({AttachKey(0, cls, 1), {chest}});
        blocks.push_back({AttachKey(0, cls, 2), {hand}});
        blocks.push_back({AttachKey(0, cls, 5), {chest}});
    }
    blocks.push_back({AttachKey(912, 3, 5), {chest}});
    writer.AddFile(0x05020006u, BuildAttachmentPointMap(blocks));

    // The sword glows along its blade in the right hand.
    writer.AddFile(0x05020002u, BuildItemGlowTable({{static_cast<std::uint32_t>(kSampleSwordItem), 40, 30, 0, 0}}));
}

} // namespace tools
