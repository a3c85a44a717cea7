/*
 * Lets the player choose a skill, a recipe and a quantity, and shows whether the bag holds enough
 * materials to start. Build creates the two panels and BindTo then registers them for the
 * controller; both have to run before Open. Open, the skill choice and Refresh go through
 * RebuildRecipes, which refills the controller's records from the recipe table and shows their
 * keys in the recipe list. UpdateMaterials counts the selected recipe's materials and sets the
 * make button. StartProgress and EndProgress lock and unlock the recipe panel and the skill slots
 * around a run.
 */
#include "Client/UI/Windows/TargetAction/RecipeWindow.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIComboBox.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Lists/UIPagedList.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotNeighbours.h"
#include "Client/UI/Windows/TargetAction/Controller50005.h"
#include "Client/UI/Windows/TargetAction/RecipePanel.h"
#include "Client/UI/Windows/TargetAction/RecipeProgressPanel.h"
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kTextOk = 272;            // text table 1
constexpr int32_t kBoxCommand = 0x50085;
constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;

// Sub-window ids: the window's own id plus one of these, above every window id.
constexpr int32_t kRecipePanelBit = 0x100000;
constexpr int32_t kProgressPanelBit = 0x200000;

// Commands of the window's own controls.
constexpr int32_t kCommandSkillChosen = 0x60301;
constexpr int32_t kCommandRecipeChosen = 0x60302;
constexpr int32_t kCommandQuantity = 0x60303;
constexpr int32_t kCommandFurther = 0x60304;
constexpr int32_t kCommandRecipeCell = 0x60305;

// The controller's entries that the make and progress buttons fire.
constexpr int32_t kEntryStart = 0x030001;
constexpr int32_t kEntryStop = 0x030002;
constexpr int32_t kFirstBinding = 0x030001;
constexpr int32_t kLastBinding = 0x03000C;
constexpr int32_t kBindingFull = 0x03000A;

// The recipe table's columns.
constexpr int kColumnRecipe = 0;
constexpr int kColumnValue1 = 1;
constexpr int kColumnCategory = 2;
constexpr int kColumnLevel = 3;
constexpr int kColumnFirstMaterial = 4;
constexpr int kColumnStride = 3;
constexpr int kColumnValue28 = 28;

// Creates a sub-window under the owner's class code and hangs it below the owner. A failed
// allocation gives null instead of throwing, which is why Build checks each panel before setting
// it up.
template <class T>
T* AddSub(CUIWindow& owner, int32_t id)
{
    T* sub = new (std::nothrow) T(owner.GetClassCode(), id);
    if (sub != nullptr)
        owner.AddChild(sub);
    return sub;
}

// The element's own disabled flag (IsDisabled also counts a hidden or blocked parent).
bool IsSetDisabled(const CUIElement* element)
{
    return element != nullptr && (element->GetStateWord() & UI_WORD_DISABLED) != 0;
}

void SetEmptyMaterials(CUIPagedList& list)
{
    const int32_t empty[CRecipePanel::kMaterialCells] = {};
    list.SetEntries(CRecipePanel::kMaterialCells, empty, 0, true);
}

} // namespace

CRecipeWindow::CRecipeWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id)
{
}

void CRecipeWindow::Build()
{
    // The sheet's list-window frame, as the other list windows have it.
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetSize(CUIPoint(290.0f, 396.0f));
    const int32_t id = GetId();
    // The parameters that the make and stop buttons send with their controller entry: class code
    // and id name this window, the other seven words are zero.
    const int32_t self[9] = {GetClassCode(), id};

    // Or-ing works as adding as long as the window id has neither bit set: id 0x123 gives 0x100123
    // for this panel and 0x200123 for the progress panel.
    m_pRecipePanel = AddSub<CRecipePanel>(*this, id | kRecipePanelBit);
    if (m_pRecipePanel != nullptr) {
        m_pRecipePanel->Build();
        m_pRecipePanel->SetPosition(CUIPoint(10.0f, 10.0f));
        if (CUIComboBox* choice = m_pRecipePanel->GetSkillChoice()) {
            choice->SetListener(this);
            choice->SetNotifyCommand(CUIComboBox::kNotifyChoice, kCommandSkillChosen);
        }
        if (CUIPagedList* recipes = m_pRecipePanel->GetRecipeList()) {
            recipes->SetListener(this);
            recipes->SetNotifyCommand(3, kCommandRecipeChosen);
        }
        // A click on a recipe cell selects its entry of the shown page.
        for (int k = 0; k < CRecipePanel::kRecipeColumns * CRecipePanel::kRecipeRows; ++k)
            if (CRecipeItemCell* cell = m_pRecipePanel->GetRecipeCell(k)) {
                cell->SetListener(this);
                // The cell number k travels with the command and comes back in HandleMessage as
                // anParam[0]; it counts within the shown page, not within the whole list.
                cell->SetNotifyCommand(UI_SLOT_NOTIFY_CLICK, kCommandRecipeCell, k);
            }
        if (CUINumberLabel* quantity = m_pRecipePanel->GetQuantity()) {
            quantity->SetListener(this);
            quantity->SetNotifyCommand(1, kCommandQuantity);
        }
        if (CUITextButton* make = m_pRecipePanel->GetMakeButton())
            make->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, kEntryStart, self);
        if (CUITextButton* further = m_pRecipePanel->GetFurtherControl()) {
            further->SetListener(this);
            further->SetNotifyCommand(UI_BUTTON_NOTIFY_CLICK, kCommandFurther);
        }
        m_pRecipePanel->Hide();
    }

    m_pProgressPanel = AddSub<CRecipeProgressPanel>(*this, id | kProgressPanelBit);
    if (m_pProgressPanel != nullptr) {
        m_pProgressPanel->Build();
        m_pProgressPanel->SetPosition(CUIPoint(10.0f, 310.0f));
        if (CUITextButton* stop = m_pProgressPanel->GetProgressButton())
            stop->SetNotifyBinding(UI_BUTTON_NOTIFY_CLICK, kEntryStop, self);
        m_pProgressPanel->Hide();
    }
}

// Run it after Build: the progress panel's pointer goes into the registry as it stands, so an
// earlier call would register null for 0x3000A. The controller is kept by address only and has to
// outlive its use here.
void CRecipeWindow::BindTo(CController50005& controller)
{
    m_pController = &controller;
    // Into the registry only: the hub's Bind would notify each id at once, and most of these ids
    // are events (a run starts or ends, a result is shown), not fills.
    for (int32_t binding = kFirstBinding; binding <= kLastBinding; ++binding)
        g_UIControllerManager.GetRegistry().Insert(
            binding, binding == kBindingFull ? static_cast<CUIElement*>(m_pProgressPanel) : this);
}

// ---------------------------------------------------------------- skills and recipes

int CRecipeWindow::Open(int32_t mode)
{
    if (m_pController == nullptr || m_pRecipePanel == nullptr)
        return 0;
    if (CUIComboBox* choice = m_pRecipePanel->GetSkillChoice())
        choice->Clear();
    const int32_t text = m_pController->BuildList(mode);
    const std::vector<CController50005::S_LISTED_SKILL>& skills = m_pController->GetSkillList();
    // A text id of 0 with an empty list fails silently; a nonzero one is shown as an error first.
    if (skills.empty()) {
        if (text != 0)
            ShowError(GetText3(text), 1, false);
        return 0;
    }
    std::vector<int32_t> ids;
    for (const CController50005::S_LISTED_SKILL& skill : skills)
        ids.push_back(skill.nSkillId);
    m_pRecipePanel->FillSkillChoices(ids);
    // Stays 0 without a skill choice control, and RebuildRecipes takes 0 as the recipes of all
    // listed skills.
    int32_t selected = 0;
    if (CUIComboBox* choice = m_pRecipePanel->GetSkillChoice()) {
        choice->SelectIndex(0, 0);
        selected = choice->GetSelectedEntryId();
    }
    RebuildRecipes(selected, 1);
    return 1;
}

void CRecipeWindow::ShowRecipePanel()
{
    if (m_pRecipePanel != nullptr && m_pRecipePanel->IsHidden())
        m_pRecipePanel->Show();
}

void CRecipeWindow::SetRecipePanelDisabled(int flag)
{
    if (m_pRecipePanel != nullptr)
        m_pRecipePanel->SetDisabled(flag != 0);
}

void CRecipeWindow::SetProgressButtonDisabled(int flag)
{
    if (m_pProgressPanel != nullptr && m_pProgressPanel->GetProgressButton() != nullptr)
        m_pProgressPanel->GetProgressButton()->SetDisabled(flag != 0);
}

// Rebuilds the records and the recipe list for one skill, or for all listed skills when the key is
// 0. A keep of 0 goes back to the former list position and quantity, as Refresh wants; any other
// value starts again at the first recipe, as Open and a new skill choice want.
void CRecipeWindow::RebuildRecipes(int32_t skillKey, int keep)
{
    if (m_pController == nullptr || m_pRecipePanel == nullptr || m_pRecipePanel->GetRecipeList() == nullptr)
        return;
    CUIPagedList& list = *m_pRecipePanel->GetRecipeList();
    // Taken before the list is emptied. It is a position, not a recipe id, so after the rebuild it
    // may point at another recipe.
    const int32_t s = list.GetSelectedIndex();
    list.SetEntries(0, nullptr, 0, true);
    // The Add methods only append, so the old records have to go first, or recipes of the former
    // skill would stay in the list.
    m_pController->ClearRecords();
    if (skillKey == 0) {
        AddAllRecipes();
    } else {
        // A copy: the pairs are only read, but the list belongs to the controller.
        const std::vector<CController50005::S_LISTED_SKILL> skills = m_pController->GetSkillList();
        // There is no stop at the first match: listed skills that share a skill id each add the
        // recipes of their own category.
        for (const CController50005::S_LISTED_SKILL& skill : skills)
            if (skill.nSkillId == skillKey)
                AddRecipesOfCategory(skill.nRowKey);
    }
    const std::vector<CController50005::S_ACTION_RECORD>& records = m_pController->GetRecords();
    // With no recipe UpdateMaterials is not reached, so the materials, the selected key and the
    // make button are reset here.
    if (records.empty()) {
        if (m_pRecipePanel->GetMaterialList() != nullptr)
            SetEmptyMaterials(*m_pRecipePanel->GetMaterialList());
        m_pController->SetSelectedRecordKey(0);
        SetMakeDisabled(true);
        return;
    }
    // The list entries are the record keys, which lets GetSelectedRecipe return a key that
    // FindRecordExact can look up.
    std::vector<int32_t> ids;
    for (const CController50005::S_ACTION_RECORD& record : records)
        ids.push_back(record.nKey);
    list.SetEntries(static_cast<int32_t>(ids.size()), ids.data(), 0, false);
    if (keep == 0) {
        if (s == 0)
            list.ShowPage(true, 0, 0);
        list.Select(s, true);
        if (CUINumberLabel* quantity = m_pRecipePanel->GetQuantity())
            quantity->SetValue(m_nQuantity);
    } else {
        list.ShowPage(true, 0, 0);
        list.Select(0, true);
    }
    const int32_t selected = GetSelectedRecipe();
    m_pController->SetSelectedRecordKey(selected);
    if (selected != 0)
        UpdateMaterials(selected);
}

// Copies one table row into a new record and hands it to the controller. The callers have already
// checked the table and the controller, and that the recipe has no record yet.
void CRecipeWindow::AppendRecipeRow(uint32_t row)
{
    const CDataTable* table = g_DataTableRegistry.GetTable28D36947();
    const CTableRowRef ref{table, static_cast<int32_t>(row)};
    CController50005::S_ACTION_RECORD record;
    // Only the low 16 bits of the row number are kept: row 65537 would give 1.
    record.nId = static_cast<int32_t>(static_cast<uint16_t>(row));
    record.nKey = ref.GetInt(kColumnRecipe);
    record.nValue1 = ref.GetInt(kColumnValue1);
    for (int k = 0; k < CController50005::kMaterialCount; ++k) {
        // Each material takes three columns from column 4 on, the id first and the count next: k =
        // 2 reads columns 10 and 11.
        record.anMaterialIds[k] = ref.GetInt(kColumnFirstMaterial + kColumnStride * k);
        record.anMaterialCounts[k] = ref.GetInt(kColumnFirstMaterial + 1 + kColumnStride * k);
    }
    record.nRowKey = ref.GetInt(kColumnCategory);
    record.nLevel = ref.GetInt(kColumnLevel);
    record.nValue28 = ref.GetInt(kColumnValue28);
    m_pController->AddRecord(record);
}

// Walks the whole recipe table and appends the rows of one category. A row is left out when the
// controller's level value for it is 0 or when its recipe already has a record, so of several rows
// with the same recipe id the first that passes counts.
void CRecipeWindow::AddRecipesOfCategory(int32_t categoryKey)
{
    const CDataTable* table = g_DataTableRegistry.GetTable28D36947();
    if (table == nullptr || m_pController == nullptr)
        return;
    for (uint32_t i = 0; i < table->GetRowCount(); ++i) {
        const CTableRowRef row{table, static_cast<int32_t>(i)};
        const int32_t category = row.GetInt(kColumnCategory);
        if (category != categoryKey || m_pController->GetLevelValue(category, row.GetInt(kColumnLevel)) == 0)
            continue;
        if (m_pController->FindRecordExact(row.GetInt(kColumnRecipe)) == nullptr)
            AppendRecipeRow(i);
    }
}

// Makes a single pass, so the records come in table order and not grouped by skill, and a category
// shared by two listed skills adds its rows once.
void CRecipeWindow::AddAllRecipes()
{
    const CDataTable* table = g_DataTableRegistry.GetTable28D36947();
    if (table == nullptr || m_pController == nullptr)
        return;
    const std::vector<CController50005::S_LISTED_SKILL> skills = m_pController->GetSkillList();
    for (uint32_t i = 0; i < table->GetRowCount(); ++i) {
        const CTableRowRef row{table, static_cast<int32_t>(i)};
        const int32_t category = row.GetInt(kColumnCategory);
        bool listed = false;
        for (const CController50005::S_LISTED_SKILL& skill : skills)
            listed = listed || skill.nRowKey == category;
        if (!listed || m_pController->GetLevelValue(category, row.GetInt(kColumnLevel)) == 0)
            continue;
        if (m_pController->FindRecordExact(row.GetInt(kColumnRecipe)) == nullptr)
            AppendRecipeRow(i);
    }
}

// Recounts the materials of a recipe for the present quantity, fills the material cells and
// decides whether the make button can be used. It has to run after a change of recipe, quantity or
// bag for the button to be right.
void CRecipeWindow::UpdateMaterials(int32_t recipeId)
{
    // Cleared before the early returns, so that a shortage of the recipe shown before does not
    // outlive it.
    m_nMissing = 0;
    if (m_pRecipePanel == nullptr || m_pRecipePanel->GetMaterialList() == nullptr || m_pController == nullptr)
        return;
    CUIPagedList& materials = *m_pRecipePanel->GetMaterialList();
    SetEmptyMaterials(materials);
    const int32_t q = GetQuantity();
    const CController50005::S_ACTION_RECORD* record = m_pController->FindRecordExact(recipeId);
    if (record == nullptr)
        return;
    ITargetActionSource& source = GetTargetActionSource();
    int32_t ids[CController50005::kMaterialCount] = {};
    int32_t have[CController50005::kMaterialCount] = {};
    bool shortOf[CController50005::kMaterialCount] = {};
    int32_t n = 0;
    for (int k = 0; k < CController50005::kMaterialCount; ++k) {
        // Ids of 0 or below are unused slots and are closed up: materials 501, 0, 502 end up at
        // indexes 0 and 1, so n can lag behind k.
        const int32_t id = record->anMaterialIds[k];
        if (id <= 0)
            continue;
        // In 64 bits, so that a large quantity cannot wrap below the cap; no need (a quantity of
        // 0, or a count of 0 or below) counts as the cap, so that nothing can be made of it.
        int64_t need = static_cast<int64_t>(record->anMaterialCounts[k]) * q;
        // A count of 3 at quantity 5 needs 15, so 12 in the bag is short. At quantity 4000 the
        // 12000 is held at 9999, and at quantity 0 the need also becomes 9999.
        if (need <= 0 || need > kNeedCap)
            need = kNeedCap;
        ids[n] = id;
        have[n] = source.CountItem(id);
        shortOf[n] = have[n] < need;
        if (shortOf[n])
            m_nMissing = 1;
        ++n;
    }
    materials.SetEntries(n, ids, 0, true);
    for (int32_t k = 0; k < n; ++k)
        if (auto* cell = dynamic_cast<CRecipeItemCell*>(materials.GetCellOfEntry(k)))
            cell->ShowItem(ids[k], have[k], shortOf[k]);
    // The button follows the list's selection, not recipeId; the callers here pass the selected
    // recipe, so the two agree.
    const int32_t selected = GetSelectedRecipe();
    SetMakeDisabled(m_pController->GetRecords().empty() || m_nMissing == 1 || selected == 0 ||
                    m_pController->IsRecordBlocked(selected) != 0);
}

void CRecipeWindow::SetMakeDisabled(bool disabled)
{
    if (m_pRecipePanel != nullptr && m_pRecipePanel->GetMakeButton() != nullptr)
        m_pRecipePanel->GetMakeButton()->SetDisabled(disabled);
}

// ---------------------------------------------------------------- results and progress

int CRecipeWindow::ShowResult(int32_t code)
{
    const wchar_t* found = GetIndexedText(code);
    const wchar_t* text = found != nullptr ? found : L"";
    if (code == kResultErrorOnly) {
        ShowError(text, 1, false);
        return 0;
    }
    const std::wstring ok = GetText1(kTextOk);
    const wchar_t* buttons[1] = {ok.c_str()};
    const int32_t commands[1] = {kBoxCommand};
    OpenMessageBoxEx(nullptr, text, 1, buttons, 1, commands);
    return code == kResultKeep1 || code == kResultKeep2 ? 1 : 0;
}

// Switches the window to the running state. EndProgress has to follow, or the recipe panel stays
// locked and the skill slots stay busy.
void CRecipeWindow::StartProgress()
{
    // The button's own flag is tested, since a disabled or hidden parent would otherwise look like
    // a disabled button.
    if (m_pProgressPanel != nullptr && IsSetDisabled(m_pProgressPanel->GetProgressButton()))
        SetProgressButtonDisabled(0);
    if (m_pRecipePanel != nullptr && !IsSetDisabled(m_pRecipePanel))
        SetRecipePanelDisabled(1);
    if (m_pProgressPanel != nullptr) {
        // The item being made is the selected recipe's.
        m_pProgressPanel->ShowItem(m_pController != nullptr ? m_pController->GetSelectedRecordKey() : 0);
        m_pProgressPanel->SetFull();
        if (m_pProgressPanel->IsHidden())
            m_pProgressPanel->Show();
    }
    GetSkillSlotNeighbours().MarkAllSlotsBusy(true);
}

// Also runs without a run in progress, as Close calls it each time: the panel steps change only
// what is still set, while the busy mark is cleared in either case.
void CRecipeWindow::EndProgress()
{
    if (m_pProgressPanel != nullptr && IsSetDisabled(m_pProgressPanel->GetProgressButton()))
        SetProgressButtonDisabled(0);
    if (IsSetDisabled(m_pRecipePanel)) {
        SetRecipePanelDisabled(0);
        if (m_pRecipePanel->GetFurtherControl() != nullptr)
            m_pRecipePanel->GetFurtherControl()->SetDisabled(false);
        // A run may have used up materials, so they are counted again, but only while the panel
        // can be seen.
        const int32_t selected = GetSelectedRecipe();
        if (m_pRecipePanel->IsVisible() && selected != 0)
            UpdateMaterials(selected);
    }
    if (m_pProgressPanel != nullptr && !m_pProgressPanel->IsHidden())
        m_pProgressPanel->Hide();
    GetSkillSlotNeighbours().MarkAllSlotsBusy(false);
}

void CRecipeWindow::ShowState()
{
    if (m_pProgressPanel != nullptr)
        m_pProgressPanel->ShowState();
}

// Hides the recipe panel first, so that EndProgress finds it invisible and skips the recount.
void CRecipeWindow::Close()
{
    if (m_pRecipePanel != nullptr && !m_pRecipePanel->IsHidden())
        m_pRecipePanel->Hide();
    EndProgress();
}

// Rebuilds for the current skill, keeping list position and quantity. A hidden panel is left
// alone, since Open rebuilds the list anyway.
void CRecipeWindow::Refresh()
{
    if (m_pRecipePanel == nullptr || !m_pRecipePanel->IsVisible())
        return;
    const CUIComboBox* choice = m_pRecipePanel->GetSkillChoice();
    RebuildRecipes(choice != nullptr ? choice->GetSelectedEntryId() : 0, 0);
}

int32_t CRecipeWindow::GetSelectedRecipe() const
{
    if (m_pRecipePanel == nullptr || m_pRecipePanel->GetRecipeList() == nullptr)
        return 0;
    return m_pRecipePanel->GetRecipeList()->GetSelectedEntry();
}

// Cuts off a fraction, so 2.9 gives 2 and 0.5 gives 0.
int32_t CRecipeWindow::GetQuantity() const
{
    if (m_pRecipePanel == nullptr || m_pRecipePanel->GetQuantity() == nullptr)
        return 0;
    // The user edits the label: a negative value makes nothing, a huge one is held at the top.
    const double value = m_pRecipePanel->GetQuantity()->GetNumber();
    // The negated test also catches NaN, for which a plain value <= 0.0 would be false.
    if (!(value > 0.0))
        return 0;
    // Tested before the cast, because converting a double outside the int32_t range is undefined.
    if (value >= 2147483647.0)
        return 2147483647;
    return static_cast<int32_t>(value);
}

// Answers the commands that Build gave to the controls and returns 1 for them; other messages go
// on to CUIWindow.
int CRecipeWindow::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case kCommandSkillChosen:
            if (m_pRecipePanel != nullptr && m_pRecipePanel->GetSkillChoice() != nullptr)
                RebuildRecipes(m_pRecipePanel->GetSkillChoice()->GetSelectedEntryId(), 1);
            return 1;
        case kCommandRecipeChosen:
            if (m_pController != nullptr)
                m_pController->SetSelectedRecordKey(GetSelectedRecipe());
            UpdateMaterials(GetSelectedRecipe());
            return 1;
        case kCommandQuantity:
            // Kept for RebuildRecipes, which writes it back into the label on a refresh.
            m_nQuantity = GetQuantity();
            if (m_pController != nullptr)
                m_pController->SetWindowValue(GetQuantity());
            UpdateMaterials(GetSelectedRecipe());
            return 1;
        case kCommandFurther:
            Close();
            return 1;
        case kCommandRecipeCell:
            if (m_pRecipePanel != nullptr && m_pRecipePanel->GetRecipeList() != nullptr) {
                CUIPagedList& list = *m_pRecipePanel->GetRecipeList();
                // From page cell to list index: with a first index of 12, cell 3 selects entry 15.
                list.Select(list.GetFirstIndex() + static_cast<int32_t>(msg.anParam[0]), true);
            }
            return 1;
        default:
            break;
        }
    }
    return CUIWindow::HandleMessage(msg);
}
