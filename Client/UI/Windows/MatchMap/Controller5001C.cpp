/*
 * Draws a list of entries as selectable markers on a map, shows the details of the selected entry
 * and fills an information page about a mission. Task messages enter through OnCommand and control
 * events through OnBoundControl; both change the state and then call NotifyN. Notify runs Fill on
 * the controls bound to that index, and Fill passes marker and information indexes on to
 * FillMarker and FillInformation. Entries stay in the IMatchMapSource and are looked up again when
 * needed, while m_Markers and m_Info are copies that must be rebuilt before the controls reading
 * them are notified.
 */
#include "Client/UI/Windows/MatchMap/Controller5001C.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/MatchMap/MatchMapPanels.h"
#include "Client/UI/Windows/MatchMap/MatchMapSource.h"
#include "Client/UI/Windows/RaidMission/Controller5001D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextUnits = 1024;
constexpr uint32_t kMarkerTable = 0x71D2A595u;
constexpr uint32_t kMarkerPositionTable = 0x8B72E8E0u;
constexpr uint32_t kMissionNameTable = 0x3099A864u;
constexpr uint32_t kMissionListTable = 0x8AEBC593u;
constexpr uint32_t kMissionTextTable = 0xEC16E2FAu;
constexpr uint32_t kShortCodeTable = 0xCDA78613u;
constexpr uint32_t kMapInfoTable = 0x6B059D58u;
// The side number is added to this id, so side 2 shows image 1064.
constexpr int kFirstSideImage = 1062;
constexpr int kSelectionFrameImage = 2046;
constexpr uint32_t kFaintKindColour = 0x80000000u;
// Side length of the square into which LoadInformation fits the map image.
constexpr float kMapSquare = 268.0f;
constexpr int kNameUnits = 15;
constexpr int kCodeUnits = 8;
constexpr int kShortTextUnits = 100;
constexpr int kLongTextUnits = 200;

// First indexes of the list-indexed binding ranges.
enum : int32_t {
    // Each marker range is kMarkerBindings (21) indexes wide and starts where the previous one
    // ends: 0x14 + 21 = 0x29. FillMarker recovers range and index by division, so the ranges must
    // stay contiguous and in this order.
    B_MARKER_PLACE = 0x14,
    B_MARKER_HIDE = 0x29,
    B_MARKER_REFRESH = 0x3E,
    B_MARKER_SELECT = 0x53,
    B_MARKER_DESELECT = 0x68,
    B_INFO_PANEL = 0x7D,
};

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// Gives -1 for a kind without an icon, which ImageOf turns into the empty image.
int KindIcon(int32_t kind)
{
    switch (kind) {
    case 1: return 2043;
    case 2: return 2044;
    case 4:
    case 5:
    case 6: return 2045;
    default: return -1;
    }
}

const S_UI_IMAGE& ImageOf(int id)
{
    return id >= 0 ? g_UIImageTable.GetImage(id) : g_EmptyUIImage;
}

// The frame of a marker shows its kind icon; kinds 4-6 (icon 2045) draw it faint, the others
// white again, so that a marker reused for another kind does not keep the faint frame.
void SetKindFrame(CMatchMarker& marker, int kindIcon, const CUIPoint& size, const CUIPoint& offset)
{
    marker.SetFrameImage(ImageOf(kindIcon), size, offset);
    marker.SetFrameColour(CColor32::FromArgb(kindIcon == 2045 ? kFaintKindColour : 0xFFFFFFFFu));
}

std::wstring Truncated(const std::wstring& text, int units)
{
    return text.size() > static_cast<size_t>(units) ? text.substr(0, static_cast<size_t>(units)) : text;
}

void SetLabel(CUIElement& control, const wchar_t* text)
{
    // A control of another class bound to the same index is left alone.
    if (auto* label = dynamic_cast<CUILabel*>(&control))
        label->SetText(text);
}

// The running number of an unordered pair of sides: one for {2, 3}, one for {2, 4}, one shared by
// every other pair.
int PairSlot(int32_t a, int32_t b)
{
    // Sorting the pair first makes {3, 2} and {2, 3} share one running number.
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    if (lo == 2 && hi == 3)
        return 0;
    if (lo == 2 && hi == 4)
        return 1;
    return 2;
}

// The marker image of an entry from the marker table: rows keyed by the entry's pair and kind
// with column 3 at 0; `last` takes the last such row with an image, otherwise each row counts.
bool MatchesMarkerRow(const CTableRowRef& row, const S_MATCH_MAP_ENTRY& e)
{
    // The sides must match in the entry's own order here, whereas the position rows in
    // RebuildMarkers accept the pair either way round.
    return row.GetInt(1) == e.nSideA && row.GetInt(2) == e.nSideB && row.GetInt(4) == e.nKind && row.GetInt(3) == 0;
}

int MarkerImageOf(const CTableRowRef& row)
{
    // A code of 0 or less means the row has no image and gives -1.
    const int32_t code = row.GetInt(0);
    return code > 0 ? GetIconImageA(code) : -1;
}

} // namespace

CController5001C::CController5001C() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId)
{
    Reset();
}

CUIController* MakeController5001C(int32_t controllerId)
{
    return controllerId == CController5001C::kControllerId ? new CController5001C() : nullptr;
}

CController5001C* FindController5001C()
{
    return dynamic_cast<CController5001C*>(g_UIControllerManager.GetController(CController5001C::kControllerId));
}

void CController5001C::Reset()
{
    // Runs at construction and again on each Activate, so neither a selection nor the marker list
    // survives a new activation.
    m_nOpenerPanel = -1;
    m_nMissionId = 0;
    m_nMissionSide = 0;
    m_nSelectedEntry = 0;
    m_nDetailEntry = 0;
    m_Info = S_MISSION_INFO();
    m_fNameLabelWidth = 0.0f;
    m_fCodeLabelWidth = 0.0f;
    m_nOpenOnArrival = 0;
    m_Markers.clear();
}

void CController5001C::SubscribeEvents()
{
    // Both events come back as data messages to this controller, where OnCommand tells them apart
    // by the command id.
    g_EventBus.Subscribe(kEventMatchEntries, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_ENTRIES), 1);
    g_EventBus.Subscribe(kEventMatchEntryLine, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, CMD_ENTRY_CHANGED), 1);
}

void CController5001C::Activate()
{
    CUIController::Activate();
    Reset();
}

void CController5001C::SendRequest(int32_t requestId, int32_t reply, int32_t value)
{
    // The router reads the block before the send returns: the count, then the value.
    const CRequestBlock block = CRequestBlock().AddWord(value);
    // The reply id travels with the request and is the sub id under which OnCommand recognises the
    // answer.
    S_TASK_MESSAGE request(kTaskRequestRouter, TASK_KIND_DATA, requestId, GetClassCode(), GetId(), reply, 1,
                           RequestBlockWord(&block));
    SendTaskMessage(request);
}

void CController5001C::ShowReplyError(int32_t status)
{
    // Kind 2 is passed on as it is; every other kind is shown as 1.
    ShowError(OrEmpty(GetIndexedText(status)), GetIndexedKind(status) == 2 ? 2 : 1);
}

int CController5001C::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    // Parameter 6 is read as the status of a reply, where 1 means success. The two CMD_ messages
    // do not use it.
    const int32_t status = static_cast<int32_t>(msg.anParam[6]);
    switch (msg.nSubId) {
    case REPLY_DETAILS:
        // Stored before the status is looked at, so a failed reply also changes the detail entry.
        m_nDetailEntry = static_cast<int32_t>(msg.anParam[0]);
        if (status == 1)
            ShowDetails();
        else
            ShowReplyError(status);
        break;
    case REPLY_CHOICE:
        // The window is asked to close whatever the status; a failure only adds the error message.
        NotifyN(0x01);
        if (status != 1)
            ShowReplyError(status);
        break;
    case CMD_ENTRIES:
        // Lets the next successful details reply open the window: ShowDetails shows it once and
        // clears the flag.
        m_nOpenOnArrival = 1;
        RebuildMarkers();
        break;
    case CMD_ENTRY_CHANGED:
        OnEntryChanged();
        break;
    default:
        break;
    }
    return 1;
}

void CController5001C::ShowDetails()
{
    // 0x0D enables its controls first and 0x0F then decides by the entry's kind, so a control
    // bound to both ends up as 0x0F leaves it. The loop refills the detail controls 0x03 to 0x0C.
    NotifyN(0x0D);
    NotifyN(0x0F);
    for (int32_t n = 0x03; n <= 0x0C; ++n)
        NotifyN(n);
    if (m_nOpenOnArrival) {
        NotifyN(0x02);
        m_nOpenOnArrival = 0;
    }
}

bool CController5001C::FindEntry(int32_t entryId, S_MATCH_MAP_ENTRY& entry) const
{
    // The caller's entry doubles as the read buffer of the search. After a false return it may
    // hold some other entry, so use it only when the result is true.
    const IMatchMapSource& source = GetMatchMapSource();
    const int32_t count = source.GetEntryCount();
    for (int32_t i = 0; i < count; ++i)
        if (source.GetEntry(i, entry) && entry.nId == entryId)
            return true;
    return false;
}

int CController5001C::FindRecord(int32_t entryId) const
{
    // Returns the first record of the entry, although an entry with several matching marker rows
    // has several. The result is also the offset into the marker binding ranges, so callers check
    // it against kMarkerBindings before notifying.
    for (size_t i = 0; i < m_Markers.size(); ++i)
        if (m_Markers[i].nEntryId == entryId)
            return static_cast<int>(i);
    return -1;
}

void CController5001C::RebuildMarkers()
{
    const IMatchMapSource& source = GetMatchMapSource();
    const int32_t count = source.GetEntryCount();
    // Without entries the old markers and the selection stay as they are.
    if (count <= 0)
        return;
    m_Markers.clear();
    for (int i = 0; i < 20; ++i)
        NotifyN(B_MARKER_HIDE + i);
    // The list is empty at this point, so the panel is told 0 markers before the new ones are
    // counted.
    NotifyN(0x0E);
    const CDataTable* markers = g_DataTableRegistry.GetTable(kMarkerTable);
    const CDataTable* positions = g_DataTableRegistry.GetTable(kMarkerPositionTable);
    // Position numbers count from 1 separately for each pair slot. Two entries of sides {2, 3}
    // take positions 1 and 2, while an entry of {2, 4} starts at 1 again.
    int32_t running[3] = {1, 1, 1};
    for (int32_t i = 0; i < count && markers != nullptr; ++i) {
        S_MATCH_MAP_ENTRY e;
        if (!source.GetEntry(i, e))
            continue;
        for (uint32_t r = 0; r < markers->GetRowCount(); ++r) {
            const CTableRowRef row{markers, static_cast<int32_t>(r)};
            if (!MatchesMarkerRow(row, e))
                continue;
            // Each matching row adds a record, so one entry can own several markers and an index
            // into m_Markers need not equal the entry's index in the source.
            S_MARKER_RECORD record;
            record.nEntryId = e.nId;
            record.nMarkerImage = MarkerImageOf(row);
            record.nKindIcon = KindIcon(e.nKind);
            int32_t& number = running[PairSlot(e.nSideA, e.nSideB)];
            for (uint32_t p = 0; positions != nullptr && p < positions->GetRowCount(); ++p) {
                const CTableRowRef place{positions, static_cast<int32_t>(p)};
                const int32_t a = place.GetInt(0);
                const int32_t b = place.GetInt(1);
                const bool pair = (a == e.nSideA && b == e.nSideB) || (a == e.nSideB && b == e.nSideA);
                if (pair && place.GetInt(2) == number) {
                    record.x = static_cast<float>(place.GetInt(3));
                    record.y = static_cast<float>(place.GetInt(4));
                    // The number advances only when a position was found. A record without one
                    // keeps 0, 0, and the next record of that slot tries the same number.
                    ++number;
                    break;
                }
            }
            m_Markers.push_back(record);
        }
    }
    // Cleared before the markers are placed, so the next SelectEntry counts as a first selection
    // and requests the details.
    m_nSelectedEntry = 0;
    // The window has markers for indexes 0-20 only; records beyond them are kept but not shown.
    const int shown = std::min<int>(static_cast<int>(m_Markers.size()), kMarkerBindings);
    for (int i = 0; i < shown; ++i)
        NotifyN(B_MARKER_PLACE + i);
    // The panel needs the final count and the placed markers before 0x10 sorts them and picks the
    // one to select.
    NotifyN(0x0E);
    NotifyN(0x10);
}

void CController5001C::OnEntryChanged()
{
    const IMatchMapSource& source = GetMatchMapSource();
    if (source.IsEntryWindowHidden())
        return;
    const int32_t changed = source.GetLastChangedEntry();
    // A positive value names one entry, whose marker is refreshed in place. A value of -1 asks for
    // a full rebuild, and 0 or another negative value does nothing.
    if (changed > 0) {
        const int index = FindRecord(changed);
        if (index >= 0 && index < kMarkerBindings)
            NotifyN(B_MARKER_REFRESH + index);
    } else if (changed == -1) {
        // A rebuild started here must not open the window when the details arrive, unlike the one
        // for CMD_ENTRIES.
        m_nOpenOnArrival = 0;
        RebuildMarkers();
    }
}

void CController5001C::SelectEntry(int32_t entryId)
{
    S_MATCH_MAP_ENTRY entry;
    const bool found = FindEntry(entryId, entry);
    const bool hadSelection = m_nSelectedEntry != 0;
    // Once something is selected, an id missing from the list is ignored. The first selection is
    // accepted even for an unlisted id, and its details are requested.
    if (hadSelection && !found)
        return;
    const int32_t previous = m_nSelectedEntry;
    m_nSelectedEntry = entryId;
    // Details are requested for a first selection, or for a different entry whose name is still
    // empty. The name is read only when a selection existed, and then the check above has ensured
    // that the entry was found.
    if (!hadSelection || (entryId != previous && entry.szName[0] == 0)) {
        SendRequest(REQUEST_DETAILS, REPLY_DETAILS, entryId);
        return;
    }
    // No reply will come on this path, so the detail entry is set here as the REPLY_DETAILS case
    // would set it.
    m_nDetailEntry = entryId;
    ShowDetails();
}

void CController5001C::TakeOpenerMission()
{
    const IMatchMapSource& source = GetMatchMapSource();
    // Fills the mission and side that LoadInformation reads. If the opener is unknown or its
    // lookup fails, the previous mission and side remain.
    switch (m_nOpenerPanel) {
    case PANEL_STATE_MISSION:
    case PANEL_STATE_WORD: {
        uint16_t mission = 0;
        int32_t side = 1;
        if (source.GetOpenerMission(m_nOpenerPanel, mission, side)) {
            m_nMissionId = mission;
            // This opener uses side 1 whatever the source reports.
            m_nMissionSide = m_nOpenerPanel == PANEL_STATE_WORD ? 1 : side;
        }
        break;
    }
    case PANEL_NO_MISSION:
        m_nMissionId = 0;
        m_nMissionSide = 1;
        break;
    case PANEL_SELECTED_ENTRY: {
        S_MATCH_MAP_ENTRY entry;
        if (FindEntry(m_nSelectedEntry, entry)) {
            m_nMissionId = entry.nMissionId;
            // The selector chooses the number column and the text list in LoadInformation;
            // MarkOwnSide is one place that sets it.
            m_nMissionSide = entry.nSideSelector;
        }
        break;
    }
    case PANEL_DEFAULT_MISSION:
    case PANEL_SELECTED_MISSION:
        if (const CController5001D* raid = FindController5001D()) {
            m_nMissionId = m_nOpenerPanel == PANEL_DEFAULT_MISSION ? raid->GetDefaultMission() : raid->GetSelectedMission();
            m_nMissionSide = 1;
        }
        break;
    default:
        break;
    }
}

int CController5001C::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    // Subtracting Binding(0) leaves the small index that the cases and NotifyN use.
    switch (entry.nBindingId - Binding(0)) {
    case 0x02: {
        // Values 2 and 3 are the list index and the entry id, in the layout that FillMarker gives
        // the marker's notify binding.
        const int32_t index = entry.anValues[2];
        SelectEntry(entry.anValues[3]);
        // The panel drops its old selection before the new marker is marked; in the other order
        // the clearing could undo the new mark.
        NotifyN(0x12);
        if (index >= 0 && index < kMarkerBindings)
            NotifyN(B_MARKER_SELECT + index);
        break;
    }
    case 0x03:
        SendRequest(REQUEST_CHOICE, REPLY_CHOICE, m_nSelectedEntry);
        break;
    case 0x04:
        m_nOpenerPanel = entry.anValues[1];
        // The mission must be taken before the notification, because filling B_INFO_PANEL loads
        // the page from m_nMissionId and m_nMissionSide at once.
        TakeOpenerMission();
        NotifyN(B_INFO_PANEL);
        break;
    case 0x05:
        // Only the panel that last opened the page can hide it; a close from any other panel is
        // ignored.
        if (entry.anValues[1] == m_nOpenerPanel)
            NotifyN(0x7E);
        break;
    default:
        break;
    }
    return 1;
}

void CController5001C::PostChatLine(const char* /*name*/, int32_t /*eventType*/, int32_t /*number*/, int32_t /*code*/)
{
    // The message window that holds the chat log is never attached to the UI manager: the line
    // has nowhere to go.
}

void CController5001C::MarkOwnSide(int32_t entryId)
{
    IMatchMapSource& source = GetMatchMapSource();
    S_MATCH_MAP_ENTRY selected;
    // The comparison uses the sides of the selected entry, though the selector is written to the
    // entry passed in. Without a listed selection nothing is written.
    if (!FindEntry(m_nSelectedEntry, selected))
        return;
    const int32_t own = source.GetOwnSide();
    // Only sides 2 to 4 count as an own side. With own side 4 and a selected entry of sides 3 and
    // 4, the selector becomes 2.
    if (own < 2 || own > 4)
        return;
    if (own == selected.nSideA)
        source.SetEntrySideSelector(entryId, 1);
    else if (own == selected.nSideB)
        source.SetEntrySideSelector(entryId, 2);
}

void CController5001C::LoadInformation()
{
    // Starting from a blank record keeps the previous mission's texts off the page. Each early
    // return below leaves the remaining fields at their defaults, such as a map image of -1.
    m_Info = S_MISSION_INFO();
    const CTableRowRef name = FindKeyedTableRow(kMissionNameTable, m_nMissionId);
    if (name.IsValid()) {
        m_Info.name = Truncated(name.GetText(0), kNameUnits);
        m_Info.listC.push_back(Truncated(name.GetText(1), kLongTextUnits));
    }
    const CTableRowRef mission = FindKeyedTableRow(kMissionTableId, m_nMissionId);
    if (!mission.IsValid())
        return;
    m_Info.nKey = mission.GetInt(1);
    m_Info.nNumber1 = mission.GetInt(m_nMissionSide == 2 ? 8 : 7);
    m_Info.nNumber2 = mission.GetInt(9);
    const int32_t listKey = mission.GetInt(6);
    if (const CDataTable* lists = g_DataTableRegistry.GetTable(kMissionListTable)) {
        for (uint32_t r = 0; r < lists->GetRowCount(); ++r) {
            const CTableRowRef item{lists, static_cast<int32_t>(r)};
            // List rows share a key with the mission; column 1 of each leads to the text row that
            // is shown.
            if (item.GetInt(0) != listKey)
                continue;
            const CTableRowRef text = FindKeyedTableRow(kMissionTextTable, item.GetInt(1));
            if (!text.IsValid())
                continue;
            // Texts for the mission side go to listA from column 1 and all others to listB from
            // column 2. Each list stops at kListTexts while the loop goes on filling the other.
            if (text.GetInt(0) == m_nMissionSide) {
                if (m_Info.listA.size() < static_cast<size_t>(kListTexts))
                    m_Info.listA.push_back(Truncated(text.GetText(1), kShortTextUnits));
            } else if (m_Info.listB.size() < static_cast<size_t>(kListTexts)) {
                m_Info.listB.push_back(Truncated(text.GetText(2), kShortTextUnits));
            }
        }
    }
    const CTableRowRef code = FindKeyedTableRow(kShortCodeTable, m_Info.nKey);
    // The map lookup comes after this check, so a key without a short code also gets no map image.
    if (!code.IsValid())
        return;
    m_Info.code = Truncated(code.GetText(0), kCodeUnits);
    const CTableRowRef map = FindKeyedTableRow(kMapInfoTable, m_Info.nKey);
    if (!map.IsValid())
        return;
    m_Info.nMapImage = GetIconImageB(map.GetInt(0));
    const S_UI_IMAGE& image = ImageOf(m_Info.nMapImage);
    const float w = image.nWidth;
    const float h = image.nHeight;
    // An image without a size cannot be fitted (no division by zero).
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    // The longer side fills the square and the shorter one is cut to a whole number and centred.
    // For 300 x 200, r is 1.5 and 268 / 1.5 becomes 178, which gives a vertical offset of 45 and
    // scales of about 0.893 and 0.89.
    const float r = w / h;
    m_Info.fMapAspect = r;
    if (r > 1.0f) {
        const float length = std::trunc(kMapSquare / r);
        m_Info.fMapOffsetX = 0.0f;
        m_Info.fMapOffsetY = (kMapSquare - length) / 2.0f;
        m_Info.fMapScaleX = kMapSquare / w;
        m_Info.fMapScaleY = length / h;
    } else {
        // For 200 x 400, r is 0.5, the width becomes 134, the horizontal offset 67 and both scales
        // 0.67. A square image also comes this way, with no offset.
        const float length = std::trunc(kMapSquare * r);
        m_Info.fMapOffsetX = (kMapSquare - length) / 2.0f;
        m_Info.fMapOffsetY = 0.0f;
        m_Info.fMapScaleX = length / w;
        m_Info.fMapScaleY = kMapSquare / h;
    }
}

void CController5001C::RefreshMarkerImage(int index)
{
    IMatchMapSource& source = GetMatchMapSource();
    S_MATCH_MAP_ENTRY e;
    // The index is used for both the source's entry list and m_Markers. The caller must have
    // checked it against m_Markers, as FillMarker does.
    if (!source.GetEntry(index, e))
        return;
    const CDataTable* markers = g_DataTableRegistry.GetTable(kMarkerTable);
    int image = -1;
    for (uint32_t r = 0; markers != nullptr && r < markers->GetRowCount(); ++r) {
        const CTableRowRef row{markers, static_cast<int32_t>(r)};
        // Later rows overwrite earlier ones, so the last matching row with an image wins. If none
        // has an image, the records stay unchanged.
        if (MatchesMarkerRow(row, e) && MarkerImageOf(row) >= 0)
            image = MarkerImageOf(row);
    }
    if (image < 0)
        return;
    S_MARKER_RECORD& record = m_Markers[static_cast<size_t>(index)];
    // Both lists agree at this index. Otherwise the loop below finds the entry's records by id,
    // since several markers for one entry shift the indexes.
    if (record.nEntryId == e.nId) {
        record.nMarkerImage = image;
        record.nKindIcon = KindIcon(e.nKind);
        if (KindIcon(e.nKind) >= 0)
            source.SetEntryDetailKind(e.nId, e.nKind);
        NotifyN(0x0B);
        return;
    }
    for (S_MARKER_RECORD& other : m_Markers)
        if (other.nEntryId == e.nId) {
            other.nMarkerImage = image;
            other.nKindIcon = KindIcon(e.nKind);
        }
}

void CController5001C::Notify(int32_t bindingId, int force)
{
    // A bound control keeps what its window gave it until the controller notifies it.
    if (!force)
        return;
    // Filling happens before Notify returns, so the order of NotifyN calls is the order in which
    // controls change. A fill may itself notify further indexes.
    for (CUIElement* control : g_UIControllerManager.GetRegistry().ControlsOf(bindingId))
        Fill(*control, bindingId - Binding(0));
}

void CController5001C::FillTime(CUIElement& control, bool timeA)
{
    const int32_t textMinutes = timeA ? 1194 : 1199;
    const int32_t textSeconds = timeA ? 1195 : 1198;
    const int32_t textNone = timeA ? 1193 : 1197;
    // Nothing selected shows the "none" text, while a selected id that is missing from the list
    // shows a blank label.
    if (m_Markers.empty() || m_nSelectedEntry == 0) {
        SetLabel(control, OrEmpty(GetText3(textNone)));
        return;
    }
    S_MATCH_MAP_ENTRY e;
    if (!FindEntry(m_nSelectedEntry, e)) {
        SetLabel(control, L"");
        return;
    }
    const int32_t seconds = timeA ? e.nTimeA : e.nTimeB;
    wchar_t text[kTextUnits] = {};
    // From 60 upwards the text gets minutes and seconds: 75 gives 1 and 15, and 60 gives 1 and 0.
    // Smaller values, such as 45, use the seconds-only text.
    if (seconds >= 60)
        FormatText(text, kTextUnits, OrEmpty(GetText3(textMinutes)), seconds / 60, seconds % 60);
    else
        FormatText(text, kTextUnits, OrEmpty(GetText3(textSeconds)), seconds);
    SetLabel(control, text);
}

void CController5001C::FillDetailKind(CUIElement& control)
{
    S_MATCH_MAP_ENTRY e;
    if (m_nSelectedEntry == 0 || !FindEntry(m_nSelectedEntry, e)) {
        SetLabel(control, OrEmpty(GetText3(1185)));
        return;
    }
    int32_t textId = 1185;
    switch (e.nDetailKind) {
    case 1: textId = 1210; break;
    case 2: textId = 1211; break;
    case 4:
    case 5:
    case 6:
        // Kinds 4 to 6 are worded by the entry's state: 2, 3 and 4 have their own texts and any
        // other state uses 1212.
        textId = e.nState == 2 ? 1213 : e.nState == 3 ? 1214 : e.nState == 4 ? 1215 : 1212;
        break;
    default:
        SetLabel(control, OrEmpty(GetText3(1185)));
        // Leaving here keeps a detail kind without a text of its own, such as 0, from being copied
        // into the list below.
        return;
    }
    SetLabel(control, OrEmpty(GetText3(textId)));
    // The details may name a newer kind than the list holds: the list follows them.
    S_MATCH_MAP_ENTRY detail;
    if (FindEntry(m_nDetailEntry, detail) && detail.nKind != 0 && detail.nKind != e.nDetailKind) {
        GetMatchMapSource().SetEntryKind(detail.nId, e.nDetailKind);
        const int index = FindRecord(detail.nId);
        // The refresh reads the kind from the source, so SetEntryKind has to come first.
        if (index >= 0 && index < kMarkerBindings)
            NotifyN(B_MARKER_REFRESH + index);
    }
}

void CController5001C::Fill(CUIElement& control, int32_t n)
{
    // The index alone picks the handler: 0x14 to 0x7C are markers, 0x7D and above the information
    // page, and the rest is handled below.
    if (n >= B_MARKER_PLACE && n < B_INFO_PANEL) {
        FillMarker(control, n);
        return;
    }
    if (n >= B_INFO_PANEL) {
        FillInformation(control, n);
        return;
    }
    S_MATCH_MAP_ENTRY e;
    // The entry is filled only when this is true, so the cases test it before they read a field.
    const bool selected = m_nSelectedEntry != 0 && FindEntry(m_nSelectedEntry, e);
    wchar_t text[kTextUnits] = {};
    auto* panel = dynamic_cast<CMatchMarkerPanel*>(&control);
    switch (n) {
    case 0x01:
        if (auto* window = dynamic_cast<CUIWindow*>(&control))
            if (window->IsVisible())
                window->RequestClose();
        break;
    case 0x02:
        if (!control.IsVisible())
            control.Show();
        break;
    case 0x03:
    case 0x06:
        if (auto* number = dynamic_cast<CUINumberLabel*>(&control)) {
            if (selected) {
                number->SetValue(n == 0x03 ? e.nCount1 : e.nCount2);
                number->SetVisible(true);
            } else if (n == 0x03) {
                number->SetVisible(false);
            }
        }
        break;
    case 0x04:
    case 0x07:
        if (auto* image = dynamic_cast<CUIImage*>(&control)) {
            if (selected) {
                image->SetImageById(kFirstSideImage + (n == 0x04 ? e.nSideA : e.nSideB));
                image->SetVisible(true);
            } else if (n == 0x04) {
                image->SetVisible(false);
            }
        }
        break;
    case 0x05:
        // Depends on the selected id alone, so it also shows for a selection that is not in the
        // list.
        control.SetVisible(m_nSelectedEntry != 0);
        break;
    case 0x08:
        if (selected)
            FormatText(text, kTextUnits, OrEmpty(GetText3(1118)), static_cast<int32_t>(e.nNumber1),
                       static_cast<int32_t>(e.nNumber2), e.szName);
        else
            FormatText(text, kTextUnits, OrEmpty(GetText3(1185)));
        SetLabel(control, text);
        break;
    case 0x09:
        FillDetailKind(control);
        break;
    case 0x0A:
        if (selected)
            FormatText(text, kTextUnits, OrEmpty(GetText3(1191)), static_cast<int32_t>(e.anValues[0]),
                       static_cast<int32_t>(e.anValues[1]), static_cast<int32_t>(e.anValues[2]),
                       static_cast<int32_t>(e.anValues[3]));
        else
            FormatText(text, kTextUnits, OrEmpty(GetText3(1190)));
        SetLabel(control, text);
        break;
    case 0x0B:
        FillTime(control, true);
        break;
    case 0x0C:
        FillTime(control, false);
        break;
    case 0x0D:
        control.SetDisabled(false);
        break;
    case 0x0E:
        if (panel)
            panel->SetMarkerCount(static_cast<int32_t>(m_Markers.size()));
        break;
    case 0x0F:
        // The control is usable only for a listed selection of kind 1 or 2.
        control.SetDisabled(!(selected && (e.nKind == 1 || e.nKind == 2)));
        break;
    case 0x10:
        if (panel) {
            const IMatchMapSource& source = GetMatchMapSource();
            int32_t chosen = 0;
            S_MATCH_MAP_ENTRY entry;
            if (source.GetEntry(0, entry))
                chosen = entry.nId;
            // Searching from the end makes the last entry of kind 1 or 2 the choice: kinds 4, 1,
            // 2, 5 pick the third. Without such an entry the first one stays chosen, or 0 if it
            // could not be read.
            for (int32_t i = source.GetEntryCount() - 1; i >= 0; --i)
                if (source.GetEntry(i, entry) && (entry.nKind == 1 || entry.nKind == 2)) {
                    chosen = entry.nId;
                    break;
                }
            panel->SortAndSelect(chosen);
        }
        break;
    case 0x11:
        if (panel)
            panel->ReselectSelected();
        break;
    case 0x12:
        if (panel)
            panel->ClearSelected();
        break;
    case 0x13:
        if (panel)
            panel->UpdateSelectedIndex();
        break;
    default:
        break;
    }
}

void CController5001C::FillMarker(CUIElement& control, int32_t n)
{
    auto* marker = dynamic_cast<CMatchMarker*>(&control);
    if (marker == nullptr)
        return;
    // For 0x42 the distance from 0x14 is 46, so 46 / 21 gives range 2 (refresh) and 46 % 21 gives
    // marker 4.
    const int32_t range = (n - B_MARKER_PLACE) / kMarkerBindings;
    const int index = (n - B_MARKER_PLACE) % kMarkerBindings;
    const bool listed = index < static_cast<int>(m_Markers.size());
    const CUIPoint kindSize(30.0f, 26.0f);
    const CUIPoint kindOffset(-2.0f, -1.0f);
    switch (range) {
    case 0: {
        if (!listed)
            return;
        const S_MARKER_RECORD& record = m_Markers[static_cast<size_t>(index)];
        marker->SetPosition(CUIPoint(record.x, record.y));
        SetKindFrame(*marker, record.nKindIcon, kindSize, kindOffset);
        marker->SetOverlayImage(ImageOf(record.nKindIcon), kindSize, kindOffset);
        marker->SetIcon(ImageOf(record.nMarkerImage));
        // OnBoundControl reads the index and entry id back from places 2 and 3, so this order must
        // match it. The five values not listed are zero.
        const int32_t values[9] = {UI_CONTROLLER_CLASS_CODE, kControllerId, index, record.nEntryId};
        marker->SetNotifyBinding(0, Binding(0x02), values);
        marker->Show();
        marker->SetEntryId(record.nEntryId);
        break;
    }
    case 1:
        // Hiding does not ask whether the index is listed, because RebuildMarkers empties the list
        // before it hides the markers.
        marker->SetVisible(false);
        marker->Deselect();
        marker->SetIconTintNormal();
        break;
    case 2: {
        if (!listed)
            return;
        // Updates the record before it is read below, so the marker gets the new icons.
        RefreshMarkerImage(index);
        const S_MARKER_RECORD& record = m_Markers[static_cast<size_t>(index)];
        SetKindFrame(*marker, record.nKindIcon, kindSize, kindOffset);
        marker->SetIcon(ImageOf(record.nMarkerImage));
        // The frame has just been set back to the kind icon, so the panel is told to select its
        // marker again.
        NotifyN(0x11);
        break;
    }
    case 3:
        marker->Select(kSelectionFrameImage, CUIPoint(32.0f, 28.0f), CUIPoint(-6.0f, -5.0f));
        // Follows Select so that the panel works out its selected index from the marker now
        // marked.
        NotifyN(0x13);
        break;
    case 4:
        marker->Deselect();
        break;
    default:
        break;
    }
}

void CController5001C::FillInformation(CUIElement& control, int32_t n)
{
    wchar_t text[kTextUnits] = {};
    auto* label = dynamic_cast<CUILabel*>(&control);
    switch (n) {
    case 0x7D:
        // The page data must be loaded before the notifications that read it. 0x89 comes last so
        // that the sections are stacked after their lists are filled. 0x80 and 0x83 are absent
        // because 0x7F and 0x82 trigger them.
        LoadInformation();
        for (int32_t m : {0x81, 0x7F, 0x82, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89})
            NotifyN(m);
        if (control.IsVisible())
            control.RaiseToTop();
        else
            control.Show();
        break;
    case 0x7E:
        if (control.IsVisible())
            control.Hide();
        break;
    case 0x7F:
    case 0x82: {
        if (label == nullptr)
            break;
        const bool name = n == 0x7F;
        if (name)
            FormatText(text, kTextUnits, OrEmpty(GetText3(1331)), m_Info.name.c_str());
        else
            FormatText(text, kTextUnits, OrEmpty(GetText3(1332)), m_Info.code.c_str());
        label->SetText(text);
        // The label is fitted to its text before its width is read, since the centring depends on
        // that width.
        label->FitToText();
        const float start = name ? 285.0f : 18.0f;
        const float span = name ? 342.0f : 268.0f;
        const float width = label->GetSize().x;
        // Measures the caption's own text at size 14. The 0x80 and 0x83 cases repeat this
        // measurement, so text ids, size, start and span must stay the same in both places.
        const float caption = g_UIFont.GetTextWidth(14.0f, OrEmpty(GetText3(name ? 1328 : 1327)));
        (name ? m_fNameLabelWidth : m_fCodeLabelWidth) = width;
        // The caption and this label are centred together: the caption first, this label after it.
        const float left = start + (span - caption - width) / 2.0f;
        // For the name, a caption of 60 and a label of 100 give left = 285 + (342 - 160) / 2 =
        // 376, so the label goes to 436 and the caption to 376.
        label->SetPosition(CUIPoint(left + caption, 45.0f));
        // The caption is placed only now, because its position needs the label width stored above.
        NotifyN(name ? 0x80 : 0x83);
        break;
    }
    case 0x80:
    case 0x83: {
        const bool name = n == 0x80;
        const float start = name ? 285.0f : 18.0f;
        const float span = name ? 342.0f : 268.0f;
        const float caption = g_UIFont.GetTextWidth(14.0f, OrEmpty(GetText3(name ? 1328 : 1327)));
        const float width = name ? m_fNameLabelWidth : m_fCodeLabelWidth;
        control.SetPosition(CUIPoint(start + (span - caption - width) / 2.0f, 45.0f));
        break;
    }
    case 0x81:
        if (auto* image = dynamic_cast<CUIImage*>(&control)) {
            if (m_Info.nMapImage < 0) {
                image->SetVisible(false);
                break;
            }
            const S_UI_IMAGE& map = ImageOf(m_Info.nMapImage);
            // Native size times scale gives the fitted size: 400 x 200 at 0.67 becomes 268 x 134.
            image->SetImage(map, map.nWidth * m_Info.fMapScaleX, map.nHeight * m_Info.fMapScaleY);
            image->SetPosition(CUIPoint(m_Info.fMapOffsetX, m_Info.fMapOffsetY));
            image->SetVisible(true);
        }
        break;
    case 0x84:
        FormatText(text, kTextUnits, OrEmpty(GetText3(1204)), m_Info.nNumber1);
        SetLabel(control, text);
        break;
    case 0x85:
        FormatText(text, kTextUnits, OrEmpty(GetText3(1206)), m_Info.nNumber2);
        SetLabel(control, text);
        break;
    case 0x86:
    case 0x87:
    case 0x88:
        if (auto* list = dynamic_cast<CMatchTextListPanel*>(&control)) {
            const std::vector<std::wstring>& texts = n == 0x86 ? m_Info.listA : n == 0x87 ? m_Info.listB : m_Info.listC;
            list->Empty(n == 0x86);
            int appended = 0;
            for (const std::wstring& t : texts) {
                // The first empty text ends the list, so texts after it are not shown. The limit
                // of kListTexts is applied here again.
                if (t.empty() || appended == kListTexts)
                    break;
                list->Append(t.c_str());
                ++appended;
            }
            if (appended == 0)
                list->ShowEmptyList();
        }
        break;
    case 0x89:
        if (auto* sections = dynamic_cast<CMatchSectionPanel*>(&control))
            sections->Stack();
        break;
    default:
        break;
    }
}
