#include "Client/UI/Windows/FieldMap/MapBoard.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The cell index of a pixel coordinate. Callers pass only finite positions far below 2^31: the
// conversion of a NaN, infinite or huge value to int64 is undefined.
int64_t CellIndex(float v)
{
    return static_cast<int64_t>(std::floor(static_cast<double>(v) / CMapBoard::kCellPixels));
}

} // namespace

CMapBoard::CMapBoard()
{
    RefillKeyPool();
}

CMapBoard::~CMapBoard() = default;

void CMapBoard::RefillKeyPool()
{
    m_KeyPool.clear();
    for (int k = 1; k <= kMaxMarkers; ++k)
        m_KeyPool.push_back(static_cast<uint8_t>(k));
}

bool CMapBoard::SetupGrid(float width, float height)
{
    if (!(width > 0.0f) || !(height > 0.0f) || width > kMaxImagePixels || height > kMaxImagePixels)
        return false;
    m_nRows = static_cast<int32_t>(std::ceil(height / kCellPixels));
    m_nColumns = static_cast<int32_t>(std::ceil(width / kCellPixels));
    m_Grid.assign(static_cast<size_t>(m_nRows), std::vector<std::vector<CMarkerEntry*>>(static_cast<size_t>(m_nColumns)));
    return true;
}

const std::vector<CMarkerEntry*>& CMapBoard::GetCell(int32_t row, int32_t column) const
{
    static const std::vector<CMarkerEntry*> s_Empty;
    return InGrid(row, column) ? m_Grid[static_cast<size_t>(row)][static_cast<size_t>(column)] : s_Empty;
}

bool CMapBoard::InGrid(int64_t row, int64_t column) const
{
    return row >= 0 && row < m_nRows && column >= 0 && column < m_nColumns;
}

bool CMapBoard::PlaceEntry(CMarkerEntry* entry)
{
    // A non-finite or huge position would reach CellIndex's int64 conversion, which is undefined
    // for it, so such an entry is refused.
    if (entry == nullptr || !std::isfinite(entry->GetX()) || !std::isfinite(entry->GetY()) ||
        std::fabs(entry->GetX()) > kMaxImagePixels * 4 || std::fabs(entry->GetY()) > kMaxImagePixels * 4)
        return false;
    float x = entry->GetX(), y = entry->GetY();
    int64_t c0 = CellIndex(x - 5.0f), r0 = CellIndex(y - 5.0f);
    int64_t c1 = CellIndex(x + 5.0f), r1 = CellIndex(y + 5.0f);
    // Each move recomputes only the index it tested; the others keep the values computed
    // before it, as the map panel expects entries near the right and bottom edges to sit.
    if (r0 < 0) {
        y = 5.0f;
        r0 = CellIndex(y - 5.0f);
    } else if (r0 >= m_nRows) {
        y -= 10.0f;
        r0 = CellIndex(y - 5.0f);
    }
    if (c0 < 0) {
        x = 5.0f;
        c0 = CellIndex(x - 5.0f);
    } else if (c0 >= m_nColumns) {
        x -= 10.0f;
        c0 = CellIndex(x - 5.0f);
    }
    if (r1 < 0) {
        y = 10.0f;
        r1 = CellIndex(y + 5.0f);
    } else if (r1 >= m_nRows) {
        y -= 5.0f;
        r1 = CellIndex(y + 5.0f);
    }
    if (c1 < 0) {
        x = 10.0f;
        c1 = CellIndex(x + 5.0f);
    } else if (c1 >= m_nColumns) {
        x -= 5.0f;
        c1 = CellIndex(x + 5.0f);
    }
    entry->SetPosition(x, y, false);
    // A position far beyond the grid keeps an index outside it after the single moves: the
    // grid has exactly rows x columns cells, so such an entry is refused.
    if (!InGrid(r0, c0) || !InGrid(r1, c1))
        return false;
    auto put = [&](int64_t r, int64_t c) {
        m_Grid[static_cast<size_t>(r)][static_cast<size_t>(c)].push_back(entry);
        entry->AddCell(static_cast<int32_t>(r), static_cast<int32_t>(c));
    };
    put(r0, c0);
    if (r0 < r1)
        put(r1, c0);
    if (c0 < c1)
        put(r0, c1);
    if (r0 < r1 && c0 < c1)
        put(r1, c1);
    return true;
}

bool CMapBoard::UnplaceEntry(CMarkerEntry* entry)
{
    if (entry == nullptr)
        return false;
    for (const S_MAP_CELL_REF& cell : entry->GetCells()) {
        if (!InGrid(cell.nRow, cell.nColumn))
            return false;
        std::vector<CMarkerEntry*>& list = m_Grid[static_cast<size_t>(cell.nRow)][static_cast<size_t>(cell.nColumn)];
        auto it = std::find(list.begin(), list.end(), entry);
        if (it != list.end())
            list.erase(it);
    }
    entry->ClearCells();
    return true;
}

CMarkerEntry* CMapBoard::FindMarker(int key) const
{
    auto it = m_Markers.find(key);
    return it != m_Markers.end() ? it->second.get() : nullptr;
}

CMarkerEntry* CMapBoard::AddMarker(const S_MARKER_DESC& desc)
{
    if (m_KeyPool.empty())
        return nullptr;
    auto free = std::find(m_KeyPool.begin(), m_KeyPool.end(), desc.key);
    if (free == m_KeyPool.end())
        return nullptr;
    m_KeyPool.erase(free);

    auto entry = std::make_unique<CMarkerEntry>();
    entry->SetKey(desc.key);
    entry->SetPosition(desc.x, desc.y, false);
    entry->SetKind(desc.kind);
    entry->SetLetter(desc.letter);
    entry->SetName(desc.name);
    entry->SetType(MAP_ENTRY_MARKER);
    // A marker never links to itself: a self link would make its own deletion read freed memory.
    CMarkerEntry* prev = desc.prevKey != desc.key ? FindMarker(desc.prevKey) : nullptr;
    CMarkerEntry* next = desc.nextKey != desc.key ? FindMarker(desc.nextKey) : nullptr;
    entry->SetPrev(prev);
    entry->SetNext(next);
    if (!PlaceEntry(entry.get())) {
        m_KeyPool.push_back(desc.key);
        return nullptr;
    }
    CMarkerEntry* added = entry.get();
    m_Markers[desc.key] = std::move(entry);
    // The neighbours now point at the new marker; a marker they pointed at before loses its
    // link back to them, so that no two markers claim the same neighbour.
    if (prev != nullptr) {
        if (CMarkerEntry* displaced = prev->GetNext(); displaced != nullptr && displaced != added &&
                                                       displaced->GetPrev() == prev)
            displaced->SetPrev(nullptr);
        prev->SetNext(added);
    }
    if (next != nullptr) {
        if (CMarkerEntry* displaced = next->GetPrev(); displaced != nullptr && displaced != added &&
                                                       displaced->GetNext() == next)
            displaced->SetNext(nullptr);
        next->SetPrev(added);
    }
    return added;
}

void CMapBoard::DeleteMarker(int key)
{
    auto it = m_Markers.find(key);
    if (it == m_Markers.end())
        return;
    CMarkerEntry* entry = it->second.get();
    // No marker keeps a link to the one that goes.
    for (auto& other : m_Markers) {
        if (other.second->GetPrev() == entry)
            other.second->SetPrev(nullptr);
        if (other.second->GetNext() == entry)
            other.second->SetNext(nullptr);
    }
    UnplaceEntry(entry);
    m_Markers.erase(it);
    m_KeyPool.push_back(static_cast<uint8_t>(key));
}

void CMapBoard::DeleteChain(int key)
{
    // The keys of both links are read before each delete; the previous side goes first, then
    // the walk continues with the next side. Every delete removes a marker, so the walk ends.
    std::vector<int> pending{key};
    int steps = 0;
    while (!pending.empty() && steps <= 2 * kMaxMarkers) {
        const int k = pending.back();
        pending.pop_back();
        ++steps;
        CMarkerEntry* entry = FindMarker(k);
        if (entry == nullptr)
            continue;
        const int prevKey = entry->GetPrevKey();
        const int nextKey = entry->GetNextKey();
        DeleteMarker(k);
        if (nextKey != 0)
            pending.push_back(nextKey);
        if (prevKey != 0)
            pending.push_back(prevKey);
    }
}

void CMapBoard::Clear()
{
    for (auto& m : m_Markers)
        UnplaceEntry(m.second.get());
    m_Markers.clear();
    RefillKeyPool();
}

bool CMapBoard::AddSorted(std::vector<std::unique_ptr<CMarkerEntry>>& list, std::unique_ptr<CMarkerEntry> entry)
{
    if (!entry || !PlaceEntry(entry.get()))
        return false;
    list.push_back(std::move(entry));
    std::stable_sort(list.begin(), list.end(), [](const std::unique_ptr<CMarkerEntry>& a, const std::unique_ptr<CMarkerEntry>& b) {
        return a->GetPriority() < b->GetPriority();
    });
    return true;
}

bool CMapBoard::AddFixedObject(std::unique_ptr<CMarkerEntry> entry)
{
    return AddSorted(m_FixedObjects, std::move(entry));
}

bool CMapBoard::AddObject(std::unique_ptr<CMarkerEntry> entry)
{
    return AddSorted(m_AddedObjects, std::move(entry));
}

void CMapBoard::ClearAddedObjects()
{
    for (auto& object : m_AddedObjects) {
        for (auto& row : m_Grid)
            for (auto& cell : row)
                cell.erase(std::remove(cell.begin(), cell.end(), object.get()), cell.end());
        object->Reset();
    }
    m_AddedObjects.clear();
}

void CMapBoard::Reset()
{
    m_FixedObjects.clear();
    m_AddedObjects.clear();
    m_Markers.clear();
    RefillKeyPool();
    for (auto& row : m_Grid)
        for (auto& cell : row)
            cell.clear();
}

std::vector<CMarkerEntry*> CMapBoard::CollectChain(CMarkerEntry* start)
{
    std::vector<CMarkerEntry*> chain;
    if (start == nullptr)
        return chain;
    std::set<const CMarkerEntry*> seen{start};
    chain.push_back(start);
    for (CMarkerEntry* p = start->GetPrev(); p != nullptr && chain.size() < size_t(kMaxMarkers) && seen.insert(p).second;
         p = p->GetPrev())
        chain.push_back(p);
    for (CMarkerEntry* p = start->GetNext(); p != nullptr && chain.size() < size_t(kMaxMarkers) && seen.insert(p).second;
         p = p->GetNext())
        chain.push_back(p);
    return chain;
}
