#pragma once
// The target action controller (7, 0x50005): the player uses one of his skills on a target actor
// of kind 12. It keeps what the action window fills and reads (the skills fitting the target's
// kind key, the action records, the selection), starts and stops the action with requests of
// category 37 and follows it through the events of group 33. The window is the control bound
// under its binding ids (a recipe window, or a plain panel that is only shown, hidden and
// disabled); while an action runs every bag cell is marked busy.
#include "Client/UI/UIController.h"

#include <cstdint>
#include <vector>

class CRecipeWindow;

class CController50005 : public CUIController {
public:
    static constexpr int32_t kControllerId = 0x50005;
    static constexpr int32_t kInitialResult = 5600;

    // A listed skill and the row key it was listed under.
    struct S_LISTED_SKILL {
        int32_t nSkillId;
        int32_t nRowKey;
    };
    // An action record, filled by the recipe window from a row of data table 0x28D36947 (88
    // bytes in the data): the row's number as its 16-bit id, the recipe id as its key, up to eight
    // materials with their counts, the row key of its skill (the category key) and the skill
    // level 1..5 it needs.
    static constexpr int kMaterialCount = 8;
    struct S_ACTION_RECORD {
        int32_t nId = 0;                                 // +0  row number (a 16-bit value)
        int32_t nKey = 0;                                // +4  recipe id (column 0)
        int32_t nValue1 = 0;                             // +8  column 1
        int32_t anMaterialIds[kMaterialCount] = {};      // +12 columns 4, 7, ..., 25
        int32_t anMaterialCounts[kMaterialCount] = {};   // +44 columns 5, 8, ..., 26
        int32_t nRowKey = 0;                             // +76 category key (column 2)
        int32_t nLevel = 0;                              // +80 required skill level (column 3)
        int32_t nValue28 = 0;                            // +84 column 28
    };
    static_assert(sizeof(S_ACTION_RECORD) == 88, "an action record is 88 bytes");

    CController50005();

    int OnCommand(const S_TASK_MESSAGE& msg) override;
    void SubscribeEvents() override;
    int OnBoundControl(const S_BINDING_ENTRY& entry) override;
    void Notify(int32_t bindingId, int force) override;
    void UpdateState() override {}

    void RefreshList();
    // The record with this key; the first one when none matches; null without records.
    const S_ACTION_RECORD* FindRecord(int32_t key) const;
    int32_t FindSkillForRow(int32_t rowKey) const;
    // The four checks the list builds and the recipe window ask (virtual, so that a window can
    // be tried against answers of its own).
    virtual int32_t IsRecordBlocked(int32_t key) const;
    virtual int32_t GetLevelValue(int32_t rowKey, int32_t level) const;
    virtual bool HasSkill(int32_t skillId) const;
    virtual int32_t GetKindLevel(int32_t kindKey) const;
    // Lists the skills fitting kind key k (stored as the current mode); returns the error text to
    // show when none fits (1041, 909) or 0.
    int32_t BuildList(int32_t kindKey);
    // The record whose key is exactly this one; null when none.
    const S_ACTION_RECORD* FindRecordExact(int32_t key) const;

    // What the window writes.
    void SetTargetKindKey(int32_t key) { m_nTargetKindKey = key; }
    void SetSelectedRecordKey(int32_t key) { m_nSelectedRecordKey = key; }
    void SetRecords(const std::vector<S_ACTION_RECORD>& records) { m_Records = records; }
    void ClearRecords() { m_Records.clear(); }
    void AddRecord(const S_ACTION_RECORD& record) { m_Records.push_back(record); }
    void SetWindowValue(int32_t value) { m_nWindowValue = value; }

    int32_t GetResult() const { return m_nResult; }
    int32_t GetTargetKindKey() const { return m_nTargetKindKey; }
    int32_t GetSelectedRecordKey() const { return m_nSelectedRecordKey; }
    int32_t GetWindowValue() const { return m_nWindowValue; }
    const std::vector<S_LISTED_SKILL>& GetSkillList() const { return m_Skills; }
    const std::vector<S_ACTION_RECORD>& GetRecords() const { return m_Records; }

private:
    void Reset();
    void SendRequest(int32_t request, int32_t reply, const int32_t* params, int32_t count);
    void ApplyToPanel(int32_t bindingId, CUIElement& panel);
    void ApplyToRecipeWindow(int32_t bindingId, CRecipeWindow& window);
    void ShowResult(CUIElement& panel);

    int32_t m_nWindowValue = 0;
    int32_t m_nTargetKindKey = 0;
    int32_t m_nSelectedRecordKey = 0;
    int32_t m_nResult = kInitialResult;
    std::vector<S_LISTED_SKILL> m_Skills;
    std::vector<S_ACTION_RECORD> m_Records;
};

// The factory the program registers for id 0x50005.
CUIController* MakeController50005(int32_t controllerId);
