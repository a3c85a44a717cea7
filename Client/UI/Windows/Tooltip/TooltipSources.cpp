#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include "Client/Data/SkillBook.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Windows/Popups/PopupGameSource.h"
#include "Client/UI/Windows/Tooltip/SkillTooltipWindow.h"
#include "Shared/StandIn/StandIn.h"

#include <new>

namespace {

// A record that knows only its item id: no category, no skill, not worn.
class CIdOnlyRecord : public ITooltipItemRecord {
public:
    explicit CIdOnlyRecord(uint32_t itemId) : m_uItemId(itemId) {}
    uint32_t GetItemId() const override { return m_uItemId; }
    int32_t GetCategory() const override { return 0; }
    uint32_t GetSkillId() const override { return 0; }
    int32_t GetEquipmentType() const override { return 0; }
    void Load(uint32_t itemId) override { m_uItemId = itemId; }
    void CopyFrom(const ITooltipItemRecord& other) override { m_uItemId = other.GetItemId(); }

private:
    uint32_t m_uItemId;
};

class CStandInTooltipSources : public ITooltipSources {
public:
    ITooltipItemWindow* CreateItemWindow(float, int32_t, int32_t) override
    {
        CALYXO_STAND_IN("item tooltip windows: the tooltip popup holds no item window and shows no item");
        return nullptr;
    }
    ITooltipSkillWindow* CreateSkillWindow(float fontSize, int32_t titleText, int32_t windowId) override
    {
        auto* window = new (std::nothrow) CSkillTooltipWindow();
        if (window != nullptr && window->Create(GetText3(titleText), windowId, fontSize) == 0) {
            delete window;
            window = nullptr;
        }
        return window;
    }
    std::unique_ptr<ITooltipItemRecord> CreateRecord(uint32_t itemId) override
    {
        CALYXO_STAND_IN("item information records: tooltip records hold only their item id");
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

CStandInTooltipSources s_StandInSources;
ITooltipSources* s_pSources = &s_StandInSources;

} // namespace

ITooltipSources& GetTooltipSources()
{
    return *s_pSources;
}

ITooltipSources* SetTooltipSources(ITooltipSources* sources)
{
    ITooltipSources* previous = s_pSources == &s_StandInSources ? nullptr : s_pSources;
    s_pSources = sources != nullptr ? sources : &s_StandInSources;
    return previous;
}
