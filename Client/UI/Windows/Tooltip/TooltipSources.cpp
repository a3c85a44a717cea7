/*
 * Supplies the tooltip popup with windows, item records, worn items and skill lookups through one
 * replaceable interface. The built-in object answers until SetTooltipSources() installs another,
 * and GetTooltipSources() returns whichever is active. The built-in records hold just an item id,
 * so they lead to a plain item body without a comparison.
 */
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Tooltip/SkillTooltipWindow.h"
#include "Client/UI/Windows/Tooltip/ItemTooltipWindow.h"

#include <new>

namespace {

// A record that knows only its item id: no category, no skill, not worn. The game installs
// records over its item information at set-up; this one serves until then.
class CIdOnlyRecord : public ITooltipItemRecord {
public:
    explicit CIdOnlyRecord(uint32_t itemId) : m_uItemId(itemId) {}
    uint32_t GetItemId() const override { return m_uItemId; }
    // Category 0 and equipment type 0 steer ShowTooltip() to window A's plain body.
    int32_t GetCategory() const override { return 0; }
    uint32_t GetSkillId() const override { return 0; }
    int32_t GetEquipmentType() const override { return 0; }
    void Load(uint32_t itemId) override { m_uItemId = itemId; }
    // Only the id is taken over; the other record's category, skill and equipment type are lost.
    void CopyFrom(const ITooltipItemRecord& other) override { m_uItemId = other.GetItemId(); }

private:
    uint32_t m_uItemId;
};

class CBuiltInTooltipSources : public ITooltipSources {
public:
    ITooltipItemWindow* CreateItemWindow(float fontSize, int32_t titleText, int32_t windowId) override
    {
        auto* window = new (std::nothrow) CItemTooltipWindow();
        if (window == nullptr)
            return nullptr;
        const wchar_t* title = GetText3(titleText);
        if (window->Create(title != nullptr ? title : L"", windowId, fontSize) == 0) {
            window->Destroy();
            return nullptr;
        }
        return window;
    }
    ITooltipSkillWindow* CreateSkillWindow(float fontSize, int32_t titleText, int32_t windowId) override
    {
        auto* window = new (std::nothrow) CSkillTooltipWindow();
        if (window != nullptr && window->Create(GetText3(titleText), windowId, fontSize) == 0) {
            // Create() returns 0 only before it has added a child, so the window is all there is
            // to release.
            delete window;
            window = nullptr;
        }
        return window;
    }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        return std::make_unique<CIdOnlyRecord>(itemId);
    }
    const ITooltipItemRecord* GetWornItem(int32_t, int32_t* stateWord) override
    {
        if (stateWord != nullptr)
            *stateWord = 0;
        return nullptr;
    }
    bool HasSkill(uint32_t skillId) override
    {
        const CSkillBook* book = GetPopupGameSource().GetSkillBook();
        return book != nullptr && book->FindSkill(skillId) != nullptr;
    }
};

CBuiltInTooltipSources s_BuiltInSources;
// Never null: SetTooltipSources() puts the built-in object back when it is given null.
ITooltipSources* s_pSources = &s_BuiltInSources;

} // namespace

ITooltipSources& GetTooltipSources()
{
    return *s_pSources;
}

ITooltipSources& GetBuiltInTooltipSources()
{
    return s_BuiltInSources;
}

ITooltipSources* SetTooltipSources(ITooltipSources* sources)
{
    // Null stands for the built-in object in both directions, so passing the returned value back
    // restores what was active. Only the pointer is stored: the installed object has to live as
    // long as it is in use.
    ITooltipSources* previous = s_pSources == &s_BuiltInSources ? nullptr : s_pSources;
    s_pSources = sources != nullptr ? sources : &s_BuiltInSources;
    return previous;
}
