#pragma once
// The registry of data tables: the master table (file id 0x04030001, a data table whose rows
// hold the other tables as embedded images, keyed by a 32-bit table id) loaded once at
// start-up and searched by table id.
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/Formats/TaggedTable.h"

#include <cstdint>
#include <vector>

class IFileDataManager;

constexpr uint32_t kMasterTableFileId = 0x04030001u;

class CDataTableRegistry {
public:
    // Reads, decodes and checks the master table, then the MTT10001 tagged table. 1 on
    // success, 0 on failure.
    int Load(IFileDataManager& files);
    // Takes an already decoded master image and checks it and every embedded table. An
    // embedded table that does not fit counts as absent. 1 when the master table is usable.
    int LoadMasterImage(std::vector<uint8_t> image);
    void Unload();
    bool IsLoaded() const { return m_Master.IsRelocated(); }

    // The registered table with this id, or null.
    const CDataTable* GetTable(uint32_t tableId) const;

    const CDataTable* GetTableE4C0FFA5() const { return GetTable(0xE4C0FFA5u); }
    const CDataTable* GetTableFD38E805() const { return GetTable(0xFD38E805u); }
    const CDataTable* GetTable4CCE3371() const { return GetTable(0x4CCE3371u); }
    const CDataTable* GetTableE3347FA5() const { return GetTable(0xE3347FA5u); }
    const CDataTable* GetTable9E766DBE() const { return GetTable(0x9E766DBEu); }
    // The map names by map number (a location code >> 20): column 0 the name.
    const CDataTable* GetTable53F040C7() const { return GetTable(0x53F040C7u); }
    // The restriction table of the restricted skills (class 101 to 105): rows by restriction key.
    const CDataTable* GetTableB8973A6E() const { return GetTable(0xB8973A6Eu); }
    // The scene-play table: per scene-play value the scene event and effect kind (ScenePlayTable.h).
    const CDataTable* GetTableCE383613() const { return GetTable(0xCE383613u); }
    const CDataTable* GetItemTable() const { return GetTable(0x03433C54u); }
    // The skills usable on kind-12 targets (column 0 the row key, column 1 the target kind key)
    // and the kind keys' rows (column 1: which of the player's seven kind bytes, plus 1).
    const CDataTable* GetTable3BF21986() const { return GetTable(0x3BF21986u); }
    const CDataTable* GetTableC53BAC67() const { return GetTable(0xC53BAC67u); }
    // The recipes: column 0 the recipe id, 2 the category key, 3 the skill level it needs, then
    // eight (material item id, count) pairs from columns 4 and 5, three columns apart.
    const CDataTable* GetTable28D36947() const { return GetTable(0x28D36947u); }
    const CDataTable* GetItemTextTable() const { return GetTable(0x8D04AE52u); }
    // Item kinds by kind id: column 0 the equip class, 1 the kind code, 2 the cooldown group,
    // 3 its length, 4 the sort key.
    const CDataTable* GetItemKindTable() const { return GetTable(0xAF162A77u); }
    // Kind names by kind id: text column 0.
    const CDataTable* GetItemKindNameTable() const { return GetTable(0xBA828F1Au); }
    // Per equipment kind code: column 0 the own-player code whose byte must reach an item's
    // required code value.
    const CDataTable* GetTable8F1055BF() const { return GetTable(0x8F1055BFu); }
    // The combination table, keyed by a source item's combination code: ten columns by class.
    const CDataTable* GetTable232FEA4D() const { return GetTable(0x232FEA4Du); }
    // The MTT10001 tagged table (file 0x01050013), searched by the path following of actors.
    const CTaggedTable& GetMttTable() const { return m_Mtt; }

private:
    CTaggedTable m_Mtt;
    std::vector<uint8_t> m_MasterImage;
    CDataTable m_Master;
    std::vector<CDataTable> m_Tables; // one per master row; not relocated when it does not fit
};

extern CDataTableRegistry g_DataTableRegistry;

// The actor-class row for an actor's class code, class sub-id, value and kind value, or
// {null, 0} when value is 0 or the table is absent.
CTableRowRef FindActorClassRowByKey(uint8_t classCode, uint16_t classSubId, int32_t value, int32_t kind);
