#pragma once
// What effect elements draw into: they register their display-list items, each with its view
// depth divided by the far distance, and the list sorts and draws them.
namespace qel2 {

struct S_EFFECT_PRIMITIVE;

class IEffectEngine {
public:
    virtual ~IEffectEngine() = default;
    // The third argument is carried for elements that pass one; the display list ignores it.
    virtual void Register(const S_EFFECT_PRIMITIVE* item, float depth, const void* extra) = 0;
};

} // namespace qel2
