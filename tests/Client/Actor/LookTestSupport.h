#pragma once
// Tables for the look and motion tests: a game table set filled row by row, item rows, motion
// flags and link keys, installed as the looks' tables while the object lives; and characters
// whose appearance the tests set field by field.
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Actor/Looks/PlayerLook.h"
#include "Client/Data/GameTableSet.h"
#include "Client/Data/ModelDataResources.h"

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace looktest {

// For tests whose worlds hold no look tables, so that no look initialises there: the look the
// program makes for a character is kept without its parts and counts as made, so that the
// models exist.
class CLooksWithoutTables : public IActorLookFactory {
public:
    CLooksWithoutTables() { m_pPrevious = SetActorLookFactory(this); }
    ~CLooksWithoutTables() override { SetActorLookFactory(m_pPrevious); }
    CActorLook* CreateLook(CActor& actor, CActorModel& model) override
    {
        ::CreateLook(model, actor);
        return model.GetLook();
    }

private:
    IActorLookFactory* m_pPrevious = nullptr;
};

class CLookTables : public IActorLookTables {
public:
    CLookTables()
    {
        Columns(m_Set.m_Skt, 4);
        Columns(m_Set.m_Cmt, 8);
        Columns(m_Set.m_Pcp, 6);
        Columns(m_Set.m_Pct, 7);
        Columns(m_Set.m_Mst, 4);
        Columns(m_Set.m_Npc2, 2);
        Columns(m_Set.m_Npct, 3);
        m_pPrevious = SetActorLookTables(this);
    }
    ~CLookTables() override { SetActorLookTables(m_pPrevious); }

    const CGameTableSet* GetTableSet() const override { return &m_Set; }
    bool FindItemRow(int32_t id, S_ITEM_ROW& row) const override
    {
        auto it = items.find(id);
        if (it == items.end())
            return false;
        row = it->second;
        return true;
    }
    bool FindLinkKey(int32_t id, S_WAPT_RECORD& record) const override
    {
        auto it = linkKeys.find(id);
        if (it == linkKeys.end())
            return false;
        record = it->second;
        return true;
    }
    int32_t GetMotionFlags(int32_t action, int32_t variant, int32_t weapon) const override
    {
        auto it = motionFlags.find(std::make_tuple(action, variant, weapon));
        return it == motionFlags.end() ? 0 : it->second;
    }

    // Rows: keys and the first element's bytes.
    void Row(CTaggedTable& table, std::vector<int32_t> keys, const void* element, uint32_t size)
    {
        std::vector<S_TAGGED_KEY> k;
        for (int32_t v : keys)
            k.push_back({1, v});
        auto leaf = std::make_unique<CTaggedTableLeaf>(size);
        leaf->Append(static_cast<const uint8_t*>(element), 1);
        table.Insert(k.data(), std::move(leaf));
    }
    void Item(int32_t id, std::vector<int32_t> words)
    {
        S_ITEM_ROW row;
        for (size_t i = 0; i < words.size() && i < 12; ++i)
            row.anWords[i] = words[i];
        items[id] = row;
    }
    // An item row from its fields: drawn flag, kind, group, number, variant, colour.
    void Item(int32_t id, int32_t drawn, int32_t kind, int32_t group, int32_t number, int32_t variant, int32_t colour = 0)
    {
        Item(id, {drawn, kind, group, number, variant, colour, 0, 0, 0, 0, 0, 0});
    }
    void Base(std::vector<int32_t> keys, uint16_t modelId)
    {
        S_BODY_METRICS m = {};
        m.nBaseModelId = modelId;
        m.anWeaponNodes[0] = 9;
        m.anWeaponNodes[1] = 13;
        m.fScaleXZ = 1.0f;
        m.fScaleY = 1.0f;
        Row(m_Set.m_Skt, keys, &m, sizeof(m));
    }
    void Pcp(std::vector<int32_t> keys, int32_t style, int32_t modelId)
    {
        const int32_t e[2] = {style, modelId};
        Row(m_Set.m_Pcp, keys, e, sizeof(e));
    }
    void Pct(std::vector<int32_t> keys, std::vector<int32_t> ids)
    {
        int32_t e[6] = {};
        for (size_t i = 0; i < ids.size() && i < 6; ++i)
            e[i] = ids[i];
        Row(m_Set.m_Pct, keys, e, sizeof(e));
    }
    // A worn item: its row and the PCP and PCT rows of gender g.
    void Wearable(int32_t id, int32_t kind, int32_t group, int32_t number, int32_t variant, int32_t gender,
                  int32_t style, int32_t modelId, int32_t colour = 0)
    {
        Item(id, 0, kind, group, number, variant, colour);
        Pcp({group, variant, kind, number, 0, gender}, style, modelId);
        Pct({group, gender, number, variant, kind, 0, colour}, {modelId + 1000});
    }
    // A weapon: its row and its normal form's rows (and the drawn form's when drawnKind is set).
    void Weapon(int32_t id, int32_t kind, int32_t number, int32_t variant, int32_t modelId, int32_t drawnKind = 0,
                int32_t drawnNumber = 0, int32_t drawnModel = 0)
    {
        Item(id, {drawnKind ? 1 : 0, kind, 0, number, variant, 0, 0, 0, drawnKind, 0, drawnNumber, variant});
        Pcp({999, variant, kind, number, 0, 0}, 0, modelId);
        Pct({999, 0, number, variant, kind, 0, 0}, {modelId + 1000});
        if (drawnKind) {
            Pcp({999, variant, drawnKind, drawnNumber, 0, 0}, 0, drawnModel);
            Pct({999, 0, drawnNumber, variant, drawnKind, 0, 0}, {drawnModel + 1000});
        }
    }
    void Hair(int32_t item, int32_t mode, int32_t gender, int32_t modelId)
    {
        Pcp({999, item, 0, 0, mode, gender}, 0, modelId);
        Pct({999, gender, 0, item, 0, mode, 0}, {modelId + 1000});
    }
    void Face(int32_t item, int32_t lookByte, int32_t gender, int32_t modelId)
    {
        Pcp({800 + item, lookByte, 1, 0, 0, gender}, 0, modelId);
        Pct({800 + item, gender, 0, lookByte, 1, 0, 0}, {modelId + 1000});
    }
    // What a player look of gender g needs to dress a character of default appearance besides
    // its base row: the worn rows of the default body, hands and legs (items 13, 15 and 16, whose
    // item rows the test may have given already), hair item 0 and face item 0 with look byte 0.
    void Dressable(int32_t gender, int32_t modelId)
    {
        const int32_t defaults[3][2] = {{13, PART_BODY}, {15, PART_HAND}, {16, PART_LEG}};
        for (const auto& d : defaults) {
            if (items.find(d[0]) == items.end())
                Item(d[0], 0, d[1], 1, d[0], 0);
            const S_ITEM_ROW& row = items[d[0]];
            const int32_t kind = row.anWords[1], group = row.anWords[2], number = row.anWords[3];
            const int32_t variant = row.anWords[4], colour = row.anWords[5];
            Pcp({group, variant, kind, number, 0, gender}, 0, modelId);
            Pct({group, gender, number, variant, kind, 0, colour}, {modelId + 1000});
        }
        Hair(0, 1, gender, modelId);
        Hair(0, 2, gender, modelId);
        Face(0, 0, gender, modelId);
    }
    // A motion row of eight keys whose entry has the motion id, tilt type and weapon window.
    void Motion(std::vector<int32_t> keys, uint16_t motionId, uint8_t tilt = 0, float windowStart = 0.0f,
                float windowEnd = 0.0f)
    {
        uint8_t e[208] = {};
        std::memcpy(e, &motionId, 2);
        e[4] = tilt;
        std::memcpy(e + 12, &windowStart, 4);
        std::memcpy(e + 80, &windowEnd, 4);
        Row(m_Set.m_Cmt, keys, e, sizeof(e));
    }

    CGameTableSet m_Set;
    std::map<int32_t, S_ITEM_ROW> items;
    std::map<int32_t, S_WAPT_RECORD> linkKeys;
    std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> motionFlags;

private:
    static void Columns(CTaggedTable& table, int32_t n)
    {
        std::vector<S_TAGGED_COLUMN> columns(static_cast<size_t>(n));
        for (auto& c : columns)
            c.nPresent = 1;
        table.SetColumns(n, columns.data());
    }
    IActorLookTables* m_pPrevious = nullptr;
};

} // namespace looktest
