/*
 * Loads the master table and serves the tables embedded in it by id. Load reads and inflates the
 * file, LoadMasterImage takes over the bytes and relocates one table per master row, and GetTable
 * finds the master row and uses its number as the index into that list. All these tables point
 * into the one master image, so pointers from GetTable end with Unload or the next load.
 */
#include "Client/Data/DataTableRegistry.h"

#include "Client/Data/CompressedContainer.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/WholeFileRead.h"

#include <cstring>
#include <utility>

CDataTableRegistry g_DataTableRegistry;

int CDataTableRegistry::LoadMasterImage(std::vector<uint8_t> image)
{
    Unload();
    // Stored in the member before relocating, because the tables keep pointers into these bytes.
    m_MasterImage = std::move(image);
    // The master table has exactly one key column, the table id.
    if (!m_Master.Relocate(m_MasterImage.data(), m_MasterImage.size()) || m_Master.GetKeyColumnCount() != 1) {
        m_Master = CDataTable();
        m_MasterImage.clear();
        return 0;
    }
    const uint32_t rows = m_Master.GetRowCount();
    m_Tables.assign(rows, CDataTable());
    for (uint32_t r = 0; r < rows; ++r) {
        size_t room = 0;
        const uint8_t* embedded = m_Master.GetCell(r, 0, 0, &room);
        // The limit is the rest of the master image, not the embedded table's own length.
        if (embedded)
            m_Tables[r].Relocate(embedded, room);
    }
    return 1;
}

void CDataTableRegistry::Unload()
{
    m_Mtt.Clear();
    m_Tables.clear();
    m_Master = CDataTable();
    m_MasterImage.clear();
    m_MasterImage.shrink_to_fit();
}

const CDataTable* CDataTableRegistry::GetTable(uint32_t tableId) const
{
    // Keys compare as signed values, so id 0xE4C0FFA5 is negative and sorts before 0x03433C54.
    const int32_t key = static_cast<int32_t>(tableId);
    const CTableRowRef row = m_Master.FindRow(&key);
    if (!row.IsValid() || static_cast<size_t>(row.m_nRow) >= m_Tables.size())
        return nullptr;
    const CDataTable& t = m_Tables[static_cast<size_t>(row.m_nRow)];
    return t.IsRelocated() ? &t : nullptr;
}

int CDataTableRegistry::Load(IFileDataManager& files)
{
    std::vector<uint8_t> packed;
    if (!ReadWholeDataFile(files, kMasterTableFileId, packed) || packed.empty())
        return 0;
    void* block = nullptr;
    uint32_t size = 0;
    const int result = InflateContainer(packed.data(), static_cast<uint32_t>(packed.size()), &block, &size,
                                        datafile::kMaxWholeFileSize);
    std::vector<uint8_t> image;
    if (result == CONTAINER_OK && block)
        image.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    // Freed before the result is tested, since a failed inflate may also hand out a block.
    FreeContainerBuffer(block);
    if (result != CONTAINER_OK || image.empty())
        return 0;
    if (!LoadMasterImage(std::move(image)))
        return 0;
    // The MTT10001 table decides the result; the master table stays loaded when it fails.
    return ReadTaggedTableFile<TaggedTag::Mtt>(m_Mtt, files);
}

CTableRowRef FindActorClassRowByKey(uint8_t classCode, uint16_t classSubId, int32_t value, int32_t kind)
{
    if (value == 0)
        return CTableRowRef();
    const CDataTable* table = g_DataTableRegistry.GetTableE4C0FFA5();
    // FindRow reads as many key values as the table has key columns, so the count must match the
    // array below.
    if (!table || table->GetKeyColumnCount() != 4)
        return CTableRowRef();
    const int32_t key[4] = {classCode, classSubId, value, kind};
    return table->FindRow(key);
}
