#pragma once
// The cloth and ponytail set of one model as the model attachments drive it: enable, put back
// to rest, step, refresh after a new link, the two distance limits and the lowering of the
// simulation rates. A model whose factory answers no set has no cloth; tests install their own
// factory.
#include <cstdint>

namespace qel2 {
class CModelData;
class CSceneContext;
} // namespace qel2

class IClothSet {
public:
    virtual ~IClothSet() = default;
    virtual void Enable(bool on) = 0;
    virtual void ResetToRest() = 0;
    virtual void Step(float seconds) = 0;
    // After the model's parent link changed.
    virtual void Refresh() = 0;
    // Flags every object of the set.
    virtual void FlagObjects(int32_t flag) = 0;
    // The two limits; the set keeps their squares.
    virtual void SetLimits(float a, float b) = 0;
    // Cloth objects simulated at 240 steps a second keep the rate and get the solver values
    // (2.0, 0.1); ponytail objects at 240 drop to 60 with the same values.
    virtual void LowerRates() = 0;
};

class IClothSetFactory {
public:
    virtual ~IClothSetFactory() = default;
    // A set built from the model's cloth data, or null when the model has none.
    virtual IClothSet* CreateClothSet(qel2::CModelData* model, qel2::CSceneContext* context);
};

// The installed factory; never null.
IClothSetFactory& GetClothSetFactory();
// Installs a factory (null restores the default); returns the previous one (null for the default).
IClothSetFactory* SetClothSetFactory(IClothSetFactory* factory);
