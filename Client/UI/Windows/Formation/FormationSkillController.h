#pragma once
// The formation skill controller (7, 0x50006): shows the formation type of each raid group and of
// the own group, enables the buttons of the formation panel, fills the formation information card
// and keeps the usable state of the own group's three formation skills. The formation controller
// tells it when the raid or a formation changes (UpdateMode); the skill slots tell it when a
// formation skill was used.
#include "Client/UI/UIController.h"
#include "Client/UI/UIPoint.h"

#include <cstdint>
#include <string>

class CUIElement;

class CFormationSkillController : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x50006;
    static constexpr int kSkills = 3;
    static constexpr int kGroups = 5;

    // Flag bits: the three panel buttons and the three usable skills.
    enum : int32_t {
        FLAG_BUTTON_E = 0x0002,
        FLAG_BUTTON_F = 0x0004,
        FLAG_BUTTON_D = 0x0008,
        FLAG_SKILL_0 = 0x0010,
        FLAG_SKILLS = 0x0070,
    };

    // Commands (task messages of kind 3, the command as sub-id).
    enum : int32_t {
        CMD_GROUP_FORMATION_CLEARED = 0x60002,
        CMD_FORMATION_TYPE = 0x60003,
        CMD_FORMATION_CLEARED = 0x60004,
        CMD_FORMATION_VALUE = 0x60005,
        CMD_FORMATION_SET = 0x60006,
        REPLY_SKILLS_READY = 0x60007,
        REPLY_FORMATION_RESULT = 0x60008,
    };

    static constexpr int32_t Binding(int32_t n) { return MakeBindingId(kControllerId, n); }

    CFormationSkillController();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    void Activate() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override;

    // Mode 0..3 from the raid and the formation controller (see the .cpp).
    void UpdateMode();
    // Formation skill `index` of the current formation type; 0 without one.
    int32_t GetSkillId(int index) const;
    // A formation skill shown as a cast: its cooldown goes to the skill's icon.
    void PrepareSkillCooldown(int32_t skillId);
    // A formation skill of the current type may be used again.
    void MarkSkillUsable(int32_t skillId);
    void SetSkillUsable(int index, bool on);
    // The formation information card (popup kind 8).
    void ShowInformation();
    // Text 485 followed by the code's text, shown as an error.
    void ShowFormationError(int32_t code);

    int32_t GetFormationType() const { return m_nFormationType; }
    int32_t GetFlags() const { return m_nFlags; }
    int32_t GetMode() const { return m_nMode; }
    bool AreSkillsShown() const { return m_nSkillsShown != 0; }

private:
    void Reset();
    void NotifyAll(std::initializer_list<int32_t> ns);
    int SkillIndexOf(int32_t skillId) const;
    // Column 0 of the formation's name row; false without the row.
    static bool GetFormationName(int32_t type, std::wstring& name, int column = 0);
    // The formation controller's current group and flag.
    static int32_t FormationGroup();
    static bool FormationFlag();
    // The icon tint of a slot control's button.
    static void SetSlotTint(CUIElement& slot, CColor32 tint);

    int32_t m_nFormationType = 0;
    int32_t m_nFlags = FLAG_BUTTON_F;
    int32_t m_nMode = 0;
    int32_t m_nSkillsShown = 0;
    float m_fCooldownTime = 1.0f;
    float m_fCooldownLength = 1.0f;
};

CUIController* MakeFormationSkillController(int32_t controllerId);
// The controller in the hub's table, null when another class answers for 0x50006.
CFormationSkillController* FindFormationSkillController();
