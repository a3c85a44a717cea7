#pragma once
// What the tooltip popup needs of its neighbours: the item information record it shows and
// copies, the item windows and the skill window it holds, the item worn in an equipment slot and
// the own skill book. The program installs the real ones at game set-up; until the item and
// skill windows and the item records exist, a stand-in answers with no windows, records that
// hold only their item id, no worn items and no skills. Tests install their own.
#include <cstdint>
#include <memory>

class CUIElement;

// The fields of the item information record the popup reads, and its two fills.
class ITooltipItemRecord {
public:
    virtual ~ITooltipItemRecord() = default;
    virtual uint32_t GetItemId() const = 0;
    // Item-table column 1; 57 marks an item that carries a skill.
    virtual int32_t GetCategory() const = 0;
    // Item-table column 7.
    virtual uint32_t GetSkillId() const = 0;
    // Item detail column 0: 0 not worn, 1..9 worn in equipment slot type - 1, larger worn
    // without a slot to compare.
    virtual int32_t GetEquipmentType() const = 0;
    // Clears the record and fills it for an item id.
    virtual void Load(uint32_t itemId) = 0;
    virtual void CopyFrom(const ITooltipItemRecord& other) = 0;

    // What the item windows show. A record that keeps no such field answers 0 or "".
    // Item-table column `column` as the record holds it (the server's values laid over the
    // table's); bytes widened.
    virtual int32_t GetColumn(int /*column*/) const { return 0; }
    // Columns 34 and 36 hold pairs: part 0 the first value (of 36: the current value), part 1 the
    // second (of 36: the maximum, negative for none).
    virtual int32_t GetPairValue(int /*column*/, int /*part*/) const { return 0; }
    // Item detail table columns 0 (equipment type) and 1 (equipment kind).
    virtual int32_t GetDetailColumn(int /*column*/) const { return 0; }
    virtual int32_t GetFlagWord() const { return 0; }
    enum EText { TEXT_NAME, TEXT_SUBTITLE, TEXT_DESCRIPTION, TEXT_CATEGORY_NAME, TEXT_ATTACHED_NAME };
    virtual const wchar_t* GetText(EText /*which*/) const { return L""; }
};

// One item window of the popup (A, the item pointed at, or B, the worn item it is compared with).
class ITooltipItemWindow {
public:
    virtual ~ITooltipItemWindow() = default;
    // The window itself, a child of the popup.
    virtual CUIElement* GetWindow() = 0;
    // The frame the bodies size; its title label sits 16 pixels above it.
    virtual CUIElement* GetFrame() = 0;
    virtual CUIElement* GetTitleLabel() = 0;
    // Fits the title label to its text and answers its height.
    virtual float FitTitleLabel() = 0;
    // The bodies follow the TooltipMode option themselves.
    virtual void BuildBody(const ITooltipItemRecord& item) = 0;
    virtual void BuildEquipmentBody(const ITooltipItemRecord& item, const ITooltipItemRecord* compareWith,
                                    const ITooltipItemRecord* base) = 0;
    virtual void BuildNameOnly(const ITooltipItemRecord& item) = 0;
};

// The skill window of the popup, for items that carry a skill.
class ITooltipSkillWindow {
public:
    virtual ~ITooltipSkillWindow() = default;
    virtual CUIElement* GetWindow() = 0;
    virtual CUIElement* GetFrame() = 0;
    virtual CUIElement* GetTitleLabel() = 0;
    virtual void BuildBody(const ITooltipItemRecord& item) = 0;
};

class ITooltipSources {
public:
    virtual ~ITooltipSources() = default;
    // A new window with its title text (text table 3) and window id, or null when it cannot be
    // made; the popup adopts it as a child.
    virtual ITooltipItemWindow* CreateItemWindow(float fontSize, int32_t titleText, int32_t windowId) = 0;
    virtual ITooltipSkillWindow* CreateSkillWindow(float fontSize, int32_t titleText, int32_t windowId) = 0;
    // A record filled for an item id, or null when it cannot be made.
    virtual std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) = 0;
    // The item worn in equipment slot 0..8 and the state word of its inventory slot; null for
    // an empty slot.
    virtual const ITooltipItemRecord* GetWornItem(int32_t slot, int32_t* stateWord) = 0;
    // Whether the own skill book holds the skill.
    virtual bool HasSkill(uint32_t skillId) = 0;
};

// Never null: the built-in sources when nothing is installed.
ITooltipSources& GetTooltipSources();
// The built-in sources: the real windows, records that hold only their item id, no worn items and
// no skills. Installed sources hand the window making on to them.
ITooltipSources& GetBuiltInTooltipSources();
// Installs the sources (null puts the stand-in back); returns the previous ones.
ITooltipSources* SetTooltipSources(ITooltipSources* sources);
