/*
 * Tracks the own group's formation type, the panel mode, the button and skill flags and whether
 * the skills are shown, and writes them into the bound controls. Bus events and request replies
 * arrive in OnCommand, which changes a field and then calls Notify with a binding id; Notify reads
 * the field back and updates the controls registered under that id. A field must therefore be set
 * before its Notify, or the control is filled from the old value. Names and skills come from two
 * tables keyed by formation type, group formations and the last notice from the formation source,
 * and the own group and pending flag from the formation controller.
 */
#include "Client/UI/Windows/Formation/FormationSkillController.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIControl.h"
#include "Client/UI/UIElement.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Windows/Formation/FormationController.h"
#include "Client/UI/Windows/Formation/FormationSource.h"
#include "Client/UI/Windows/Popups/PopupPanel8.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"

namespace {

constexpr uint32_t kFormationTable = 0xA86EF228u;
constexpr uint32_t kFormationNameTable = 0x2E474B1Cu;
// The formation's three group skills (the same columns the own player's group skills come from).
constexpr int kFirstSkillColumn = 11;
// The bonus shown divided by 100 and the skill of each class 1..6.
constexpr int kBonusColumn = 0;
// Class c uses column 3 + c - 1: class 1 reads column 3 and class 6 column 8, so the block ends
// before the group skills at column 11.
constexpr int kFirstClassSkillColumn = 3;
constexpr int32_t kClasses = 6;
// The card slot's tint while the formation value notice is shown.
constexpr uint32_t kCardSlotTint = 0xFF808080u;
constexpr int kInformationPopup = 8;
constexpr int kTextUnits = 1024;
constexpr int32_t kTextBonus = 459;
constexpr int32_t kTextFormationSet = 460;
constexpr int32_t kTextErrorHead = 485;
constexpr int32_t kTextUnknownError = 490;
constexpr int32_t kTextMode1 = 458;
constexpr int32_t kTextMode2 = 457;

// Binding offsets (0x040000 + n).
enum : int32_t {
    // Indexed entries name the first of a run: groups take 0x02..0x06, skills 0x11..0x13,
    // cooldowns 0x14..0x16, tints 0x17..0x19. The three skill runs touch each other, so a larger
    // kSkills would make them overlap unless the offsets move too.
    B_PANEL = 0x00, B_TYPE = 0x01, B_GROUP = 0x02, B_MODE_TEXT = 0x0C, B_BUTTON_D = 0x0D, B_BUTTON_E = 0x0E,
    B_BUTTON_F = 0x0F, B_SKILLS = 0x10, B_SKILL = 0x11, B_COOLDOWN = 0x14, B_TINT = 0x17, B_CARD = 0x1A,
    B_CARD_NORMAL = 0x1B, B_KEY = 0x1C,
};

constexpr int32_t B(int32_t n)
{
    return CFormationSkillController::Binding(n);
}

// The text of each formation result code; the rest show text 490 with the code.
struct S_CODE_TEXT
{
    int32_t code;
    int32_t text;
};
// Codes may share a text (2 and 2618 both give 491), but each code must have one row, as the
// lookup does not stop at a match and a later row would win. A text of 0 cannot be used, because 0
// means that no row was found.
constexpr S_CODE_TEXT kCodeTexts[] = {
    {1, 497}, {2, 491}, {2618, 491}, {3, 19}, {4, 493}, {2603, 493}, {5, 1038}, {6, 1038}, {2633, 1038},
    {2601, 488}, {2604, 494}, {2605, 495}, {2616, 251}, {2623, 492}, {2624, 496},
};

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// The key is passed as the address of a single int32, so a table whose key is not exactly one
// column is turned away before the lookup. Type 0 means no formation and also gives an invalid
// row, which callers test with IsValid.
CTableRowRef FormationRow(int32_t type)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kFormationTable);
    if (type == 0 || table == nullptr || table->GetKeyColumnCount() != 1)
        return CTableRowRef();
    return table->FindRow(&type);
}

} // namespace

CFormationSkillController::CFormationSkillController() : CUIController(UI_CONTROLLER_CLASS_CODE, kControllerId) {}

CUIController* MakeFormationSkillController(int32_t controllerId)
{
    return controllerId == CFormationSkillController::kControllerId ? new CFormationSkillController() : nullptr;
}

CFormationSkillController* FindFormationSkillController()
{
    return dynamic_cast<CFormationSkillController*>(
        g_UIControllerManager.GetController(CFormationSkillController::kControllerId));
}

void CFormationSkillController::SubscribeEvents()
{
    // Each event is tied to a message addressed to this controller with the command as sub-id, so
    // bus events and request replies run through the same switch in OnCommand.
    const struct { S_EVENT_ID event; int32_t command; } rows[] = {
        {kEventRaidFormationCleared, CMD_GROUP_FORMATION_CLEARED},
        {kEventPartyCountOn, CMD_FORMATION_TYPE},
        {kEventPartyCountOff, CMD_FORMATION_CLEARED},
        {kEventRaidNotice41, CMD_FORMATION_VALUE},
        {kEventRaidFormationSet, CMD_FORMATION_SET},
    };
    for (const auto& row : rows)
        g_EventBus.Subscribe(row.event, S_TASK_MESSAGE(GetAddress(), TASK_KIND_DATA, row.command), 1);
}

void CFormationSkillController::Activate()
{
    CUIController::Activate();
    // Only the bit of button F survives activation; the D, E and skill bits start cleared. No
    // Notify is sent from here, so the controls are not refreshed by these assignments.
    m_nFormationType = 0;
    m_nFlags = FLAG_BUTTON_F;
    m_nMode = 0;
    m_nSkillsShown = 0;
    m_fCooldownTime = 1.0f;
    m_fCooldownLength = 1.0f;
}

// The -1 given without a formation controller can never equal a group that has passed a
// 0..kGroups-1 check, so callers that check the range first need no further test.
int32_t CFormationSkillController::FormationGroup()
{
    const CFormationController* formation = FindFormationController();
    return formation ? formation->GetOwnGroup() : -1;
}

bool CFormationSkillController::FormationFlag()
{
    const CFormationController* formation = FindFormationController();
    return formation && formation->IsRequestPending();
}

// On failure `name` is left as it was. Callers pass a fresh empty string, so a missing row shows
// as an empty name.
bool CFormationSkillController::GetFormationName(int32_t type, std::wstring& name, int column)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kFormationNameTable);
    if (type == 0 || table == nullptr || table->GetKeyColumnCount() != 1)
        return false;
    const CTableRowRef row = table->FindRow(&type);
    if (!row.IsValid())
        return false;
    name = row.GetText(column);
    return true;
}

void CFormationSkillController::NotifyAll(std::initializer_list<int32_t> ns)
{
    for (int32_t n : ns)
        Notify(B(n), 0);
}

void CFormationSkillController::Reset()
{
    // The type is zeroed first because the B_TYPE notification reads it. The group controls are
    // not blanked here: their notifications read each group's formation from the source again.
    m_nFormationType = 0;
    Notify(B(B_TYPE), 0);
    for (int g = 0; g < kGroups; ++g)
        Notify(B(B_GROUP + g), 0);
    m_nSkillsShown = 0;
    Notify(B(B_SKILLS), 0);
}

// The first matching condition decides: 1 when the party mode is not raid, 2 while a request is
// pending, 3 with fewer than three present members, otherwise 0. A raid with a pending request and
// two present members is therefore mode 2, not 3.
void CFormationSkillController::UpdateMode()
{
    const IFormationSource& source = GetFormationSource();
    if (source.GetPartyMode() != 2)
        m_nMode = 1;
    else if (FormationFlag())
        m_nMode = 2;
    else if (source.CountPresentMembers() < 3)
        m_nMode = 3;
    else
        m_nMode = 0;
    if (m_nMode != 0)
        m_nFlags &= ~(FLAG_BUTTON_E | FLAG_BUTTON_D);
    if (m_nMode == 1) {
        Reset();
    } else if (m_nMode == 2 || m_nMode == 3) {
        m_nSkillsShown = 0;
        Notify(B(B_SKILLS), 0);
        // Modes 2 and 3 hide the skills but keep the formation type as long as the own group still
        // has a formation. The range test runs before the source is asked, so a group of -1 is
        // treated as having none and never reaches the lookup.
        const int32_t group = FormationGroup();
        if (group < 0 || group >= kGroups || source.GetGroupFormation(group) == 0) {
            m_nFormationType = 0;
            Notify(B(B_TYPE), 0);
        }
    } else {
        m_nFlags |= FLAG_BUTTON_D;
    }
    // A match word of 0 overrules the mode. This has to follow the mode 0 branch, which sets the D
    // bit, and precede the notifications, which read the bits.
    if (source.GetMatchWord() == 0)
        m_nFlags &= ~(FLAG_BUTTON_E | FLAG_BUTTON_D);
    NotifyAll({B_BUTTON_D, B_BUTTON_E, B_MODE_TEXT});
}

int32_t CFormationSkillController::GetSkillId(int index) const
{
    if (index < 0 || index >= kSkills)
        return 0;
    // The row is looked up on each call, so the answer follows m_nFormationType at once. Index 2
    // reads column 13.
    const CTableRowRef row = FormationRow(m_nFormationType);
    return row.IsValid() ? row.GetInt(kFirstSkillColumn + index) : 0;
}

int CFormationSkillController::SkillIndexOf(int32_t skillId) const
{
    // GetSkillId answers 0 when the type has no row, so without this test an id of 0 would match
    // index 0.
    if (skillId == 0)
        return -1;
    for (int i = 0; i < kSkills; ++i)
        if (GetSkillId(i) == skillId)
            return i;
    return -1;
}

void CFormationSkillController::PrepareSkillCooldown(int32_t skillId)
{
    float time = 0.0f;
    float length = 0.0f;
    if (GetFormationSource().GetSkillCooldown(skillId, time, length)) {
        m_fCooldownTime = time;
        m_fCooldownLength = length;
    }
    // A skill that the current type does not have gives -1 and notifies nothing; the two cooldown
    // fields are zeroed in either case.
    const int i = SkillIndexOf(skillId);
    if (i >= 0)
        Notify(B(B_COOLDOWN + i), 0);
    m_fCooldownTime = 0.0f;
    m_fCooldownLength = 0.0f;
}

void CFormationSkillController::MarkSkillUsable(int32_t skillId)
{
    // The id is resolved against the current type, so a skill of another formation changes no
    // flag. Index 2 sets 0x10 << 2 = 0x40, the highest bit of FLAG_SKILLS.
    const int i = SkillIndexOf(skillId);
    if (i < 0)
        return;
    m_nFlags |= FLAG_SKILL_0 << i;
    Notify(B(B_SKILL + i), 0);
}

void CFormationSkillController::SetSkillUsable(int index, bool on)
{
    // The range check keeps the shift inside the three skill bits: index 3 would touch 0x80, and a
    // negative shift is undefined.
    if (index < 0 || index >= kSkills)
        return;
    if (on)
        m_nFlags |= FLAG_SKILL_0 << index;
    else
        m_nFlags &= ~(FLAG_SKILL_0 << index);
    Notify(B(B_SKILL + index), 0);
}

void CFormationSkillController::ShowFormationError(int32_t code)
{
    // The head text comes first and the code's text is appended: code 5 adds text 1038, while code
    // 7 has no row and adds text 490 formatted with 7. OrEmpty turns a missing text into an empty
    // string, since a wstring must not be built from null.
    std::wstring text = OrEmpty(GetText3(kTextErrorHead));
    int32_t id = 0;
    for (const S_CODE_TEXT& row : kCodeTexts)
        if (row.code == code)
            id = row.text;
    if (id != 0) {
        text += OrEmpty(GetText3(id));
    } else {
        wchar_t unknown[kTextUnits] = {};
        FormatText(unknown, kTextUnits, OrEmpty(GetText3(kTextUnknownError)), code);
        text += unknown;
    }
    ShowError(text.c_str(), 1);
}

void CFormationSkillController::ShowInformation()
{
    // Nothing happens unless popup 8 exists and is a CPopupPanel8. The card is filled completely
    // and laid out before it is shown.
    auto* card = dynamic_cast<CPopupPanel8*>(g_UIPopupHost.GetPopup(kInformationPopup));
    if (card == nullptr)
        return;
    if (m_nFormationType == 0) {
        g_UIPopupHost.Hide(kInformationPopup);
        return;
    }
    // A type without a name row shows the card with empty names.
    std::wstring name;
    std::wstring second;
    GetFormationName(m_nFormationType, name, 0);
    GetFormationName(m_nFormationType, second, 2);
    const CTableRowRef row = FormationRow(m_nFormationType);
    card->SetHeadline(name.c_str());
    card->SetSubline(second.c_str());
    // Integer division drops the remainder, so 1250 in the column shows as 12. A type without a
    // row shows 0.
    card->SetValue(row.IsValid() ? row.GetInt(kBonusColumn) / 100 : 0);
    // The own class and the description of the formation skill its class column names.
    const IFormationSource& source = GetFormationSource();
    const int32_t cls = source.GetOwnClass();
    // The class is checked before it becomes a column number: class 0 would read column 2, and
    // class 9 would read column 11, which is a group skill.
    const bool classed = cls >= 1 && cls <= kClasses;
    card->SetKind(classed ? cls : 0);
    const int32_t skillId = classed && row.IsValid() ? row.GetInt(kFirstClassSkillColumn + cls - 1) : 0;
    card->SetBody(skillId != 0 ? GetSkillDescription(source.FindOwnSkill(skillId)) : nullptr);
    card->Relayout(0);
    g_UIPopupHost.Show(kInformationPopup, card->GetPosition());
}

int CFormationSkillController::OnCommand(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return 1;
    const IFormationSource& source = GetFormationSource();
    int32_t id = 0;
    int32_t type = 0;
    int32_t group = 0;
    // Word A lands in `type` and word B in `group`. For CMD_FORMATION_VALUE, `type` holds the
    // number put into text 459 and not a formation type.
    source.GetSubject(id, type, group);
    // The result word means something only in the two REPLY_ cases; the event cases ignore it.
    const int32_t result = static_cast<int32_t>(msg.anParam[6]);
    switch (msg.nSubId) {
    case CMD_GROUP_FORMATION_CLEARED:
        if (group >= 0 && group < kGroups) {
            Notify(B(B_GROUP + group), 0);
            if (group == FormationGroup()) {
                m_nFormationType = 0;
                Notify(B(B_TYPE), 0);
            }
        }
        break;
    case CMD_FORMATION_TYPE:
        m_nFormationType = type;
        Notify(B(B_TYPE), 0);
        break;
    case CMD_FORMATION_CLEARED:
        m_nFormationType = 0;
        Notify(B(B_TYPE), 0);
        m_nSkillsShown = 0;
        // While a request is pending the skill window is not notified and keeps its visibility,
        // although m_nSkillsShown is already 0 and UpdateState has stopped its work.
        if (!FormationFlag())
            Notify(B(B_SKILLS), 0);
        break;
    case CMD_FORMATION_VALUE: {
        wchar_t text[kTextUnits] = {};
        FormatText(text, kTextUnits, OrEmpty(GetText3(kTextBonus)), type);
        ShowInfo(text, 1);
        Notify(B(B_CARD), 0);
        break;
    }
    case CMD_FORMATION_SET: {
        std::wstring name;
        // A type without a name row ends the case here, so neither the message nor any of the
        // notifications below is sent.
        if (group < 0 || group >= kGroups || !GetFormationName(type, name))
            break;
        wchar_t text[kTextUnits] = {};
        // Groups count from 0 in the code and from 1 in the text: group 0 is shown as 1.
        FormatText(text, kTextUnits, OrEmpty(GetText3(kTextFormationSet)), name.c_str(), group + 1);
        ShowInfo(text, 1);
        Notify(B(B_GROUP + group), 0);
        // The own group's formation type comes with its own event (CMD_FORMATION_TYPE).
        if (group == FormationGroup()) {
            Notify(B(B_CARD_NORMAL), 0);
            // With a request pending the skills are not opened. Otherwise m_nSkillsShown becomes 1
            // before B_SKILLS is notified, and UpdateState starts its work from then on.
            if (!FormationFlag()) {
                NotifyAll({B_SKILL, B_SKILL + 1, B_SKILL + 2});
                m_nSkillsShown = 1;
                Notify(B(B_SKILLS), 0);
            }
        }
        break;
    }
    case REPLY_SKILLS_READY:
        m_nFlags |= FLAG_BUTTON_D | FLAG_BUTTON_F;
        NotifyAll({B_BUTTON_E, B_BUTTON_F, B_BUTTON_D});
        m_nFlags |= FLAG_SKILLS;
        // Success closes the skill window. On an error m_nSkillsShown keeps its value, so the
        // window stays as it was next to the error text.
        if (result == 1)
            m_nSkillsShown = 0;
        else
            ShowFormationError(result);
        Notify(B(B_SKILLS), 0);
        break;
    case REPLY_FORMATION_RESULT:
        if (result != 1)
            ShowFormationError(result);
        m_nFlags |= FLAG_BUTTON_D | FLAG_BUTTON_F;
        NotifyAll({B_BUTTON_E, B_BUTTON_F, B_BUTTON_D});
        // Results 2602 and 2605 leave the skills open after their error was shown; every other
        // result, success included, closes them.
        m_nSkillsShown = result == 2602 || result == 2605 ? 1 : 0;
        m_nFlags |= FLAG_SKILLS;
        Notify(B(B_SKILLS), 0);
        break;
    default:
        break;
    }
    return 1;
}

void CFormationSkillController::SetSlotTint(CUIElement& slot, CColor32 tint)
{
    // The cast is unchecked, so callers must have tested for UI_CONTROL_SLOT first. A slot without
    // a button is skipped.
    if (CUIImageButton* icon = static_cast<CUISlot&>(slot).GetButton())
        icon->SetIconTint(tint);
}

int CFormationSkillController::OnBoundControl(const S_BINDING_ENTRY& entry)
{
    if (entry.nBindingId == B(B_TYPE))
        ShowInformation();
    return 1;
}

void CFormationSkillController::UpdateState()
{
    // While the skills are not shown the key bindings are not asked either, so this window does
    // not take a change notice that it would not use.
    if (m_nSkillsShown != 1)
        return;
    NotifyAll({B_TINT, B_TINT + 1, B_TINT + 2});
    // The skills' key texts follow the key bindings: the second change notice is this window's.
    if (g_KeyBindings.TakeChangedNotice1())
        NotifyAll({B_KEY, B_KEY + 1, B_KEY + 2});
}

void CFormationSkillController::Notify(int32_t bindingId, int /*force*/)
{
    // The id is reduced to its offset so that it can be compared with the B_ values. An offset
    // that no branch handles changes no control.
    const int32_t n = bindingId - B(0);
    if (n >= B_COOLDOWN && n < B_COOLDOWN + kSkills) {
        // Every control under the id counts: the skill's usable bit is set (its cooldown would go
        // to a skill-slot icon, which no control here is).
        if (g_UIControllerManager.GetRegistry().Find(bindingId))
            m_nFlags |= FLAG_SKILL_0 << (n - B_COOLDOWN);
        return;
    }
    const std::vector<S_UI_BINDING_REF>* controls = g_UIControllerManager.GetRegistry().Find(bindingId);
    if (!controls)
        return;
    const IFormationSource& source = GetFormationSource();
    // The registry's own list is walked, not a copy, so nothing called in this loop may bind or
    // unbind controls under the same id.
    for (const S_UI_BINDING_REF& ref : *controls) {
        CUIElement& control = *ref.pControl;
        const int32_t type = control.GetTypeCode();
        std::wstring name;
        if (n == B_PANEL) {
            if (type == UI_CONTROL_TEXT_BUTTON)
                control.SetDisabled(true);
            else if (type == UI_CONTROL_WINDOW)
                control.SetVisible(false);
        } else if (n == B_TYPE) {
            if (type == UI_CONTROL_LABEL) {
                // `name` is new for each control, so type 0 or a missing row clears the label
                // instead of leaving the last name.
                GetFormationName(m_nFormationType, name);
                static_cast<CUILabel&>(control).SetText(name.c_str());
            } else if (type == UI_CONTROL_SLOT) {
                control.SetVisible(m_nFormationType != 0);
                if (FormationFlag())
                    SetSlotTint(control, CColor32());
            }
        } else if (n >= B_GROUP && n < B_GROUP + kGroups) {
            const int32_t formation = source.GetGroupFormation(n - B_GROUP);
            if (type == UI_CONTROL_IMAGE_BUTTON) {
                control.SetVisible(formation != 0);
            } else if (type == UI_CONTROL_LABEL) {
                // The icon follows the formation and the label follows the name row: a formation
                // without a name row shows its icon but no label.
                const bool found = GetFormationName(formation, name);
                static_cast<CUILabel&>(control).SetText(name.c_str());
                control.SetVisible(found);
            }
        } else if (n == B_MODE_TEXT) {
            // Mode 3 leaves the label's present text alone, whereas mode 0 clears it.
            if (type == UI_CONTROL_LABEL && m_nMode != 3) {
                const wchar_t* text = m_nMode == 1 ? GetText3(kTextMode1) : m_nMode == 2 ? GetText3(kTextMode2) : L"";
                static_cast<CUILabel&>(control).SetText(OrEmpty(text));
            }
        } else if (n == B_BUTTON_D || n == B_BUTTON_E || n == B_BUTTON_F) {
            const int32_t bit = n == B_BUTTON_D ? FLAG_BUTTON_D : n == B_BUTTON_E ? FLAG_BUTTON_E : FLAG_BUTTON_F;
            if (type == UI_CONTROL_TEXT_BUTTON)
                control.SetDisabled((m_nFlags & bit) == 0);
        } else if (n == B_SKILLS) {
            if (type == UI_CONTROL_WINDOW)
                control.SetVisible(m_nSkillsShown == 1);
        } else if (n == B_CARD && type == UI_CONTROL_SLOT) {
            // The control type is part of this branch's condition, so a popup bound under B_CARD
            // falls through to the last branch.
            SetSlotTint(control, CColor32::FromArgb(kCardSlotTint));
        } else if (n == B_CARD_NORMAL && type == UI_CONTROL_SLOT) {
            SetSlotTint(control, CColor32());
        } else if (n == B_CARD && type == UI_CONTROL_BOUND_POPUP) {
            // The card's countdown restarts with the notice's value (the slot's tint has no
            // control that draws it).
            if (auto* card = dynamic_cast<CPopupPanel8*>(&control)) {
                // Notify receives only the binding id, so the value is read from the source's last
                // notice again.
                int32_t id = 0;
                int32_t value = 0;
                int32_t group = 0;
                source.GetSubject(id, value, group);
                card->StartCountdown(value);
            }
        }
    }
}
