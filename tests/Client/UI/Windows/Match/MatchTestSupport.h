#pragma once
// Shared pieces of the match controller tests: a fake game source that records the pictures and
// music it is asked for, the data tables the controller reads, text tables with the formats the
// controller fills, and the real hub with the controller registered.
#include "Client/Base/GameClock.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/Match/Controller50017.h"
#include "Client/UI/Windows/Match/MatchControllerSource.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "../ControllerTestSupport.h"
#include "../MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class CFakeMatchSource : public IMatchControllerSource {
public:
    int32_t GetMatchState() const override { return state; }
    int32_t GetMode() const override { return mode; }
    float GetRemainingTime() const override { return remaining; }
    float GetTotalTime() const override { return total; }
    int32_t GetCount(int index) const override { return index == 0 ? 7 : 9; }
    int32_t GetResultKey() const override { return resultKey; }
    int32_t GetResultKind() const override { return resultKind; }
    int32_t GetStartValue() const override { return startValue; }
    S_MATCH_SIDE_VIEW GetSide(int index) const override { return sides[index == 0 ? 0 : 1]; }
    S_MATCH_EVENT_VIEW GetEvent() const override { return event; }
    bool HasOwnActor() const override { return true; }
    int32_t GetOwnId() const override { return ownId; }
    int32_t GetOwnSide() const override { return ownSide; }
    uint32_t GetOwnStatus() const override { return status; }
    int32_t GetEntryStateWord() const override { return entryState; }
    int32_t GetGroupWord() const override { return groupWord; }
    int32_t GetGroupStatus() const override { return groupStatus; }
    int32_t GetGroupLeader() const override { return leader; }
    int32_t GetGroupMemberId(int index) const override
    {
        return index >= 0 && index < static_cast<int>(members.size()) ? members[static_cast<size_t>(index)].first : 0;
    }
    int32_t GetGroupMemberCount() const override { return static_cast<int32_t>(members.size()); }
    bool IsGroupTargetKind13() const override { return targetKind13; }
    const wchar_t* FindActorName(int32_t id) const override
    {
        for (const auto& m : members)
            if (m.first == id)
                return m.second.c_str();
        return nullptr;
    }
    void ShowScreenImage(int32_t imageId) override { calls.push_back("image " + std::to_string(imageId)); }
    void PlayMusic(int32_t track) override { calls.push_back("music " + std::to_string(track)); }
    void PlayMusicLocked(int32_t track) override { calls.push_back("locked music " + std::to_string(track)); }

    int32_t state = 2;
    int32_t mode = 1;
    float remaining = 600.0f;
    float total = 900.0f;
    int32_t resultKey = 0;
    int32_t resultKind = 0;
    int32_t startValue = 0;
    S_MATCH_SIDE_VIEW sides[2] = {{1, 0, 0}, {2, 0, 0}};
    S_MATCH_EVENT_VIEW event;
    int32_t ownId = 100;
    int32_t ownSide = 1;
    uint32_t status = 0;
    int32_t entryState = 0;
    int32_t groupWord = 1;
    int32_t groupStatus = 0;
    int32_t leader = 0;
    bool targetKind13 = false;
    std::vector<std::pair<int32_t, std::wstring>> members;
    std::vector<std::string> calls;
};

// The entry table's keys: 501..503 in list A, 601 in list B, 701 in neither.
constexpr int32_t kEntriesA[] = {501, 502, 503};
constexpr int32_t kEntryB = 601;

inline bool LoadMatchTables(const std::u16string& sideName1 = u"Red")
{
    using tools::DataCell;
    auto I = DataCell::MakeInt;
    auto T = DataCell::MakeText;
    std::string error;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    auto add = [&](uint32_t id, const std::vector<tools::DataRow>& rows) {
        tools::DataTableSpec spec;
        spec.keyColumns = 1;
        spec.rows = rows;
        std::vector<uint8_t> image;
        if (!tools::WriteDataTable(spec, image, error))
            return false;
        tables.emplace_back(id, image);
        return true;
    };
    std::vector<tools::DataRow> entries;
    for (int32_t key : kEntriesA)
        entries.push_back({{key}, {I(1), I(0), I(1)}});
    entries.push_back({{kEntryB}, {I(2), I(0), I(2)}});
    entries.push_back({{701}, {I(3), I(0), I(5)}});
    std::vector<uint8_t> master;
    return add(0x593F9347u, {{{1}, {T(sideName1)}}, {{2}, {T(u"Blue")}}, {{3}, {T(u"Green")}}, {{4}, {T(u"Gold")}}}) &&
           add(0x74B10920u, {{{1}, {T(u"Gate taken")}}, {{2}, {T(u"")}}}) &&
           add(0x6C2134F9u, {{{1}, {T(u""), T(u"Tower"), T(u"Tower lost"), T(u"")}}}) &&
           add(0xEC16E2FAu, {{{5}, {I(1), T(u"Side one wins"), T(u"Side two loses")}}}) &&
           add(0xF5BD1197u, entries) && tools::WriteMasterTable(tables, master, error) &&
           g_DataTableRegistry.LoadMasterImage(master) == 1;
}

inline bool LoadMatchTexts()
{
    std::vector<std::pair<int, std::u16string>> texts;
    for (int id : {517, 518, 769, 1086, 1310, 453, 515, 896, 897, 764})
        texts.emplace_back(id, U16("t3:" + std::to_string(id) + " %s"));
    texts.emplace_back(1407, u"t3:1407 %s %s");
    texts.emplace_back(1408, u"t3:1408 %s %s %d %d");
    texts.emplace_back(1118, u"t3:1118 %d %d %s");
    std::vector<std::u16string> events;
    for (int code = 8; code <= 18; ++code)
        events.push_back(U16("event " + std::to_string(code)));
    return LoadTestTable(3, 1500, {285}, {{1173, events}}, texts);
}

class MatchControllerTest : public ::testing::Test {
protected:
    using M = CController50017;

    void SetUp() override
    {
        ASSERT_TRUE(LoadMatchTexts());
        ASSERT_TRUE(LoadMatchTables(SideName()));
        m_pPreviousSource = SetMatchControllerSource(&source);
        m_pPreviousServices = SetUIServices(&services);
        g_UIControllerManager.RegisterControllerFactory(M::kControllerId, MakeController50017);
        g_UIControllerManager.RegisterControllers();
        controller = FindController50017();
        ASSERT_NE(nullptr, controller);
        controller->SubscribeEvents();
        controller->Activate();
        g_afFrameDelta[0] = 0.0f;
    }
    void TearDown() override
    {
        controls.Clear();
        g_UIControllerManager.RegisterControllerFactory(M::kControllerId, nullptr);
        g_UIControllerManager.RegisterControllers();
        SetUIServices(m_pPreviousServices);
        SetMatchControllerSource(m_pPreviousSource);
        g_DataTableRegistry.Unload();
        UnloadTextTable3();
        g_afFrameDelta[0] = 0.0f;
    }
    virtual std::u16string SideName() const { return u"Red"; }

    void Command(int32_t code, TaskPayloadWord w0 = 0, TaskPayloadWord result = 0)
    {
        controller->OnCommand(S_TASK_MESSAGE(kTaskNone, TASK_KIND_DATA, code, w0, 0, 0, 0, 0, 0, result));
    }
    // One frame of the given length.
    void Frame(float seconds)
    {
        g_afFrameDelta[0] = seconds;
        controller->UpdateState();
    }
    std::vector<std::wstring> Infos() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : services.messages)
            if (m.first == 1)
                out.push_back(m.second);
        return out;
    }

    CFakeMatchSource source;
    CMessageServices services;
    CBoundControls controls;
    CController50017* controller = nullptr;

private:
    IMatchControllerSource* m_pPreviousSource = nullptr;
    IUIServices* m_pPreviousServices = nullptr;
};
