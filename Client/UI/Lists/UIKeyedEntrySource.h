#pragma once
// The list source whose rows are addressed by key: row r is the entry whose key is r + the key
// base. An entry shows a game item (its icon, name and number) or its own image, text and number.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <list>

// What an entry reads of a game item: its id (its icon is UI image id + 414) and its name.
struct S_UI_ITEM_RECORD {
    int32_t nItemId = 0;
    const wchar_t* pszName = nullptr;
};

class CUIKeyedEntrySource : public IUIDataSource {
public:
    static constexpr int32_t kIconBase = 414;
    static constexpr int kTextChars = 32;
    static constexpr int kNegativeText = 388;   // text table 3
    static constexpr int kCountText = 1283;     // text table 3, one number
    static constexpr size_t kBufferChars = 1024;

    struct S_ENTRY {
        const S_UI_ITEM_RECORD* pItem = nullptr;
        int32_t nNumber = 0;
        int32_t nSpare = 0;
        int32_t nKey = 0;
        wchar_t awcText[kTextChars + 1] = {};
        int32_t nOwnImage = 0;
        int32_t nOwnNumber = 0;
        int32_t nEnabled = 1;
        int32_t nCustom = 0;
    };

    int32_t GetCount() override { return static_cast<int32_t>(m_Entries.size()); }
    int32_t GetColumnCount() override { return 3; }
    int32_t GetColumnKind(int32_t column) override { return column == 0 ? 1 : 0; }
    float GetCellWidth(int32_t column) override { return column == 0 ? 20.0f : 14.0f; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    int32_t GetEntryId(int32_t row) override;
    bool IsRowEnabled(int32_t row) override;
    void Clear() override;
    int32_t GetDragImage(int32_t row) override;
    int32_t GetDragData(int32_t /*row*/) override { return m_nDragValue; }
    bool CanDrag(int32_t row) override;

    void AddEntry(int32_t spare, int32_t k);
    bool HasKey(int32_t k) const;
    void RemoveEntry(int32_t k);
    // A bounded copy: at most 32 characters of the text are kept.
    void SetEntry(int32_t key, int32_t ownImage, int32_t ownNumber, const wchar_t* text);
    void ClearEntry(int32_t key, const S_UI_ITEM_RECORD* item, int32_t number);
    void SetEntryValue(int32_t key, int32_t value);

    void SetKeyBase(int32_t base) { m_nKeyBase = base; }
    int32_t GetKeyBase() const { return m_nKeyBase; }
    void SetDragValue(int32_t value) { m_nDragValue = value; }
    const S_ENTRY* FindEntryByKey(int32_t key) const;

private:
    S_ENTRY* FindByKey(int32_t key);
    S_ENTRY* FindRow(int32_t row) { return FindByKey(row + m_nKeyBase); }

    std::list<S_ENTRY> m_Entries;
    int32_t m_nKeyBase = 0;
    int32_t m_nDragValue = 0;
    wchar_t m_awcBuffer[kBufferChars] = {};
};
