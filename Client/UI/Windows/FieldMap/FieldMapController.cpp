/*
 * Runs the field map: it holds the current map's info, turns actors, pings and icons into image
 * points, and hosts the marker boards. Events and replies arrive as commands in OnCommand, which
 * handles them itself or passes them to m_Boards. UpdateState runs every frame, rescans the actors
 * and drops what has timed out. Controls are refreshed the other way round: Notify finds those
 * bound to an id and Fill writes them from the source and the boards. Positions depend on
 * m_MapInfo, so it has to be refreshed before anything is converted with it.
 */
#include "Client/UI/Windows/FieldMap/FieldMapController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/RootTask.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/FieldMap/FieldMapSource.h"
#include "Client/UI/Windows/FieldMap/MapPanelHooks.h"
#include "Client/UI/Windows/Party/PartyController.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextUnits = 1024;
constexpr uint32_t kMapTable = 0x6B09FF94u;
constexpr uint32_t kMapNameTable = 0xCDA78613u;
constexpr uint32_t kSecondMapNameTable = 0x53F040C7u;
constexpr uint32_t kSubAreaNameTable = 0x68B9323Au;
constexpr int kArrowImage = 1034;
constexpr int kPingSound = 118;
constexpr int kTextMapName = 399;
constexpr int kTextSubArea = 1116;
constexpr int kTextEditorNotFound = 1458;
constexpr int kTextReleaseRight = 463;
constexpr uint32_t kPointPingMs = 3750;
constexpr uint32_t kAreaPingMs = 5000;
constexpr uint32_t kMemberMs = 2000;
constexpr uint32_t kIconMs = 10000;
constexpr uint32_t kCellMarkMs = 3000;
constexpr float kPi = 3.14159265358979f;

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// A control that is not a label is left untouched.
void SetLabel(CUIElement& control, const wchar_t* text)
{
    if (auto* label = dynamic_cast<CUILabel*>(&control))
        label->SetText(text);
}

// The -1 for other words makes AddIcon use the empty image.
int IconImage(int32_t kindWord)
{
    switch (kindWord) {
    case 2: return 410;
    case 3: return 411;
    case 4: return 409;
    default: return -1;
    }
}

// The map panel's controls, when the panel exists.
IMapPanelControls* FindMapPanel(int32_t panelId = CFieldMapController::kMapPanelId)
{
    return dynamic_cast<IMapPanelControls*>(g_RootTask.FindTask(kTaskClassPanel, panelId));
}

S_MAP_GROUP_STATE GroupState()
{
    const IFieldMapSource& source = GetFieldMapSource();
    S_FIELD_MAP_OWN own;
    S_MAP_GROUP_STATE group;
    // Without an own player the group mode counts as 0, the same value FillHolder and Fill fall
    // back to.
    group.nGroupMode = source.GetOwn(own) ? own.nGroupMode : 0;
    group.bPartyLeader = source.IsPartyLeader();
    group.bRaidColumn0 = source.IsRaidColumn0();
    group.bLeadsRaidParty = source.LeadsRaidParty();
    return group;
}

} // namespace

// The boards get this object as their host while it is still being constructed; that works because
// their constructor only stores the reference.
CFieldMapController::CFieldMapController() : CUIController(UI_CONTROLLER_CLASS_CODE, kId), m_Boards(*this) {}

CFieldMapController::~CFieldMapController() = default;

CUIController* MakeFieldMapController(int32_t controllerId)
{
    return controllerId == CFieldMapController::kId ? new CFieldMapController() : nullptr;
}

CFieldMapController* FindFieldMapController()
{
    return dynamic_cast<CFieldMapController*>(g_UIControllerManager.GetController(CFieldMapController::kId));
}

// ---------------------------------------------------------------- map info

CUIPoint CFieldMapController::WorldToMap(const S_MAP_INFO& info, float x, float z) const
{
    // A map without a world frame or an image places nothing: the zero point.
    if (!(info.worldSize.x != 0.0f) || !(info.worldSize.y != 0.0f) || !(info.imageSize.x != 0.0f) ||
        !(info.imageSize.y != 0.0f))
        return CUIPoint();
    // x and z must already be relative to the map's origin, which callers subtract first. With a
    // 512-pixel image and a world 2000 wide, x = 500 gives 512 * (500 / 2000) = 128. Nothing is
    // clamped, so a point outside the world lands outside the image.
    return CUIPoint(info.imageSize.x * (x / info.worldSize.x), info.imageSize.y * (z / info.worldSize.y));
}

void CFieldMapController::GetMapInfo(int32_t key, S_MAP_INFO& info) const
{
    // Everything is reset first so that a key without a row leaves zero sizes, which WorldToMap
    // answers with the zero point, and no values of the previous map survive.
    info.imageSize.Clear();
    info.worldSize.Clear();
    info.image = g_EmptyUIImage;
    info.fOriginX = 0.0f;
    info.fOriginZ = 0.0f;
    const CTableRowRef row = FindKeyedTableRow(kMapInfoTableId, key);
    if (!row.IsValid())
        return;
    const S_UI_IMAGE& image = g_UIImageTable.GetImage(row.GetInt(0));
    // A row whose image has no texture keeps the empty image and a zero image size although its
    // world size is still filled in below.
    if (image.nTextureId >= 0) {
        info.image = image;
        info.imageSize = CUIPoint(image.nWidth, image.nHeight);
    }
    // The table holds world sizes and origins in hundreds of units: a 20 in column 3 is a world
    // width of 2000.
    info.worldSize = CUIPoint(row.GetInt(3) * 100.0f, row.GetInt(4) * 100.0f);
    info.fOriginX = row.GetInt(1) * 100.0f;
    info.fOriginZ = row.GetInt(2) * 100.0f;
}

int32_t CFieldMapController::GetMapInfoKey(int32_t map) const
{
    // The own record is fetched only for kSubAreaMap, the one map whose key depends on the
    // sub-area.
    if (map != kSubAreaMap)
        return GetMapInfoKey(map, nullptr);
    S_FIELD_MAP_OWN own;
    return GetMapInfoKey(map, GetFieldMapSource().GetOwn(own) ? &own : nullptr);
}

// Taking the own record as a parameter lets ScanActors reuse the one fetched for the frame. The
// override applies only on kSubAreaMap with the own player in kSubArea; otherwise column 6 of the
// map table is the key, or 0 without a row.
int32_t CFieldMapController::GetMapInfoKey(int32_t map, const S_FIELD_MAP_OWN* own) const
{
    if (map == kSubAreaMap && own && own->nSubArea == kSubArea)
        return kSubAreaInfoKey;
    const CTableRowRef row = FindKeyedTableRow(kMapTable, map);
    return row.IsValid() ? row.GetInt(6) : 0;
}

bool CFieldMapController::GetMapInfo(int32_t key, S_BOARD_MAP_INFO& board)
{
    S_MAP_INFO info;
    GetMapInfo(key, info);
    board.fImageWidth = info.imageSize.x;
    board.fImageHeight = info.imageSize.y;
    board.fWorldWidth = info.worldSize.x;
    board.fWorldHeight = info.worldSize.y;
    board.fOriginX = info.fOriginX;
    board.fOriginZ = info.fOriginZ;
    // The row is looked up again because the void overload does not say whether it found one. True
    // can still come with zero image sizes, when the row's image has no texture.
    return FindKeyedTableRow(kMapInfoTableId, key).IsValid();
}

// ---------------------------------------------------------------- host of the boards

void CFieldMapController::ShowErrorText(int32_t textId)
{
    ShowError(OrEmpty(GetText3(textId)), 1);
}

void CFieldMapController::ShowStatusError(int32_t status)
{
    // Kind 2 is passed on as 2, and every other kind is shown as 1.
    ShowError(OrEmpty(GetIndexedText(status)), GetIndexedKind(status) == 2 ? 2 : 1);
}

void CFieldMapController::SendRequest(int32_t requestId, int32_t replyCommand, const CRequestBlock* block)
{
    // The class code, id and reply command tell the router where to answer; the reply then comes
    // back to OnCommand under replyCommand.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, GetClassCode(), GetId(), replyCommand, 1,
                           RequestBlockWord(block));
    SendTaskMessage(request);
}

void CFieldMapController::RefreshDrawButtons()
{
    if (IMapPanelControls* panel = FindMapPanel())
        CMapPanelHooks(*panel, m_Boards).RefreshDrawButtons(GroupState());
}

int32_t CFieldMapController::GetOwnId()
{
    S_FIELD_MAP_OWN own;
    return GetFieldMapSource().GetOwn(own) ? own.nId : 0;
}

void CFieldMapController::SendPanel(int32_t command, int32_t panelId)
{
    S_TASK_MESSAGE msg(kTaskClassPanel, panelId, TASK_KIND_DATA, command);
    SendTaskMessage(msg);
}

// ---------------------------------------------------------------- operations

void CFieldMapController::TakeDrawRight()
{
    // The pending flag is raised before Notify because Fill disables the bound controls according
    // to it. OnCommand lowers it again when REPLY_TAKE_RIGHT arrives, whatever the status.
    SendRequest(REQUEST_TAKE_RIGHT, REPLY_TAKE_RIGHT, nullptr);
    m_Boards.SetRequestPending(1);
    Notify(kBindingPending, 1);
}

void CFieldMapController::ReleaseDrawRight()
{
    SendRequest(REQUEST_RELEASE_RIGHT, REPLY_RELEASE_RIGHT, nullptr);
    m_Boards.SetRequestPending(1);
    Notify(kBindingPending, 1);
}

void CFieldMapController::RequestBoard()
{
    SendRequest(REQUEST_BOARD, REPLY_BOARD, nullptr);
    m_Boards.SetRequestPending(1);
    Notify(kBindingPending, 1);
}

void CFieldMapController::CancelPlacement()
{
    SendPanel(PANEL_CANCEL_PLACEMENT);
}

void CFieldMapController::OnGroupChanged()
{
    if (IMapPanelControls* panel = FindMapPanel())
        CMapPanelHooks(*panel, m_Boards).OnGroupChanged(GroupState());
}

void CFieldMapController::ResetPanel()
{
    // Without a panel nothing happens, and the last editor id is kept too.
    if (IMapPanelControls* panel = FindMapPanel()) {
        CMapPanelHooks(*panel, m_Boards).Reset(GroupState());
        m_Boards.SetLastEditorId(0);
    }
}

void CFieldMapController::RefreshSubArea()
{
    int32_t map = 0;
    // Only on kSubAreaMap does the sub-area choose another map-info row; on other maps just the
    // sub-area label changes.
    if (GetFieldMapSource().GetCurrentMap(map) && map == kSubAreaMap) {
        GetMapInfo(GetMapInfoKey(map), m_MapInfo);
        SendPanel(PANEL_MAP_CHANGED);
    }
    Notify(Binding(0x07), 1);
}

void CFieldMapController::RefreshMap()
{
    IFieldMapSource& source = GetFieldMapSource();
    if (auto* status = dynamic_cast<CPlayerStatusController*>(g_UIControllerManager.GetController(CPlayerStatusController::kId)))
        status->FindPlayer();
    // The map's info read here already follows the current sub-area.
    S_FIELD_MAP_OWN own;
    // Remembering the sub-area here keeps the next UpdateState from seeing a change and refreshing
    // the same map once more.
    if (source.GetOwn(own))
        m_nLastSubArea = own.nSubArea;
    int32_t map = 0;
    if (source.GetCurrentMap(map))
        GetMapInfo(GetMapInfoKey(map), m_MapInfo);
    else
        GetMapInfo(0, m_MapInfo);
    Notify(Binding(0x00), 1);
    Notify(Binding(0x01), 1);
    Notify(Binding(0x07), 1);
    // A placement begun on the previous map is cancelled before the panel hears of the new one.
    if (m_Boards.GetPlacementFlag() == 1)
        CancelPlacement();
    // BuildCells reads the world size and image size in m_MapInfo, so this has to follow the
    // GetMapInfo calls above. Cells are built once and stay until the category ends or Activate
    // resets the flag.
    if (!source.IsCategory30Active())
        ClearCategory30State();
    else if (!m_nCellsBuilt)
        BuildCells();
    // Sent last, so that the panel finds the map info and the cells already updated.
    SendPanel(PANEL_MAP_CHANGED);
}

// Icons are not cleared here; they run out through Expire. Resetting m_nCellsBuilt lets RefreshMap
// build a new grid when the category becomes active again.
void CFieldMapController::ClearCategory30State()
{
    m_ObjectIds.clear();
    m_Kind4Ids.clear();
    m_AnnouncedIds.clear();
    m_Cells.clear();
    m_nCellsBuilt = 0;
}

void CFieldMapController::BuildCells()
{
    // The counts come from table values: the grid is cut at 256 x 256 cells.
    const double columns = std::floor(static_cast<double>(m_MapInfo.worldSize.x) / kCellWorldUnits);
    // Rounding down drops a partial strip at the edge: a world 2.7 cells high gets 2 rows.
    const double rows = std::floor(static_cast<double>(m_MapInfo.worldSize.y) / kCellWorldUnits);
    // The limit is applied while the value is still a double, so a huge or negative count is never
    // converted to int. A zero or negative world size gives an empty grid.
    const int c = static_cast<int>(std::clamp(columns, 0.0, static_cast<double>(kMaxCells)));
    const int r = static_cast<int>(std::clamp(rows, 0.0, static_cast<double>(kMaxCells)));
    // Rows are the outer index, so a cell is m_Cells[row][column]; marks from an earlier grid are
    // lost.
    m_Cells.assign(static_cast<size_t>(r), std::vector<S_MAP_CELL>(static_cast<size_t>(c)));
    for (int row = 0; row < r; ++row)
        for (int column = 0; column < c; ++column) {
            S_MAP_CELL& cell = m_Cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
            // The added half moves the point from the cell's corner to its middle.
            cell.centre = WorldToMap((column + 0.5f) * kCellWorldUnits, (row + 0.5f) * kCellWorldUnits);
        }
    m_nCellsBuilt = 1;
}

void CFieldMapController::AddPing(int32_t kind, bool area)
{
    IFieldMapSource& source = GetFieldMapSource();
    S_FIELD_MAP_OWN own;
    // Pings are dropped when bit 0x100 is set and 0x200 is not: state bits 0x100 suppress them,
    // 0x300 and 0x200 do not.
    if (source.GetOwn(own) && (own.nStateBits & 0x300u) == 0x100u)
        return;
    // The filter concerns kinds 1 to 3; kind 0 gets through even when it is set.
    if (kind >= 1 && kind <= 3 && m_nPingFilter)
        return;
    const S_FIELD_MAP_NOTICE notice = source.GetNotice();
    const uint32_t now = source.GetTimeMs();
    if (area) {
        S_MAP_AREA_PING ping;
        ping.x1 = notice.afArea[0];
        ping.y1 = notice.afArea[1];
        ping.x2 = notice.afArea[2];
        ping.y2 = notice.afArea[3];
        ping.nKind = kind;
        ping.nId = static_cast<uint16_t>(notice.nAreaId);
        ping.nTime = now;
        m_AreaPings.push_back(ping);
    } else {
        S_MAP_PING ping;
        ping.x = notice.afPoint[0];
        ping.y = notice.afPoint[1];
        ping.nKind = kind;
        ping.nId = static_cast<uint16_t>(notice.nPointId);
        ping.nTime = now;
        m_PointPings.push_back(ping);
    }
    source.PlayUISound(kPingSound);
    // Pings are appended in order of arrival, so the front one is the oldest. One is added per
    // call and at most one removed from each list, which keeps both at kMaxPings or fewer.
    if (m_PointPings.size() > static_cast<size_t>(kMaxPings))
        m_PointPings.erase(m_PointPings.begin());
    if (m_AreaPings.size() > static_cast<size_t>(kMaxPings))
        m_AreaPings.erase(m_AreaPings.begin());
}

void CFieldMapController::AddIcon(int32_t kindWord, float worldX, float worldZ)
{
    S_MAP_ICON icon;
    const int image = IconImage(kindWord);
    // A kind word without an image still adds an icon, with the empty image.
    icon.image = image >= 0 ? g_UIImageTable.GetImage(image) : g_EmptyUIImage;
    // The image point is computed once, with the map info of this moment; a later map change does
    // not move the icon.
    icon.position = WorldToMap(worldX - m_MapInfo.fOriginX, worldZ - m_MapInfo.fOriginZ);
    icon.nTime = GetFieldMapSource().GetTimeMs();
    m_Icons.push_back(icon);
}

// ---------------------------------------------------------------- life cycle

void CFieldMapController::SubscribeEvents()
{
    // Each row makes an event arrive as a data message to this controller, with the given command
    // as its sub id. OnCommand only accepts 0x60002 to 0x6002C, so a new command has to lie in
    // that range.
    const struct {
        S_EVENT_ID event;
        int32_t command;
    } rows[] = {
        {kEventWorldTasksShown, 0x60002},  {kEventBoardPoint1, 0x60003},   {kEventBoardPoint2, 0x60004},
        {kEventBoardPoint3, 0x60005},      {kEventBoardPoint4, 0x60006},   {kEventBoardArea1, 0x60007},
        {kEventBoardArea2, 0x60008},       {kEventBoardArea3, 0x60009},    {kEventBoardArea4, 0x6000A},
        {kEventBoardPosition, 0x6000B},    {kEventOwnNotice59, 0x6000C},   {kEventEnvironmentValue, 0x6000D},
        {kEventBoardValue, 0x6000F},       {kEventBoardSignal, 0x60010},   {kEventBoardRows, 0x6000E},
        {kEventBoardFirstRow, 0x60011},    {kEventBoardChain, 0x60012},    {kEventBoardFirstRowAgain, 0x60013},
        {kEventBoardFirstByte, 0x60014},   {kEventBoardBytes, 0x60015},    {kEventBoardCleared, 0x60016},
        {kEventBoardOneRow, 0x60017},      {kEventBoardBytesAndRow, 0x60018}, {kEventMatchValues34, 0x6001B},
        {kEventMatchSideChanged, 0x6001C}, {kEventMatchPlace, 0x6001D},    {kEventCategory30ObjectShown, 0x60019},
        {kEventMatchObjectIcon, 0x6001A},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, row.command), 1);
}

void CFieldMapController::Activate()
{
    CUIController::Activate();
    int32_t map = 0;
    // With a current map m_MapInfo keeps its values here; RefreshMap is what reads them anew.
    if (!GetFieldMapSource().GetCurrentMap(map)) {
        m_MapInfo.imageSize.Clear();
        m_MapInfo.worldSize.Clear();
        m_MapInfo.image = g_EmptyUIImage;
    }
    m_ArrowImage = g_UIImageTable.GetImage(kArrowImage);
    m_nPingFilter = 0;
    m_PointPings.clear();
    m_AreaPings.clear();
    // Boards have to exist before the fixed objects are loaded, because LoadFixedObjects skips
    // objects whose board it cannot find.
    m_Boards.CreateBoards(g_DataTableRegistry);
    m_Boards.LoadFixedObjects(g_DataTableRegistry);
    m_Boards.ResetDrawState();
    m_MemberPositions.clear();
    m_OtherPositions.clear();
    m_ObjectIds.clear();
    m_Kind4Ids.clear();
    m_AnnouncedIds.clear();
    m_Icons.clear();
    // The next RefreshMap with category 30 active builds the grid again.
    m_nCellsBuilt = 0;
    // Starting from the present time keeps the first frame's blink step from spanning the whole
    // time the map was inactive.
    m_nLastFrameTime = GetFieldMapSource().GetTimeMs();
}

void CFieldMapController::Deactivate()
{
    CUIController::Deactivate();
    m_Boards.DestroyBoards();
}

void CFieldMapController::OnDestroy()
{
    // Deactivate may have destroyed the boards already; a second call finds an empty map and does
    // nothing.
    m_Boards.DestroyBoards();
    CUIController::OnDestroy();
}

// ---------------------------------------------------------------- every frame

void CFieldMapController::UpdateState()
{
    IFieldMapSource& source = GetFieldMapSource();
    const uint32_t now = source.GetTimeMs();
    // Asked once a frame: the record holds the name, and the scan below needs it too.
    const bool hasOwn = source.GetOwn(m_FrameOwn);
    // One facing step is two degrees, and half a turn is added: facing 45 gives 45 * pi / 90 + pi,
    // or 270 degrees. Without an own character the arrow keeps its angle, while the record goes
    // back to defaults so that no values of an earlier frame are used.
    if (hasOwn)
        m_fArrowRotation = m_FrameOwn.nFacing * kPi / 90.0f + kPi;
    else
        m_FrameOwn = S_FIELD_MAP_OWN();
    // The sub-area is the value of the own character's last area event; the map's info and the
    // sub-area label follow it when it changes (a frame without an own character changes nothing).
    if (hasOwn && m_FrameOwn.nSubArea != m_nLastSubArea) {
        // Stored before the refresh, so that an unchanged sub-area does nothing on the next frame.
        m_nLastSubArea = m_FrameOwn.nSubArea;
        RefreshSubArea();
    }
    // With any size at zero WorldToMap would put every actor on the zero point, so the scan is
    // skipped.
    if (m_MapInfo.imageSize.x != 0.0f && m_MapInfo.imageSize.y != 0.0f && m_MapInfo.worldSize.x != 0.0f &&
        m_MapInfo.worldSize.y != 0.0f)
        ScanActors(hasOwn);
    Expire(now);
    if (source.IsCategory30Active()) {
        for (auto& row : m_Cells)
            for (S_MAP_CELL& cell : row)
                if (cell.nMarked && now - cell.nTimeMarked > kCellMarkMs)
                    cell.nMarked = 0;
        if (!m_Icons.empty()) {
            const float frame = static_cast<float>(now - m_nLastFrameTime) / 1000.0f;
            // The phase keeps only its fraction, so one blink lasts a second. The factor rises
            // from 0 to 0.5 and falls back: phase 0.75 gives 0.25 and an alpha of 50 + 205 * 0.25
            // = 101. Alpha therefore moves between 50 and 152.
            m_fBlinkPhase = m_fBlinkPhase + frame;
            m_fBlinkPhase -= std::floor(m_fBlinkPhase);
            m_fBlinkFactor = m_fBlinkPhase <= 0.5f ? m_fBlinkPhase : 1.0f - m_fBlinkPhase;
            const uint32_t alpha = static_cast<uint32_t>(50.0f + (255.0f - 50.0f) * m_fBlinkFactor);
            // Only the top byte is replaced; the colour in the lower 24 bits stays.
            m_nBlinkColour = (m_nBlinkColour & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255u) << 24);
        } else {
            m_fBlinkPhase = 0.0f;
            m_fBlinkFactor = 0.0f;
        }
    }
    // Updated on every frame, also while nothing blinks, so that the first blinking frame adds one
    // frame's time only.
    m_nLastFrameTime = now;
}

void CFieldMapController::ScanActors(bool hasOwn)
{
    IFieldMapSource& source = GetFieldMapSource();
    const S_FIELD_MAP_OWN& own = m_FrameOwn;
    const float ox = m_MapInfo.fOriginX;
    const float oz = m_MapInfo.fOriginZ;
    if (hasOwn)
        m_OwnPosition = WorldToMap(own.x - ox, own.z - oz);
    // The dot lists are rebuilt from nothing on each scan, in contrast to the ping and icon lists,
    // which last until they expire.
    m_NpcDots.clear();
    m_OtherDots.clear();
    m_RaidDots.clear();
    m_PartyDots.clear();
    m_TargetPosition.Clear();
    int32_t targetId = 0;
    int32_t targetType = 0;
    const bool hasTarget = source.GetTarget(targetId, targetType);
    // A target of type 1 is picked up in the loop below; other types are looked up directly, since
    // the loop compares ids for type 1 alone.
    if (hasTarget && targetType != 1) {
        S_FIELD_MAP_ACTOR target;
        if (source.FindActor(targetId, target))
            m_TargetPosition = WorldToMap(target.x - ox, target.z - oz);
    }
    int32_t ownMap = 0;
    const bool subAreaMap = hasOwn && source.GetCurrentMap(ownMap) && GetMapInfoKey(ownMap, &own) == kSubAreaInfoKey;
    const bool category30 = source.IsCategory30Active();
    m_Actors.clear();
    source.GetActors(m_Actors);
    for (const S_FIELD_MAP_ACTOR& a : m_Actors) {
        // Negative ids pass only with bits 28 and 29 clear; bit 30 does not matter. An id starting
        // with hex digit 8 or C is kept, one starting with 9, A or B is skipped.
        if (a.nId < 0 && (static_cast<uint32_t>(a.nId) & 0xB0000000u) != 0x80000000u)
            continue;
        if (hasOwn && a.nId == own.nId)
            continue;
        const float dx = a.x - ox;
        const float dz = a.z - oz;
        // Actors on or before the map's origin are skipped, as are NaN positions. The far edges
        // are not tested, so points beyond the image can be stored.
        if (!(dx > 0.0f) || !(dz > 0.0f))
            continue;
        const CUIPoint point = WorldToMap(dx, dz);
        // The target is handled before the lists and then left, so it is not drawn as a dot too.
        if (hasTarget && targetType == 1 && a.nId == targetId) {
            m_TargetPosition = point;
            continue;
        }
        if (a.nKind == 3 && a.nTypeWord == 4) {
            m_NpcDots.push_back(point);
            continue;
        }
        if (!a.bPlayer)
            continue;
        // On the sub-area map actors count as near when they are in kSubArea; elsewhere they must
        // share the own player's location, which needs an own player.
        const bool sameArea = subAreaMap ? a.nSubArea == kSubArea : (hasOwn && a.nLocation == own.nLocation);
        if (a.nGroupMode == 2) {
            // Group members are listed only in the same area; one who is elsewhere gets no dot at
            // all and does not fall through to the other players.
            if (sameArea)
                m_PartyDots.push_back(point);
        } else if (a.nGroupMode == 1) {
            if (sameArea)
                m_RaidDots.push_back(point);
        } else if (!category30 || (a.nSide == own.nSide && (!hasOwn || a.nAllegiance == own.nAllegiance))) {
            // Ungrouped players are listed whatever their area. While category 30 is active they
            // must also be on the own side and, with an own player, of the same allegiance.
            m_OtherDots.push_back(point);
        }
    }
}

void CFieldMapController::Expire(uint32_t now)
{
    // The unsigned difference stays right when the millisecond clock wraps: a time of 0xFFFFFFFB
    // seen at now = 5 is 10 ms old. An entry exactly as old as its limit is kept.
    auto erase = [now](auto& list, uint32_t limit) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return now - e.nTime > limit; }),
                   list.end());
    };
    erase(m_PointPings, kPointPingMs);
    erase(m_AreaPings, kAreaPingMs);
    erase(m_Icons, kIconMs);
    // Erasing returns the next element, so the iterator is advanced only when nothing was erased.
    // m_OtherPositions has no time limit; its entries go with CMD_OTHER_WITHDRAWN or at Activate.
    for (auto it = m_MemberPositions.begin(); it != m_MemberPositions.end();)
        it = now - it->second.nTime > kMemberMs ? m_MemberPositions.erase(it) : std::next(it);
}

// ---------------------------------------------------------------- commands

int CFieldMapController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA || msg.nSubId < 0x60002 || msg.nSubId > 0x6002C)
        return 1;
    IFieldMapSource& source = GetFieldMapSource();
    const int32_t command = msg.nSubId;
    const int32_t status = static_cast<int32_t>(msg.anParam[6]);
    const uint32_t now = source.GetTimeMs();
    // Four consecutive codes stand for kinds 0 to 3, so the kind is the distance from the first
    // code. The area pings work the same way.
    if (command >= CMD_POINT_PING && command < CMD_POINT_PING + 4) {
        AddPing(command - CMD_POINT_PING, false);
        return 1;
    }
    if (command >= CMD_AREA_PING && command < CMD_AREA_PING + 4) {
        AddPing(command - CMD_AREA_PING, true);
        return 1;
    }
    S_MARKER_NOTICE board;
    switch (command) {
    case CMD_MAP_CHANGED:
        RefreshMap();
        break;
    case CMD_MEMBER_POSITION:
    case CMD_OTHER_POSITION: {
        const S_FIELD_MAP_NOTICE notice = source.GetNotice();
        // The notice gives positions in thousandths of a world unit, while the map info is in
        // whole units: 250000 is 250.
        const CUIPoint point = WorldToMap(notice.nPositionX / 1000.0f - m_MapInfo.fOriginX,
                                          notice.nPositionZ / 1000.0f - m_MapInfo.fOriginZ);
        // Member positions carry a time and vanish unless they are renewed within kMemberMs.
        if (command == CMD_MEMBER_POSITION)
            m_MemberPositions[notice.nPositionId] = S_MEMBER_POSITION{point, now};
        else
            m_OtherPositions[notice.nPositionId] = point;
        break;
    }
    case CMD_OTHER_WITHDRAWN:
        m_OtherPositions.erase(source.GetNotice().nPositionId);
        break;
    case CMD_RIGHT_TAKEN:
        source.GetBoardNotice(board);
        m_Boards.SetHolder(board.editorId);
        break;
    case CMD_RIGHT_RELEASED:
        m_Boards.ClearHolder();
        break;
    case CMD_OBJECT_SHOWN: {
        const S_FIELD_MAP_OBJECT object = source.GetCategory30Object();
        S_FIELD_MAP_ACTOR actor;
        // An object without a matching actor is ignored, because the actor's kind decides which
        // set it joins.
        if (!source.FindActor(object.nId, actor))
            break;
        if (actor.nKind == 4)
            m_Kind4Ids.insert(object.nId);
        else if (actor.nKind == 5 || actor.nKind == 17)
            m_ObjectIds.insert(object.nId);
        break;
    }
    case CMD_OBJECT_ICON:
    case CMD_OBJECT_ICON_ONLY: {
        const S_FIELD_MAP_OBJECT object = source.GetCategory30Object();
        AddIcon(object.nKindWord, object.x, object.z);
        if (command == CMD_OBJECT_ICON)
            m_ObjectIds.erase(object.nId);
        break;
    }
    case CMD_CELL_MARKED: {
        const S_FIELD_MAP_OBJECT object = source.GetCategory30Object();
        // The row is checked before it is used to index m_Cells, so the order of these tests
        // matters. Before BuildCells has run the grid is empty and each mark is ignored.
        if (object.nCellRow >= 0 && object.nCellRow < static_cast<int32_t>(m_Cells.size()) && object.nCellColumn >= 0 &&
            object.nCellColumn < static_cast<int32_t>(m_Cells[static_cast<size_t>(object.nCellRow)].size())) {
            S_MAP_CELL& cell = m_Cells[static_cast<size_t>(object.nCellRow)][static_cast<size_t>(object.nCellColumn)];
            cell.nMarked = 1;
            cell.nTimeMarked = now;
        }
        break;
    }
    case CMD_ACTOR_ICON: {
        S_FIELD_MAP_ACTOR actor;
        if (source.FindActor(source.GetCategory30Object().nId, actor))
            AddIcon(actor.nTypeWord, actor.x, actor.z);
        break;
    }
    case REPLY_PANEL:
        if (status != 1) {
            m_nRequestWait = 0;
            ShowStatusError(status);
        }
        break;
    case REPLY_TAKE_RIGHT:
        if (status == 1) {
            const int32_t ownId = GetOwnId();
            // The quiet setter is used because the holder binding and the buttons are refreshed
            // below for success and failure alike.
            m_Boards.SetHolderQuiet(ownId);
            m_Boards.SetLastEditorId(ownId);
        } else {
            ShowStatusError(status);
        }
        Notify(kBindingHolder, 1);
        RefreshDrawButtons();
        m_Boards.SetRequestPending(0);
        Notify(kBindingPending, 1);
        break;
    case REPLY_RELEASE_RIGHT:
        if (status == 1)
            m_Boards.ClearHolder();
        else
            ShowStatusError(status);
        m_Boards.SetRequestPending(0);
        Notify(kBindingPending, 1);
        break;
    case REPLY_BOARD:
        source.GetBoardNotice(board);
        m_Boards.OnWholeBoard(status, board);
        break;
    case CMD_ACTOR_ANNOUNCED: {
        S_FIELD_MAP_ACTOR actor;
        const int32_t id = static_cast<int32_t>(msg.anParam[0]);
        if (source.FindActor(id, actor))
            m_AnnouncedIds.insert(id);
        break;
    }
    case CMD_ACTOR_LEFT:
        m_AnnouncedIds.erase(static_cast<int32_t>(msg.anParam[0]));
        break;
    default:
        if (command >= FIELD_MAP_REPLY_BOARD_SWITCHED && command <= FIELD_MAP_REPLY_RELABEL_CHAIN) {
            S_MARKER_REPLY reply;
            reply.status = status;
            for (int i = 0; i < 3; ++i)
                reply.words[i] = static_cast<int32_t>(msg.anParam[i]);
            // Parameter 1 has two readings: the kind in relabel replies, and the x coordinate in a
            // refused marker move, where it is taken from words[1].
            reply.kind = static_cast<uint8_t>(msg.anParam[1]);
            // Only relabel replies carry text pointers in parameters 2 and 3. In other replies
            // parameter 2 can be a plain y coordinate, so it must not be read as an address.
            if (command == FIELD_MAP_REPLY_RELABEL || command == FIELD_MAP_REPLY_RELABEL_CHAIN) {
                reply.letter = reinterpret_cast<const wchar_t*>(msg.anParam[2]);
                reply.name = reinterpret_cast<const wchar_t*>(msg.anParam[3]);
            }
            m_Boards.OnReply(command, reply);
        } else {
            source.GetBoardNotice(board);
            m_Boards.OnNotice(command, board);
        }
        break;
    }
    return 1;
}

int CFieldMapController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    const int32_t n = entry.nBindingId - Binding(0);
    if (n == 0x01 || n == 0x02) {
        // The test is whether anyone holds the right, not whether the own player does; FillHolder
        // disables the button while somebody else holds it.
        if (m_Boards.AnyoneHoldsRight())
            ReleaseDrawRight();
        else
            TakeDrawRight();
    }
    return 1;
}

// ---------------------------------------------------------------- bindings

void CFieldMapController::Notify(int32_t bindingId, int force)
{
    // With force 0 nothing is refreshed. Otherwise each control bound to the id is refilled at
    // once, so the state it shows has to be stored before the call.
    if (!force)
        return;
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        Fill(*control, bindingId - Binding(0));
}

void CFieldMapController::FillHolder(CUIElement& control)
{
    const IFieldMapSource& source = GetFieldMapSource();
    S_FIELD_MAP_OWN own;
    const bool hasOwn = source.GetOwn(own);
    const int32_t mode = hasOwn ? own.nGroupMode : 0;
    std::wstring name;
    // Names are looked up only in group modes 1 and 2; in other modes the holder counts as not
    // found and a label stays empty.
    const bool found = (mode == 1 || mode == 2) && source.FindGroupMemberName(mode, m_Boards.GetHolderId(), name);
    if (auto* button = dynamic_cast<CUITextButton*>(&control)) {
        if (OwnHoldsRight()) {
            button->SetCaption(OrEmpty(GetText3(kTextReleaseRight)));
            button->SetDisabled(false);
        } else if (m_Boards.AnyoneHoldsRight()) {
            button->SetDisabled(true);
            button->SetCheckedQuiet(false);
            button->SetCaption(OrEmpty(GetText3(found ? kTextTakeDrawRight : kTextReleaseRight)));
        } else {
            button->SetCaption(OrEmpty(GetText3(kTextTakeDrawRight)));
            // With the right free, mode 2 enables the button only when the party controller exists
            // and FindLeaderSlot(1) returns 0, and mode 1 only with raid column 0. In other modes
            // the disabled state is not touched.
            if (mode == 2) {
                const auto* party = dynamic_cast<const CPartyController*>(g_UIControllerManager.GetController(CPartyController::kId));
                button->SetDisabled(!(party != nullptr && party->FindLeaderSlot(1) == 0));
                button->SetCheckedQuiet(false);
            } else if (mode == 1) {
                button->SetDisabled(!source.IsRaidColumn0());
                button->SetCheckedQuiet(false);
            }
        }
        return;
    }
    if (OwnHoldsRight())
        SetLabel(control, own.name.c_str());
    else
        SetLabel(control, found ? name.c_str() : L"");
}

void CFieldMapController::Fill(CUIElement& control, int32_t n)
{
    const IFieldMapSource& source = GetFieldMapSource();
    // The buffer starts empty, so a missing row or name clears the label instead of leaving the
    // old text.
    wchar_t text[kTextUnits] = {};
    S_FIELD_MAP_OWN own;
    const bool hasOwn = source.GetOwn(own);
    int32_t map = 0;
    const bool hasMap = source.GetCurrentMap(map);
    switch (n) {
    case 0x00:
    case 0x01: {
        const CTableRowRef row =
            hasMap ? FindKeyedTableRow(n == 0x00 ? kMapNameTable : kSecondMapNameTable, map) : CTableRowRef();
        // Only the low 14 bits of the location are shown as the number: 0x4005 appears as 5.
        if (row.IsValid())
            FormatText(text, kTextUnits, OrEmpty(GetText3(kTextMapName)), row.GetText(0).c_str(),
                       static_cast<int32_t>(own.nLocation & 0x3FFFu));
        SetLabel(control, text);
        break;
    }
    case 0x02:
        FillHolder(control);
        break;
    case 0x03: {
        const int32_t mode = hasOwn ? own.nGroupMode : 0;
        std::wstring name;
        // Outside a group the label is emptied; inside one, an editor who is not among the members
        // is shown by a fixed text.
        if (mode != 1 && mode != 2)
            SetLabel(control, L"");
        else if (source.FindGroupMemberName(mode, m_Boards.GetLastEditorId(), name))
            SetLabel(control, name.c_str());
        else
            SetLabel(control, OrEmpty(GetText3(kTextEditorNotFound)));
        break;
    }
    case 0x05:
        control.SetDisabled(m_Boards.GetRequestPending() != 0);
        break;
    case 0x06:
        // This binding only hides its control; the boards notify it when a placement is refused.
        control.SetVisible(false);
        break;
    case 0x07: {
        // Without an own player the label keeps its last text.
        if (!hasOwn)
            break;
        const CDataTable* table = g_DataTableRegistry.GetTable(kSubAreaNameTable);
        std::wstring name;
        // FindRow reads as many keys as the table has key columns, so the two-element key below is
        // used only with a table of exactly two.
        if (table != nullptr && table->GetKeyColumnCount() == 2) {
            const int32_t key[2] = {own.nMap, own.nSubArea};
            const CTableRowRef row = table->FindRow(key);
            if (row.IsValid())
                name = row.GetText(0);
        }
        if (!name.empty())
            FormatText(text, kTextUnits, OrEmpty(GetText3(kTextSubArea)), name.c_str());
        SetLabel(control, text);
        break;
    }
    default:
        break;
    }
}
