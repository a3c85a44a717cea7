#pragma once
// The controller 0x50002: keeps the own player's status (name, rank, gauges, stats and their
// bonuses, marks, the countdown and its message box, the greeting, the badges) in the controls
// bound to its binding ids 0..66, refreshing the card every frame while the player exists; turns
// a few control actions into category-2 requests; and answers other HUD code's questions about
// the player. The popup host's status card binds ids 3 to 6.
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/PlayerStatus/PlayerStatusSource.h"

#include <cstdint>

class CUILabel;

class CPlayerStatusController : public CUIController {
public:
    // The first controller of the table: its binding ids are simply 0..66.
    static constexpr int32_t kId = UI_CONTROLLER_FIRST_ID;
    static constexpr int32_t kLastBinding = 66;

    // Commands (task messages of kind 3 to the controller).
    enum : int32_t {
        CMD_REFRESH_COUNTDOWN = 0x60002,
        CMD_NAMED_ACTOR = 0x60003,
        CMD_MODE_STARTED = 0x60004,
        CMD_ANNOUNCE_RANK = 0x60005,
        CMD_BADGES = 0x60006,
        CMD_GREETING_REPLY = 0x60007,
        CMD_REQUEST_3113 = 0x60008,
        CMD_REQUEST_3114 = 0x60009,
        CMD_REQUEST_3115 = 0x6000A,
        CMD_REPLY_3113 = 0x6000B,
        CMD_REPLY_3114 = 0x6000C,
        CMD_REPLY_3115 = 0x6000D,
        CMD_SHOW_CONFIRM = 0x6000E,
        CMD_CANCEL_CHOICE = 0x6000F,
        CMD_HIDE_CHOICE_BOX = 0x60010,
    };
    enum : int32_t {
        REQUEST_GREETING = 3098,
        REQUEST_3113 = 3113,
        REQUEST_3114 = 3114,
        REQUEST_3115 = 3115,
    };

    CPlayerStatusController();
    ~CPlayerStatusController() override = default;

    void UpdateState() override;
    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;

    // Accessors for other HUD code; each reads the player found by the last lookup.
    int32_t GetPartyMode() const;
    bool GetPlayerState1() const;
    int32_t GetPlayerId() const;
    const wchar_t* GetPlayerName() const;
    uint8_t GetPlayerByte48() const;
    int32_t GetPlayerAreaCode() const;
    // The map number of the global location code (its bits 20 and up); needs no player.
    uint32_t GetCurrentMapId() const;
    int32_t GetCurrentAreaIndex() const;
    float GetPlayerByte46() const;
    int32_t GetPlayerMarkCode() const;
    int32_t GetPlayerRank() const;
    void RefreshBinding59() { Notify(59, 0); }

    void FindPlayer();
    void RefreshAll();
    const S_PLAYER_STATUS* GetPlayer() const { return m_pPlayer; }
    const wchar_t* GetNameCache() const { return m_szNameCache; }

    // The stat colour of bonus n for value b: white for 0, blue below and orange above 0,
    // swapped for bonus 4.
    static CColor32 GetStatColor(int32_t bonus, int32_t value);
    // The mark icon: image 239 + code for codes 1..6, image 246 for any other code.
    static int32_t GetMarkImage(int32_t code) { return code >= 1 && code <= 6 ? 239 + code : 246; }
    // The countdown text 806 for t above 0 into out.
    static void FormatCountdown(wchar_t* out, size_t capacity, float countdown);

private:
    void HandleCommand(int32_t command, TaskPayloadWord word0);
    // The player record that case n reads (null: the case needs a player and there is none).
    const S_PLAYER_STATUS* PlayerFor(int32_t n);
    void RefreshControl(int32_t n, CUIElement* control, const S_PLAYER_STATUS* p);
    void ShowStatBonusText(CUILabel* label, int32_t bonus);
    void ShowStatValue(CUIElement* control, int32_t bonus, bool tenths);
    void ShowChoiceBox(CUIElement* control);
    void HideChoiceBox(CUIElement* control);
    void AnnounceRank();
    void SubmitText(int32_t classCode, int32_t id);
    void SelectSelf();
    void ShowConditionInfo(int32_t index);
    void OpenConfirm(int32_t command);
    void RunConfirmed(int32_t command);
    void ShowConfirmPanel(int32_t command);
    void SendRequest(int32_t request, int32_t replyCommand, TaskPayloadWord data);
    void CacheName(const wchar_t* name);
    bool AllowsChoice() const;

    const S_PLAYER_STATUS* m_pPlayer = nullptr;
    wchar_t m_szNameCache[kPlayerStatusNameCacheUnits] = {};
};

CUIController* MakePlayerStatusController(int32_t controllerId);
