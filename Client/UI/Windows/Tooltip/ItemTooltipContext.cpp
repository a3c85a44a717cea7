/*
 * Keeps the one context the item windows query, in a slot that falls back to an object answering
 * with no skill and no own character.
 */
#include "Client/UI/Windows/Tooltip/ItemTooltipContext.h"

#include "Client/Base/ServiceSlot.h"

namespace {

class CNoItemTooltipContext : public IItemTooltipContext {
public:
    const CSkillRecord* FindSkill(uint32_t) const override { return nullptr; }
    bool HasOwnCharacter() const override { return false; }
    int32_t GetOwnSex() const override { return 0; }
    int32_t GetOwnClass() const override { return 0; }
    int32_t GetOwnLevel() const override { return 0; }
    uint8_t GetOwnCodeByte(uint8_t) const override { return 0; }
};

CNoItemTooltipContext s_NoContext;
// Must stay below s_NoContext, which its constructor takes: statics of one file are built in order
// of declaration.
CServiceSlot<IItemTooltipContext> s_ContextSlot(s_NoContext);

} // namespace

IItemTooltipContext& GetItemTooltipContext()
{
    return s_ContextSlot.Get();
}

IItemTooltipContext* SetItemTooltipContext(IItemTooltipContext* context)
{
    return s_ContextSlot.Install(context);
}
