/*
 * Keeps four text tables and the message index in globals and answers text lookups from them. The
 * file loaders read an image by number and hand it to LoadTextTableImage or LoadTextIndexImage,
 * which also take images from elsewhere. GetIndexedText turns a message id into a text number
 * through the index and then reads table 4, so both must be loaded first. Table numbers run from 1
 * to 4, their places in the array from 0 to 3.
 */
#include "Client/Data/TextTables.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/WholeFileRead.h"
#include "Client/Data/Formats/UITextTable.h"

#include <cstring>
#include <utility>

namespace {

struct S_TEXT_INDEX_ENTRY {
    int32_t m_nTextNumber;
    int32_t m_nKind;
};

CUITextTable g_aTextTables[4];
S_TEXT_INDEX_ENTRY g_aTextIndex[kTextIndexSize];
// Guards the index: before the first load its zeroed entries would pass for text number 0, which
// is a valid number.
bool g_bTextIndexLoaded = false;
bool g_bTextDataMismatch = false;
// The empty text handed out for a message id without a usable record.
wchar_t g_szIndexedTextBuffer[128];

bool ValidTable(int table) { return table >= 1 && table <= 4; }

void LoadTable(IFileDataManager& files, int table)
{
    g_aTextTables[table - 1].Clear();
    LoadTextTableImage(table, ReadTextTableFile(files, table));
}

} // namespace

bool LoadTextTableImage(int table, std::vector<uint8_t> image)
{
    if (!ValidTable(table))
        return false;
    CUITextTable& t = g_aTextTables[table - 1];
    // The old table goes before the image is looked at, so an empty or malformed image leaves no
    // table instead of the previous texts.
    t.Clear();
    if (image.empty())
        return false;
    if (!t.Attach(std::move(image)))
        return false;
    const uint32_t* stamp = texttable::kStamps[table - 1];
    // A wrong stamp does not refuse the table. The flag stays up through later loads until
    // ClearTextDataMismatch.
    if (!t.CheckStamp(stamp[0], stamp[1], stamp[2], stamp[3]))
        g_bTextDataMismatch = true;
    return true;
}

void LoadTextIndexImage(const std::vector<uint8_t>& image)
{
    for (S_TEXT_INDEX_ENTRY& e : g_aTextIndex) {
        // Any negative number means no text. Resetting each entry keeps ids of an earlier index
        // from showing through.
        e.m_nTextNumber = -2;
        e.m_nKind = 0;
    }
    // The division drops an incomplete record at the end: 30 bytes hold two records of 12.
    const size_t records = image.size() / sizeof(S_TEXT_INDEX_RECORD);
    for (size_t i = 0; i < records; ++i) {
        S_TEXT_INDEX_RECORD r;
        std::memcpy(&r, image.data() + i * sizeof(r), sizeof(r));
        // A negative id stops the reading, while an id that is too large or an unknown kind skips
        // just that record. When an id is repeated, the later usable record wins.
        if (r.m_nMessageId < 0)
            break;
        if (r.m_nMessageId < kTextIndexSize && (r.m_nKind == 1 || r.m_nKind == 2)) {
            g_aTextIndex[r.m_nMessageId].m_nTextNumber = r.m_nTextNumber;
            g_aTextIndex[r.m_nMessageId].m_nKind = r.m_nKind;
        }
    }
    g_bTextIndexLoaded = true;
}

void LoadTextTable1(IFileDataManager& files) { LoadTable(files, 1); }
void LoadTextTable2(IFileDataManager& files) { LoadTable(files, 2); }
void LoadTextTable3(IFileDataManager& files) { LoadTable(files, 3); }
void LoadTextTable4(IFileDataManager& files) { LoadTable(files, 4); }

void LoadTextIndex(IFileDataManager& files)
{
    std::vector<uint8_t> image = ReadTextTableFile(files, 5);
    // A missing file leaves the present index and its flag as they were, unlike a missing table
    // file, which leaves its table unloaded.
    if (image.empty())
        return;
    LoadTextIndexImage(image);
}

void UnloadTextTable1() { g_aTextTables[0].Clear(); }
void UnloadTextTable2() { g_aTextTables[1].Clear(); }
void UnloadTextTable3() { g_aTextTables[2].Clear(); }
void UnloadTextTable4() { g_aTextTables[3].Clear(); }
// Only the flag drops; the entries stay until the next load resets them, so readers must test the
// flag first.
void UnloadTextIndex() { g_bTextIndexLoaded = false; }

bool IsTextTableLoaded(int table) { return ValidTable(table) && g_aTextTables[table - 1].IsAttached(); }
bool IsTextIndexLoaded() { return g_bTextIndexLoaded; }

const wchar_t* GetText1(int index) { return g_aTextTables[0].GetText(index); }
const wchar_t* GetText2(int index) { return g_aTextTables[1].GetText(index); }
const wchar_t* GetText3(int index) { return g_aTextTables[2].GetText(index); }
const wchar_t* GetText4(int index) { return g_aTextTables[3].GetText(index); }
const wchar_t* const* GetTextSlot1(int index) { return g_aTextTables[0].GetTextSlot(index); }
const wchar_t* const* GetTextSlot3(int index) { return g_aTextTables[2].GetTextSlot(index); }
uint16_t GetTextParam1(int index) { return g_aTextTables[0].GetParam(index); }
const wchar_t* GetTextInList1(int index, int n) { return g_aTextTables[0].GetTextInList(index, n); }
uint16_t GetTextParam3(int index) { return g_aTextTables[2].GetParam(index); }
const wchar_t* GetListText1(int index, int k) { return g_aTextTables[0].GetListText(index, k); }
const wchar_t* GetListText3(int index, int k) { return g_aTextTables[2].GetListText(index, k); }

const wchar_t* GetIndexedText(int messageId)
{
    // An unloaded table or index, or an id out of range, gives the fallback text; an id in range
    // without a usable record gives an empty text below.
    if (!g_aTextTables[3].IsAttached() || !g_bTextIndexLoaded || messageId < 0 || messageId >= kTextIndexSize)
        return GetFallbackText();
    const int32_t number = g_aTextIndex[messageId].m_nTextNumber;
    if (number >= 0)
        return GetText4(number);
    // Each such call returns this one buffer, so it is emptied again every time.
    std::memset(g_szIndexedTextBuffer, 0, sizeof(g_szIndexedTextBuffer));
    return g_szIndexedTextBuffer;
}

int GetIndexedKind(int messageId)
{
    if (g_aTextTables[3].IsAttached() && g_bTextIndexLoaded && messageId >= 0 && messageId < kTextIndexSize &&
        g_aTextIndex[messageId].m_nKind > 0)
        return g_aTextIndex[messageId].m_nKind;
    // Kind 1 is the default when nothing is loaded, the id is out of range or its entry has kind
    // 0.
    return 1;
}

bool GetTextDataMismatch() { return g_bTextDataMismatch; }
void ClearTextDataMismatch() { g_bTextDataMismatch = false; }

std::vector<uint8_t> ReadTextTableFile(IFileDataManager& files, int n)
{
    std::vector<uint8_t> image;
    // The result of the read is not looked at; callers tell a failure by the empty image.
    ReadWholeDataFile(files, kTextTableFileIdBase + static_cast<uint32_t>(n), image, kTextTableMaxFileSize);
    return image;
}
