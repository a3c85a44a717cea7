#pragma once
// What the looks and the model motions read of the actor task's data: the tagged tables, the
// item rows, the link keys, the body-shape tables and the motion flags. The actor task
// implements it and the game set-up installs it; tests install their own tables. With nothing
// installed there are no tables (looks cannot be made, motions are not found).
#include <cstdint>

class CGameTableSet;
class CBodyShapeTables;
struct S_WAPT_RECORD;

// The words of an item row that the looks read: 0 drawn-form flag, 1 kind, 2 model group,
// 3 model number, 4 variant, 5 colour, 6 hit sound kind, 8 drawn kind, 10 drawn model number,
// 11 drawn variant.
struct S_ITEM_ROW {
    int32_t anWords[12] = {};
};

class IActorLookTables {
public:
    virtual ~IActorLookTables() = default;
    virtual const CGameTableSet* GetTableSet() const { return nullptr; }
    virtual const CBodyShapeTables* GetBodyShapes() const { return nullptr; }
    // The item table's row of an item id; false for ids without a row. The program's tables read
    // the item image from the table cache.
    virtual bool FindItemRow(int32_t itemId, S_ITEM_ROW& row) const;
    // The link-key record of an id; false without one.
    virtual bool FindLinkKey(int32_t id, S_WAPT_RECORD& record) const;
    // The flags of a motion triple (bit 1: the weapons are hidden during the motion); 0 without a row.
    virtual int32_t GetMotionFlags(int32_t action, int32_t variant, int32_t weaponFlag) const;
};

// The installed tables; never null.
IActorLookTables& GetActorLookTables();
// Installs the tables (null restores the default); returns the previous ones (null for the default).
IActorLookTables* SetActorLookTables(IActorLookTables* tables);
