#pragma once
// The field map controller (7, 0x5000C): everything the map panel (9, 0x30051) draws for the map
// the own character stands on: the map image and its world frame, the own arrow and position, the
// target, the dots of NPCs, other players, raid and party members, signal pings, object icons and
// flashing event cells, group members' positions reported from elsewhere, and the marker boards
// with the drawing right. It tells the panel by task messages when the map, the current board or
// a pending placement changes.
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoardHost.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "Client/UI/Windows/FieldMap/FieldMapSource.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct S_MAP_INFO {
    CUIPoint imageSize;
    CUIPoint worldSize;
    S_UI_IMAGE image = g_EmptyUIImage;
    float fOriginX = 0.0f;
    float fOriginZ = 0.0f;
};

struct S_MAP_ICON {
    S_UI_IMAGE image = g_EmptyUIImage;
    CUIPoint position;
    uint32_t nTime = 0;
};

struct S_MAP_CELL {
    CUIPoint centre;
    int32_t nMarked = 0;
    uint32_t nTimeMarked = 0;
};

struct S_MAP_PING {
    float x = 0.0f;
    float y = 0.0f;
    int32_t nKind = 0;
    uint16_t nId = 0;
    uint32_t nTime = 0;
};

struct S_MAP_AREA_PING {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    int32_t nKind = 0;
    uint16_t nId = 0;
    uint32_t nTime = 0;
};

struct S_MEMBER_POSITION {
    CUIPoint position;
    uint32_t nTime = 0;
};

class CFieldMapController : public CUIController, private IFieldMapBoardHost {
public:
    static constexpr int32_t kId = kTaskObjectValues.nId;
    static constexpr int kMaxPings = 3;
    // The cell grid comes from table values; a map larger than 256 x 256 cells is cut there.
    static constexpr int kMaxCells = 256;
    static constexpr float kCellWorldUnits = 5000.0f;
    static constexpr int32_t kMapPanelId = 0x30051;
    static constexpr int32_t kSubAreaMap = 400;
    static constexpr int32_t kSubArea = 19;
    static constexpr int32_t kSubAreaInfoKey = 7;

    enum : int32_t {
        CMD_MAP_CHANGED = 0x60002,
        CMD_POINT_PING = 0x60003,     // 0x60003-0x60006, kinds 0-3
        CMD_AREA_PING = 0x60007,      // 0x60007-0x6000A
        CMD_MEMBER_POSITION = 0x6000B,
        CMD_OTHER_POSITION = 0x6000C,
        CMD_OTHER_WITHDRAWN = 0x6000D,
        CMD_RIGHT_TAKEN = 0x6000F,
        CMD_RIGHT_RELEASED = 0x60010,
        CMD_OBJECT_SHOWN = 0x60019,
        CMD_OBJECT_ICON = 0x6001A,
        CMD_CELL_MARKED = 0x6001B,
        CMD_ACTOR_ICON = 0x6001C,
        CMD_OBJECT_ICON_ONLY = 0x6001D,
        REPLY_PANEL = 0x6001E,
        REPLY_TAKE_RIGHT = 0x6001F,
        REPLY_RELEASE_RIGHT = 0x60020,
        REPLY_BOARD = 0x6002A,
        CMD_ACTOR_ANNOUNCED = 0x6002B,
        CMD_ACTOR_LEFT = 0x6002C,
    };
    enum : int32_t {
        REQUEST_TAKE_RIGHT = 15386,
        REQUEST_RELEASE_RIGHT = 15387,
        REQUEST_BOARD = 15397,
    };
    enum : int32_t {
        PANEL_CANCEL_PLACEMENT = 0x5007C,
        PANEL_BOARD_CHANGED = 0x5007D,
        PANEL_MAP_CHANGED = 0x5007E,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kId, n); }

    CFieldMapController();
    ~CFieldMapController() override;

    void OnDestroy() override;
    void UpdateState() override;
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    void Deactivate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // x = image width x (x / world width), y likewise; the zero point for a zero size.
    CUIPoint WorldToMap(const S_MAP_INFO& info, float x, float z) const;
    CUIPoint WorldToMap(float x, float z) const { return WorldToMap(m_MapInfo, x, z); }
    // Fills the record from the map-info table; a key without a row gives zero sizes and an
    // empty image.
    void GetMapInfo(int32_t key, S_MAP_INFO& info) const;
    // The info key of a map: 7 on map 400 while the own character is in sub-area 19, else
    // column 6 of the map's row; 0 without a row.
    int32_t GetMapInfoKey(int32_t map) const;
    // The same with the own character already at hand (null without one).
    int32_t GetMapInfoKey(int32_t map, const S_FIELD_MAP_OWN* own) const;
    CMapBoard* FindBoard(int32_t boardId) const { return m_Boards.FindBoard(boardId); }
    void SetCurrentBoard(int32_t boardId) { m_Boards.SetCurrentBoard(boardId); }
    void ClearHolder() { m_Boards.ClearHolder(); }
    void TakeDrawRight();
    void ReleaseDrawRight() override;
    void RequestBoard();
    // The map panel cancels the placement in progress.
    void CancelPlacement();
    // On map 400 the map info again and the panel told; the sub-area label refreshed. The frame
    // update runs it whenever the own character's sub-area differs from the last one seen.
    void RefreshSubArea();
    void RefreshMap();
    // The map panel follows a changed party or raid; nothing without the panel.
    void OnGroupChanged();
    // The map panel's reset (run for the formation controller); the last editor is cleared after
    // it. Nothing without the panel.
    void ResetPanel();

    CFieldMapBoards& GetBoards() { return m_Boards; }
    const S_MAP_INFO& GetMapInfo() const { return m_MapInfo; }
    int32_t GetPlacementFlag() const { return m_Boards.GetPlacementFlag(); }
    void SetPlacementFlag(int32_t flag) { m_Boards.SetPlacementFlag(flag); }
    void SetPingFilter(int32_t filter) { m_nPingFilter = filter; }
    int32_t GetRequestWait() const { return m_nRequestWait; }
    void SetRequestWait(int32_t wait) { m_nRequestWait = wait; }
    float GetArrowRotation() const { return m_fArrowRotation; }
    const CUIPoint& GetOwnPosition() const { return m_OwnPosition; }
    const CUIPoint& GetTargetPosition() const { return m_TargetPosition; }
    const std::vector<CUIPoint>& GetNpcDots() const { return m_NpcDots; }
    const std::vector<CUIPoint>& GetOtherDots() const { return m_OtherDots; }
    const std::vector<CUIPoint>& GetRaidDots() const { return m_RaidDots; }
    const std::vector<CUIPoint>& GetPartyDots() const { return m_PartyDots; }
    const std::vector<S_MAP_PING>& GetPointPings() const { return m_PointPings; }
    const std::vector<S_MAP_AREA_PING>& GetAreaPings() const { return m_AreaPings; }
    const std::vector<S_MAP_ICON>& GetIcons() const { return m_Icons; }
    const std::vector<std::vector<S_MAP_CELL>>& GetCells() const { return m_Cells; }
    bool AreCellsBuilt() const { return m_nCellsBuilt != 0; }
    const std::map<int32_t, S_MEMBER_POSITION>& GetMemberPositions() const { return m_MemberPositions; }
    const std::map<int32_t, CUIPoint>& GetOtherPositions() const { return m_OtherPositions; }
    const std::set<int32_t>& GetObjectIds() const { return m_ObjectIds; }
    const std::set<int32_t>& GetKind4Ids() const { return m_Kind4Ids; }
    const std::set<int32_t>& GetAnnouncedIds() const { return m_AnnouncedIds; }
    uint32_t GetBlinkColour() const { return m_nBlinkColour; }

private:
    // IFieldMapBoardHost
    bool GetMapInfo(int32_t key, S_BOARD_MAP_INFO& info) override;
    void ShowErrorText(int32_t textId) override;
    void ShowStatusError(int32_t status) override;
    void Notify(int32_t bindingId) override { Notify(bindingId, 1); }
    void SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock* block) override;
    void OnCurrentBoardChanged() override { SendPanel(PANEL_BOARD_CHANGED); }
    void RefreshDrawButtons() override;
    int32_t GetOwnId() override;

    // A command to the map panel (no payload).
    void SendPanel(int32_t command, int32_t panelId = kMapPanelId);
    void AddPing(int32_t kind, bool area);
    void AddIcon(int32_t kindWord, float worldX, float worldZ);
    void BuildCells();
    void ClearCategory30State();
    // The dots of this frame's actors around this frame's own character.
    void ScanActors(bool hasOwn);
    void Expire(uint32_t now);
    void Fill(CUIElement& control, int32_t n);
    void FillHolder(CUIElement& control);
    bool OwnHoldsRight() const { return m_Boards.OwnHoldsRight(); }

    CFieldMapBoards m_Boards;
    int32_t m_nRequestWait = 0;
    int32_t m_nPingFilter = 0;
    float m_fArrowRotation = 0.0f;
    S_UI_IMAGE m_ArrowImage = g_EmptyUIImage;
    CUIPoint m_OwnPosition;
    S_MAP_INFO m_MapInfo;
    uint32_t m_nBlinkColour = 0xFFFFFFFFu;
    float m_fBlinkPhase = 0.0f;
    float m_fBlinkFactor = 0.0f;
    CUIPoint m_TargetPosition;
    std::vector<CUIPoint> m_NpcDots;
    std::vector<CUIPoint> m_OtherDots;
    std::vector<CUIPoint> m_RaidDots;
    std::vector<CUIPoint> m_PartyDots;
    // This frame's own character and actors, kept so that every frame reuses their storage.
    S_FIELD_MAP_OWN m_FrameOwn;
    std::vector<S_FIELD_MAP_ACTOR> m_Actors;
    std::set<int32_t> m_ObjectIds;
    std::set<int32_t> m_Kind4Ids;
    std::set<int32_t> m_AnnouncedIds;
    std::vector<S_MAP_ICON> m_Icons;
    int32_t m_nCellsBuilt = 0;
    std::vector<std::vector<S_MAP_CELL>> m_Cells;
    std::vector<S_MAP_PING> m_PointPings;
    std::vector<S_MAP_AREA_PING> m_AreaPings;
    std::map<int32_t, S_MEMBER_POSITION> m_MemberPositions;
    std::map<int32_t, CUIPoint> m_OtherPositions;
    uint32_t m_nLastFrameTime = 0;
    // The own character's sub-area at the last frame that had an own character.
    int32_t m_nLastSubArea = 0;
};

CUIController* MakeFieldMapController(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x5000C.
CFieldMapController* FindFieldMapController();
