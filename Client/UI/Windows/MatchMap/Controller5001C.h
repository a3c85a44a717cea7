#pragma once
// The category-30 map controller (7, 0x5001C): shows the entries of the category-30 state as
// markers on a map image (placed from the marker tables by the entry's pair of sides), the details
// of the selected entry, and an information page about the mission an opener panel chose. It asks
// the server for an entry's details (0x741D) and for the choice of the selected entry (0x741E), and
// serves the category-30 message handling: the selected entry, entry chat lines and the own side.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <string>
#include <vector>

class CUIElement;
struct S_MATCH_MAP_ENTRY;

class CController5001C : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x5001C;
    // The marker bindings address list indexes 0-20.
    static constexpr int kMarkerBindings = 21;
    static constexpr int kListTexts = 10;

    enum : int32_t {
        REPLY_DETAILS = 0x60002,
        REPLY_CHOICE = 0x60003,
        CMD_ENTRIES = 0x60004,
        CMD_ENTRY_CHANGED = 0x60005,
    };
    enum : int32_t {
        REQUEST_DETAILS = 0x741D,
        REQUEST_CHOICE = 0x741E,
    };
    enum : int32_t {
        PANEL_STATE_MISSION = 0x30072,
        PANEL_NO_MISSION = 0x30073,
        PANEL_SELECTED_ENTRY = 0x300BC,
        PANEL_STATE_WORD = 0x300BE,
        PANEL_DEFAULT_MISSION = 0x300BF,
        PANEL_SELECTED_MISSION = 0x300C0,
    };

    struct S_MARKER_RECORD {
        int32_t nEntryId = 0;
        int nMarkerImage = -1;
        int nKindIcon = -1;
        float x = 0.0f;
        float y = 0.0f;
    };

    // What the information page shows of a mission.
    struct S_MISSION_INFO {
        std::wstring name;
        std::wstring code;
        int32_t nKey = 0;
        int32_t nNumber1 = 0;
        int32_t nNumber2 = 0;
        std::vector<std::wstring> listA;
        std::vector<std::wstring> listB;
        std::vector<std::wstring> listC;
        int nMapImage = -1;
        float fMapOffsetX = 0.0f;
        float fMapOffsetY = 0.0f;
        float fMapScaleX = 0.0f;
        float fMapScaleY = 0.0f;
        float fMapAspect = 0.0f;
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CController5001C();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // A chat line about a category-30 event for the message window's chat log; that window is
    // never attached, so the line goes nowhere.
    void PostChatLine(const char* name, int32_t eventType, int32_t number, int32_t code);
    // The given entry's side selector: 1 when the own side is side A of the selected entry, 2 when
    // it is side B.
    void MarkOwnSide(int32_t entryId);

    int32_t GetSelectedEntry() const { return m_nSelectedEntry; }
    int32_t GetDetailEntry() const { return m_nDetailEntry; }
    int32_t GetOpenOnArrival() const { return m_nOpenOnArrival; }
    uint16_t GetMissionId() const { return m_nMissionId; }
    int32_t GetMissionSide() const { return m_nMissionSide; }
    const std::vector<S_MARKER_RECORD>& GetMarkers() const { return m_Markers; }
    const S_MISSION_INFO& GetInfo() const { return m_Info; }

    // The marker list rebuilt from the entries and the marker tables.
    void RebuildMarkers();
    // The information page of the current mission and side.
    void LoadInformation();

private:
    void Reset();
    void NotifyN(int32_t n) { Notify(Binding(n), 1); }
    void SendRequest(int32_t requestId, int32_t reply, int32_t value);
    void ShowReplyError(int32_t status);
    void ShowDetails();
    void SelectEntry(int32_t entryId);
    void OnEntryChanged();
    void TakeOpenerMission();
    void RefreshMarkerImage(int index);
    int FindRecord(int32_t entryId) const;
    bool FindEntry(int32_t entryId, S_MATCH_MAP_ENTRY& entry) const;
    void Fill(CUIElement& control, int32_t n);
    void FillMarker(CUIElement& control, int32_t n);
    void FillInformation(CUIElement& control, int32_t n);
    void FillTime(CUIElement& control, bool timeA);
    void FillDetailKind(CUIElement& control);

    int32_t m_nOpenerPanel = -1;
    uint16_t m_nMissionId = 0;
    int32_t m_nMissionSide = 0;
    int32_t m_nSelectedEntry = 0;
    int32_t m_nDetailEntry = 0;
    S_MISSION_INFO m_Info;
    float m_fNameLabelWidth = 0.0f;
    float m_fCodeLabelWidth = 0.0f;
    int32_t m_nOpenOnArrival = 0;
    std::vector<S_MARKER_RECORD> m_Markers;
};

CUIController* MakeController5001C(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x5001C.
CController5001C* FindController5001C();
