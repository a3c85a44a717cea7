#pragma once
// What the search controller (0x50011) and the paged text controller (0x5001F) read and change of
// the game: the current location code, the search-allowed word and the three values a reset of
// the search form clears; and the paged text record (mode, page index, selected entry id) that
// the board notices set. The program installs the one over its game state at game set-up; the
// fallback answers "nowhere, nothing to page".
#include <cstdint>

class CEntryInfoPanel;
class CSearchForm;
class CUIWindow;

class ISearchSource {
public:
    virtual ~ISearchSource() = default;

    // The global location code; the map number is its top 12 bits.
    virtual int32_t GetGlobalLocationCode() const { return 0; }
    // 0 while a search request is out.
    virtual int32_t GetSearchAllowed() const { return 0; }
    // The reset of the search form clears three values of the game state.
    virtual void ClearSearchValues() {}

    // The paged text record: mode 0 none, 1 paged text; the page index; the selected entry id.
    virtual int32_t GetPagedMode() const { return 0; }
    virtual void SetPagedMode(int32_t /*mode*/) {}
    virtual int32_t GetPageIndex() const { return 0; }
    virtual void SetPageIndex(int32_t /*page*/) {}
    virtual int32_t GetSelectedEntry() const { return 0; }
    virtual void SetSelectedEntry(int32_t /*id*/) {}
};

// Never null: the fallback when nothing is installed.
ISearchSource& GetSearchSource();
// Installs the source (null puts the fallback back); returns the previous one.
ISearchSource* SetSearchSource(ISearchSource* source);

// A window of control type 36 that holds the search form, and its sub-window (null for none).
class ISearchFormWindow {
public:
    virtual CSearchForm* GetSearchForm() = 0;
    virtual CUIWindow* GetSearchSubWindow() = 0;

protected:
    ~ISearchFormWindow() = default;
};

// A control that holds the entry panel of the paged text window.
class IEntryInfoHolder {
public:
    virtual CEntryInfoPanel* GetEntryInfoPanel() = 0;

protected:
    ~IEntryInfoHolder() = default;
};
