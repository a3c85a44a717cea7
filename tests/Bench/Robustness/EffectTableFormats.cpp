// The effect data tables: definitions, effect sets, groups and "VECP" categories, loaded by the
// effect-command task's tables and looked up over every id the seeds name.
#include "RobustnessFormats.h"

#include "Client/Visual/Effects/EffectDataTables.h"
#include "tools/DataWriters/Effects/EffectTableWriters.h"

namespace robust {

namespace {

SFormat Table(const char* name, Bytes seed, std::vector<SField> fields,
              int (CEffectDataTables::*load)(const uint8_t*, size_t))
{
    SFormat f;
    f.name = name;
    f.copiesInput = true;
    f.seeds.push_back({std::move(seed), std::move(fields)});
    f.run = [load](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CEffectDataTables tables;
        result.accepted = (tables.*load)(p, n) != 0;
        for (uint32_t id : {0u, 1u, 7u, 2081u, 0xFFFFFFFFu}) {
            (void)tables.FindDefinition(id);
            (void)tables.FindEffectSet(id);
            for (const S_EFFECT_GROUP_ENTRY* e : tables.FindGroup(id))
                (void)e->nDefinition;
        }
        for (int32_t id : {-1, 0, 1, 2, 3, 1000000}) {
            const S_EFFECT_CATEGORY& c = tables.GetCategory(id);
            if (c.nIndex < 0 || c.nIndex > 5) {
                result.ok = false;
                result.problem = "a category outside the six counters";
            }
        }
    };
    return f;
}

} // namespace

std::vector<SFormat> EffectTableFormats()
{
    tools::S_EFFECT_DEFINITION_DESC d;
    d.nId = 7;
    tools::S_EFFECT_SET_DESC s;
    s.nId = 7;
    s.nStartTime = 2200;
    s.nEndTime = 400;
    return {
        Table("effectdef", tools::BuildEffectDefinitionTable({d, d}), {{0, 4, false}},
              &CEffectDataTables::LoadDefinitionImage),
        Table("effectset", tools::BuildEffectSetTable({s, s}), {{0, 4, false}}, &CEffectDataTables::LoadEffectSetImage),
        Table("effectgroup", tools::BuildEffectGroupTable({{1, 7, 5}, {1, 8, 6}}), {{0, 4, false}},
              &CEffectDataTables::LoadGroupImage),
        Table("vecp", tools::BuildEffectCategoryTable({{0, 0, 10}, {5, 2, 3}, {2, 1, 4}}),
              {{8, 4, false}, {12, 4, false}, {24, 4, false}}, &CEffectDataTables::LoadCategoryImage),
    };
}

} // namespace robust
