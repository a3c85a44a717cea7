#pragma once
// The recipe panel of the recipe window: the skill choice, the quantity to make, the make button
// and one further button, the list of recipes of the chosen skill and the list of the chosen
// recipe's eight materials; and the item cell both lists are made of.
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIWindow.h"

#include <cstdint>
#include <vector>

class CUIComboBox;
class CUINumberLabel;
class CUITextButton;

// The recipe list: a paged list whose selection notification (3) carries a command.
class CRecipeList : public CUIPagedList {
public:
    int GetNotifyCount() const override { return 4; }
};

// A cell of the recipe and material lists: the icon of the item its entry names (none for entry
// 0 or an item without a row), with a count and a red mark when asked.
class CRecipeItemCell : public CUIIconSlot {
public:
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // count below 0 shows none; short marks the icon red.
    void ShowItem(int32_t itemId, int32_t count, bool bShort);
    int32_t GetItemId() const { return m_nItemId; }
    bool IsMarkedShort() const { return m_nShort != 0; }

private:
    int32_t m_nItemId = 0;
    int32_t m_nShort = 0;
};

class CRecipePanel : public CUIWindow {
public:
    static constexpr int kRecipeColumns = 5;
    static constexpr int kRecipeRows = 2;
    static constexpr int kMaterialCells = 8;
    static constexpr int kMaterialColumns = 4;
    // The longest skill name a skill choice entry takes.
    static constexpr int kSkillNameUnits = 32;

    CRecipePanel(int32_t classCode, int32_t id);

    // Builds the controls as children; the caller places the panel.
    void Build();

    // Entry 0 with text 907 first, then the name of every id that has a row in the skill table
    // and a record in the skill book, with the id as entry id.
    void FillSkillChoices(const std::vector<int32_t>& skillIds);

    CUIComboBox* GetSkillChoice() const { return m_pSkillChoice; }
    CUINumberLabel* GetQuantity() const { return m_pQuantity; }
    CUITextButton* GetMakeButton() const { return m_pMakeButton; }
    CUITextButton* GetFurtherControl() const { return m_pFurther; }
    CRecipeList* GetRecipeList() const { return m_pRecipeList; }
    CUIPagedList* GetMaterialList() const { return m_pMaterialList; }
    // The material list's cell k of its page; null outside.
    CRecipeItemCell* GetMaterialCell(int k) const;
    CRecipeItemCell* GetRecipeCell(int k) const;

private:
    CUIComboBox* m_pSkillChoice = nullptr;
    CUINumberLabel* m_pQuantity = nullptr;
    CUITextButton* m_pMakeButton = nullptr;
    CUITextButton* m_pFurther = nullptr;
    CRecipeList* m_pRecipeList = nullptr;
    CUIPagedList* m_pMaterialList = nullptr;
    std::vector<CRecipeItemCell*> m_RecipeCells;
    std::vector<CRecipeItemCell*> m_MaterialCells;
};
