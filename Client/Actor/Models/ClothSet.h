#pragma once
// The cloth and ponytail set of one model as the model attachments drive it: enable, put back
// to rest, step, refresh after a new link, unbind when the link goes, the two acceleration
// limits and the lowering of the simulation rates. The default factory builds the engine's
// cloth set over the attachment's posing instance from the engine's main heap (no set without
// cloth records or without an engine system); tests install their own factory.
#include <cstdint>

namespace qel2 {
class CClothSet;
class CModelData;
class CSceneContext;
} // namespace qel2

class CModelAttachment;

class IClothSet {
public:
    virtual ~IClothSet() = default;
    virtual void Enable(bool on) = 0;
    virtual void ResetToRest() = 0;
    virtual void Step(float seconds) = 0;
    // After the model's parent link changed.
    virtual void Refresh() = 0;
    // The parent link went away: every object lets go of the parent's model data (and so starts
    // again from the model at its next step).
    virtual void Unbind() = 0;
    // Flags every object of the set (1: the acceleration limit is on).
    virtual void FlagObjects(int32_t flag) = 0;
    // The two acceleration limits; the set keeps their squares.
    virtual void SetLimits(float a, float b) = 0;
    // Cloth objects simulated at 240 steps a second keep the rate and get the solver values
    // (2.0, 0.1); ponytail objects at 240 drop to 60 with the same values.
    virtual void LowerRates() = 0;
    // The engine's set whose cloth particles the drawing reads, or null for sets without one.
    virtual qel2::CClothSet* GetEngineSet() const { return nullptr; }
};

class IClothSetFactory {
public:
    virtual ~IClothSetFactory() = default;
    // A set built from the cloth data of the owner's model, or null when it has none.
    virtual IClothSet* CreateClothSet(CModelAttachment* owner, qel2::CSceneContext* context);
};

// The installed factory; never null.
IClothSetFactory& GetClothSetFactory();
// Installs a factory (null restores the default); returns the previous one (null for the default).
IClothSetFactory* SetClothSetFactory(IClothSetFactory* factory);
