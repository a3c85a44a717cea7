#pragma once
// The four global text tables (file ids 0x03080001..0x03080004) and the text index
// (0x03080005) that maps message ids below 20000 to texts of table 4. The getters never fail:
// a text that is not there reads as "?".
#include <cstdint>
#include <vector>

class IFileDataManager;

constexpr uint32_t kTextTableFileIdBase = 0x03080000u;
constexpr int kTextIndexSize = 20000;
// Largest text table file that is read; bigger files count as missing.
constexpr uint32_t kTextTableMaxFileSize = 262139;

#pragma pack(push, 1)
struct S_TEXT_INDEX_RECORD {
    int32_t m_nMessageId;  // +0 a negative id ends the file
    int32_t m_nTextNumber; // +4 index entry of table 4
    int32_t m_nKind;       // +8 1 or 2; other values ignore the record
};
#pragma pack(pop)
static_assert(sizeof(S_TEXT_INDEX_RECORD) == 12, "text index record is 12 bytes");

// The file image of 0x03080000 + n through the data-file manager; empty when the file is
// missing or its size is 0 or above kTextTableMaxFileSize.
std::vector<uint8_t> ReadTextTableFile(IFileDataManager& files, int n);

void LoadTextTable1(IFileDataManager& files);
void LoadTextTable2(IFileDataManager& files);
void LoadTextTable3(IFileDataManager& files);
void LoadTextTable4(IFileDataManager& files);
void LoadTextIndex(IFileDataManager& files);
void UnloadTextTable1();
void UnloadTextTable2();
void UnloadTextTable3();
void UnloadTextTable4();
void UnloadTextIndex();

// The loading steps over an image already in memory (table number 1..4). An empty image or a
// malformed table leaves the table unloaded. Returns whether the table is loaded.
bool LoadTextTableImage(int table, std::vector<uint8_t> image);
void LoadTextIndexImage(const std::vector<uint8_t>& image);
bool IsTextTableLoaded(int table);
bool IsTextIndexLoaded();

const wchar_t* GetText1(int index);
const wchar_t* GetText2(int index);
const wchar_t* GetText3(int index);
const wchar_t* GetText4(int index);
const wchar_t* const* GetTextSlot1(int index);
const wchar_t* const* GetTextSlot3(int index);
uint16_t GetTextParam1(int index);
// The text n strings after entry index's own string of table 1 (a list stored after its entry).
const wchar_t* GetTextInList1(int index, int n);
uint16_t GetTextParam3(int index);
// String k of list `index` (the entry's parameter counts its strings); empty outside the list.
const wchar_t* GetListText1(int index, int k);
const wchar_t* GetListText3(int index, int k);
const wchar_t* GetIndexedText(int messageId);
int GetIndexedKind(int messageId);

// Set when a loaded table's stamp differs from the program's; nothing acts on it.
bool GetTextDataMismatch();
void ClearTextDataMismatch();
