#pragma once
// The recipe window of the target action controller (7, 0x50005): the learned skills of a mode
// that the player's requirements allow, the recipes of the chosen skill with their materials
// counted from the bag (a short material disables the make button), and a progress panel with
// the item being made and a gauge while the bag is locked. The controller keeps the skill and
// recipe lists and calls the operations below on the window bound under its binding ids (the
// progress panel for 0x3000A); it leaves the window alone while the busy flag is set. The
// program itself builds none.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CController50005;
class CRecipePanel;
class CRecipeProgressPanel;

class CRecipeWindow : public CUIWindow {
public:
    // The result code that is only reported, and the two that keep the window open.
    static constexpr int32_t kResultErrorOnly = 5605;
    static constexpr int32_t kResultKeep1 = 5610;
    static constexpr int32_t kResultKeep2 = 5612;
    // The quantity a material count is capped at (and taken as when it comes to 0).
    static constexpr int64_t kNeedCap = 9999;

    CRecipeWindow(int32_t classCode, int32_t id);

    // Builds both panels (hidden) as children.
    void Build();
    // Registers the window under the controller's binding ids 0x30001-0x3000C (the progress
    // panel under 0x3000A) without notifying them, and keeps the controller whose lists it fills.
    void BindTo(CController50005& controller);

    // 1 when a skill of the mode qualifies (the skill choice is filled and the recipes built);
    // else 0 after error text 1041 or 909, or none.
    int Open(int32_t mode);
    void ShowRecipePanel();
    void SetRecipePanelDisabled(int flag);
    void SetProgressButtonDisabled(int flag);
    void RebuildRecipes(int32_t skillKey, int keep);
    void AddRecipesOfCategory(int32_t categoryKey);
    void AddAllRecipes();
    void UpdateMaterials(int32_t recipeId);
    // 1 when the window stays open (codes 5610 and 5612), else 0.
    int ShowResult(int32_t code);
    void StartProgress();
    void EndProgress();
    void ShowState();
    void Close();
    void Refresh();
    // The recipe id selected in the recipe list; 0 when none.
    int32_t GetSelectedRecipe() const;
    // The quantity label's value as a whole number; 0 without the label, and for a negative value.
    int32_t GetQuantity() const;

    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    int32_t m_nMissing = 0;
    int32_t m_nQuantity = 0;
    int32_t m_nBusy = 0;

    CRecipePanel* GetRecipePanel() const { return m_pRecipePanel; }
    CRecipeProgressPanel* GetProgressPanel() const { return m_pProgressPanel; }

private:
    // A row of the recipe table as a record of the controller's list.
    void AppendRecipeRow(uint32_t row);
    void SetMakeDisabled(bool disabled);

    CRecipePanel* m_pRecipePanel = nullptr;
    CRecipeProgressPanel* m_pProgressPanel = nullptr;
    CController50005* m_pController = nullptr;
};
