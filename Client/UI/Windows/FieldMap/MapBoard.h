#pragma once
// One marker board of the field map (one per map-info row): the fixed objects loaded from the
// tables, the objects the quest-marker code adds, and the group's markers keyed 1 to 64 that
// may be linked into chains. Every entry is also registered in a grid of 50 x 50 pixel cells of
// the map image so that the map panel finds the entries under the mouse.
#include "Client/UI/Windows/FieldMap/MarkerEntry.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// What AddMarker is given (also built from notices and replies).
struct S_MARKER_DESC {
    uint8_t key = 0;
    uint8_t kind = 0;
    int32_t prevKey = 0;
    int32_t nextKey = 0;
    float x = 0.0f;
    float y = 0.0f;
    wchar_t letter[2] = {};
    wchar_t name[CMarkerEntry::kNameUnits] = {};
};

class CMapBoard {
public:
    static constexpr int kCellPixels = 50;
    static constexpr int kMaxMarkers = 64;
    // A map image is far smaller; a larger size is refused rather than allocated.
    static constexpr float kMaxImagePixels = 65536.0f;

    CMapBoard();
    ~CMapBoard();
    CMapBoard(const CMapBoard&) = delete;
    CMapBoard& operator=(const CMapBoard&) = delete;

    // False for a width or height of 0 or less; else rows = ceil(height / 50) and columns =
    // ceil(width / 50), all cells empty.
    bool SetupGrid(float width, float height);
    int32_t GetRows() const { return m_nRows; }
    int32_t GetColumns() const { return m_nColumns; }
    const std::vector<CMarkerEntry*>& GetCell(int32_t row, int32_t column) const;

    // Moves an entry whose square reaches outside the grid back inside and registers it in the
    // one, two or four cells its square touches. False, with nothing registered, for a position
    // the moves cannot bring inside (at or beyond 50 x columns or 50 x rows).
    bool PlaceEntry(CMarkerEntry* entry);
    // Removes the entry from each recorded cell, then forgets the cells; false at a recorded
    // cell outside the grid.
    bool UnplaceEntry(CMarkerEntry* entry);

    // The new marker, or null: an empty pool, a key that is not free, or a position the grid
    // cannot hold (the key then returns to the pool). The controller shows the empty-pool text.
    CMarkerEntry* AddMarker(const S_MARKER_DESC& desc);
    bool IsKeyPoolEmpty() const { return m_KeyPool.empty(); }
    const std::deque<uint8_t>& GetKeyPool() const { return m_KeyPool; }
    CMarkerEntry* FindMarker(int key) const;
    const std::map<int, std::unique_ptr<CMarkerEntry>>& GetMarkers() const { return m_Markers; }
    // Deletes the marker of the key and every marker linked to it, either way.
    void DeleteChain(int key);
    // Deletes every marker and refills the key pool with 1..64.
    void Clear();

    bool AddFixedObject(std::unique_ptr<CMarkerEntry> entry);
    bool AddObject(std::unique_ptr<CMarkerEntry> entry);
    const std::vector<std::unique_ptr<CMarkerEntry>>& GetFixedObjects() const { return m_FixedObjects; }
    const std::vector<std::unique_ptr<CMarkerEntry>>& GetAddedObjects() const { return m_AddedObjects; }
    void ClearAddedObjects();

    // Deletes every entry of all three kinds, refills the key pool and empties every cell; the
    // grid keeps its size.
    void Reset();

    // Every marker reached from `start` along its previous links, then along its next links,
    // the start first; at most 64 and each once, so that linked keys that form a cycle end.
    static std::vector<CMarkerEntry*> CollectChain(CMarkerEntry* start);

private:
    bool InGrid(int64_t row, int64_t column) const;
    bool AddSorted(std::vector<std::unique_ptr<CMarkerEntry>>& list, std::unique_ptr<CMarkerEntry> entry);
    void DeleteMarker(int key);
    void RefillKeyPool();

    std::vector<std::unique_ptr<CMarkerEntry>> m_FixedObjects;
    std::vector<std::unique_ptr<CMarkerEntry>> m_AddedObjects;
    std::map<int, std::unique_ptr<CMarkerEntry>> m_Markers;
    std::deque<uint8_t> m_KeyPool;
    std::vector<std::vector<std::vector<CMarkerEntry*>>> m_Grid;
    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
};
