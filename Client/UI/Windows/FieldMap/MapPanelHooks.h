#pragma once
// The map panel's operations that belong to the field map's boards and drawing right: ending a
// placement or a marker drag, enabling the drawing buttons, resetting the panel and following a
// change of group. They work on the panel's controls through IMapPanelControls, which the map
// panel implements (tests supply their own).
#include <cstdint>

class CFieldMapBoards;
class CMarkerEntry;

constexpr int32_t kTextTakeDrawRight = 359;

class IMapPanelControls {
public:
    virtual ~IMapPanelControls() = default;
    // 0, 1 or 2; mode 2 is the board-editing mode.
    virtual int GetPanelMode() = 0;
    virtual bool IsPlacing() = 0;
    // The map view's two placement points back to their start; mouse capture released.
    virtual void EndPlacementOnView() = 0;
    // The marker being dragged, null when no drag is in progress.
    virtual CMarkerEntry* GetDraggedMarker() = 0;
    virtual int GetDragMode() = 0;
    virtual void ForgetDraggedMarker() = 0;
    // The three drawing buttons (0, 1, 2).
    virtual void EnableDrawButton(int index, bool enable) = 0;
    // The take/release button.
    virtual void EnableTakeButton(bool enable) = 0;
    virtual void ClearTakeToggle() = 0;
    virtual void SetTakeCaption(int32_t textId) = 0;
    // Both labels emptied.
    virtual void ClearLabels() = 0;
};

// The own character's group as the panel sees it: mode 1 raid, 2 party, anything else none.
struct S_MAP_GROUP_STATE {
    int32_t nGroupMode = 0;
    bool bPartyLeader = false;
    bool bRaidColumn0 = false;     // in column 0 of the own raid party
    bool bLeadsRaidParty = false;
};

class CMapPanelHooks {
public:
    CMapPanelHooks(IMapPanelControls& panel, CFieldMapBoards& boards) : m_Panel(panel), m_Boards(boards) {}

    void EndPlacement();
    void RefreshDrawButtons(const S_MAP_GROUP_STATE& group);
    // The formation controller's reset; the controller clears the last editor afterwards.
    void Reset(const S_MAP_GROUP_STATE& group);
    void OnGroupChanged(const S_MAP_GROUP_STATE& group);

private:
    static bool IsGrouped(const S_MAP_GROUP_STATE& group) { return group.nGroupMode == 1 || group.nGroupMode == 2; }

    IMapPanelControls& m_Panel;
    CFieldMapBoards& m_Boards;
};
