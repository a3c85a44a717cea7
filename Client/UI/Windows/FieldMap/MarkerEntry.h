#pragma once
// One entry of a marker board: a marker the group placed (keyed 1 to 64, maybe linked into a
// chain) or a fixed or added map object. The board registers it in the grid cells its 10 x 10
// pixel square touches and records those cells here.
#include <cstdint>
#include <vector>

enum EMapEntryType : int32_t {
    MAP_ENTRY_NONE = 0,          // an object row with neither a kind nor a second name
    MAP_ENTRY_MARKER = 2,
    MAP_ENTRY_OBJECT = 3,        // a fixed object with a kind
    MAP_ENTRY_NAMED_OBJECT = 6,  // a fixed object with a second name
};

struct S_MAP_CELL_REF {
    int32_t nRow = 0;
    int32_t nColumn = 0;
};

class CMarkerEntry {
public:
    static constexpr int kNameUnits = 21;  // at most 20 characters and the terminator

    CMarkerEntry() { Reset(); }

    // Every new entry starts here: no cells, position, lock, key and priority 0, kind 1, no
    // links, empty letter and name.
    void Reset();
    // With keepPrevious and the lock clear, the old position becomes the previous one first.
    void SetPosition(float x, float y, bool keepPrevious);
    // Null changes nothing.
    void SetLetter(const wchar_t* letter);
    void SetName(const wchar_t* name);
    // 0 is stored as 1.
    void SetKind(uint8_t kind) { m_nKind = kind != 0 ? kind : 1; }
    // Key of the linked marker, 0 without one.
    int GetPrevKey() const { return m_pPrev != nullptr ? m_pPrev->m_nKey : 0; }
    int GetNextKey() const { return m_pNext != nullptr ? m_pNext->m_nKey : 0; }
    void ClearCells() { m_Cells.clear(); }

    int32_t GetType() const { return m_nType; }
    void SetType(int32_t type) { m_nType = type; }
    int32_t GetLock() const { return m_nLock; }
    void SetLock(int32_t lock) { m_nLock = lock; }
    uint8_t GetKey() const { return m_nKey; }
    void SetKey(uint8_t key) { m_nKey = key; }
    uint8_t GetKind() const { return m_nKind; }
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetPrevX() const { return m_fPrevX; }
    float GetPrevY() const { return m_fPrevY; }
    const wchar_t* GetLetter() const { return m_szLetter; }
    const wchar_t* GetName() const { return m_szName; }
    int32_t GetPriority() const { return m_nPriority; }
    void SetPriority(int32_t priority) { m_nPriority = priority; }
    CMarkerEntry* GetPrev() const { return m_pPrev; }
    CMarkerEntry* GetNext() const { return m_pNext; }
    void SetPrev(CMarkerEntry* p) { m_pPrev = p; }
    void SetNext(CMarkerEntry* p) { m_pNext = p; }

    const std::vector<S_MAP_CELL_REF>& GetCells() const { return m_Cells; }
    void AddCell(int32_t row, int32_t column) { m_Cells.push_back(S_MAP_CELL_REF{row, column}); }

private:
    int32_t m_nType = MAP_ENTRY_NONE;
    int32_t m_nLock = 0;
    std::vector<S_MAP_CELL_REF> m_Cells;
    uint8_t m_nKey = 0;
    uint8_t m_nKind = 1;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fPrevX = 0.0f;
    float m_fPrevY = 0.0f;
    wchar_t m_szLetter[2] = {};
    wchar_t m_szName[kNameUnits] = {};
    int32_t m_nPriority = 0;
    CMarkerEntry* m_pPrev = nullptr;
    CMarkerEntry* m_pNext = nullptr;
};
