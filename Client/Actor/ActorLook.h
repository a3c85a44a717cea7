#pragma once
// The look of an actor model: what the model reads of its appearance (model type, template
// number, part set) and the frame step it runs. A model without a look shows no body; the
// factory the program installs makes its looks, and tests install their own.
#include <cstdint>

class CActor;
class CActorModel;
struct S_PART_SET;

class CActorLook {
public:
    virtual ~CActorLook() = default;
    // 0..3; 3 = the template kinds with their own node tables.
    virtual int32_t GetModelType() const = 0;
    virtual int32_t GetTemplate() const { return 0; }
    // The part set the model applies (the look keeps it), or null.
    virtual const S_PART_SET* GetPartSet() const { return nullptr; }
    virtual void Update(float dt) { (void)dt; }
    virtual void SetWeaponShown(int32_t shown) { (void)shown; }
};

class IActorLookFactory {
public:
    virtual ~IActorLookFactory() = default;
    // A new look for the actor's model, or null.
    virtual CActorLook* CreateLook(CActor& actor, CActorModel& model);
};

IActorLookFactory& GetActorLookFactory();
IActorLookFactory* SetActorLookFactory(IActorLookFactory* factory);
