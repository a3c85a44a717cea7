#pragma once
// The rows of the server list: each server's name and load text, grey while it cannot be
// chosen.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <string>
#include <vector>

struct S_SERVER_VIEW;

struct S_SERVER_LIST_ROW {
    int32_t nId = 0;
    std::wstring Name;
    int32_t nLoadState = 0;
};

class CServerListSource : public IUIDataSource {
public:
    static constexpr int32_t kNoRowState = 5;

    CServerListSource();

    // The load state of a server: 0 closed (state 0), 1 state 8, then by load / capacity for
    // state 9: 2 below 0.7 (or no capacity), 3 below 0.9, 4 above; 2 for every other state.
    static int32_t LoadStateOf(const S_SERVER_VIEW& server);
    // Whether a server of that load state may be chosen.
    static bool IsOpen(int32_t loadState) { return loadState != 0 && loadState != 1; }

    // False (nothing added) for an empty name or a state above 4.
    bool AddRow(int32_t id, const wchar_t* name, int32_t loadState);
    // The load state of a row, 5 out of range.
    int32_t GetRowState(int32_t row) const;
    const S_SERVER_LIST_ROW* GetRow(int32_t row) const;

    int32_t GetCount() override { return static_cast<int32_t>(m_Rows.size()); }
    int32_t GetColumnCount() override { return 2; }
    int32_t GetColumnKind(int32_t /*column*/) override { return 0; }
    intptr_t GetCell(int32_t row, int32_t column, int32_t* pStyle) override;
    int32_t GetEntryId(int32_t row) override;
    void Clear() override { m_Rows.clear(); }

private:
    std::vector<S_SERVER_LIST_ROW> m_Rows;
};
