#pragma once
// The mission rows the type-58 control of controller 0x5001D offers: the rows of the mission
// table 0x5A1D3C79 of kind 3 (column 2) whose badge classes (columns 12-14) hold the own player's
// badge class and, with a filter set, whose column 4 equals the filter.
#include <cstdint>
#include <vector>

struct S_MATCH_RECORD
{
    int32_t nKey;
    uint8_t nColumn5;   // the low byte of the cell
    int32_t nColumn11;
    int32_t nColumn10;
    int32_t nColumn9;
    int32_t nColumn7;
    int32_t nColumn4;
};

class CMatchingRowSource {
public:
    static constexpr int32_t kMatchingKind = 3;

    // 0 = no filter.
    void SetFilter(int32_t filter) { m_nFilter = filter; }
    int32_t GetFilter() const { return m_nFilter; }
    void Rebuild();
    const std::vector<S_MATCH_RECORD>& GetRecords() const { return m_Records; }

private:
    std::vector<S_MATCH_RECORD> m_Records;
    int32_t m_nFilter = 0;
};

class CUIListView;

// A control of type code 58 (the mission list panel) answers for the row source it holds and the
// list view that shows it (null when it has none).
class IMatchingRowHolder {
public:
    static constexpr int32_t kTypeCode = 58;

    virtual CMatchingRowSource* GetMatchingRowSource() = 0;
    virtual CUIListView* GetMissionListView() = 0;

protected:
    ~IMatchingRowHolder() = default;
};
