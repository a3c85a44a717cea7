#pragma once
// The look of an actor model: the object that turns a character's appearance (model type, sex,
// equipment entries, look bytes) into the model's part set: the base body, its parts with their
// models, textures, links and flags, the stance of motion queries and the weapons in the hands.
// CreateLook makes the class of the character's model type (PlayerLook.h, NpcLook.h,
// SingleSkinLook.h) and runs its Init, during which the look registers with its model. The
// look factory seam lets tests dress models with looks of their own.
#include <cstdint>

#include "Client/Actor/Models/PartedModel.h"

class CActor;
class CActorModel;
class CCharacter;
struct S_ITEM_ROW;
struct S_MOTION_STATE;

// The eight keys of a motion lookup, in table order.
struct S_MOTION_QUERY {
    int32_t nModelType;
    int32_t nGender;
    int32_t nTemplate;   // 0 for model type 0
    int32_t nAction;
    int32_t nVariant;
    int32_t nStance;
    int32_t nWeaponFlag;
    int32_t nBodyType;
};

// A change mask has two bits per part: bit 2i the skin changed, bit 2i + 1 the flags changed.
constexpr uint32_t PartChanged(int32_t part)
{
    return 3u << (2 * part);
}

class CActorLook {
public:
    virtual ~CActorLook() = default;

    // Builds the part set; the look registers with the model first, so that the model owns it
    // whatever the result.
    virtual bool Init(CActorModel& /*model*/, CCharacter& /*character*/) { return true; }
    virtual bool SetFace(int32_t /*item*/, int32_t /*lookByte*/) { return true; }
    virtual bool SetHair(int32_t /*item*/) { return true; }
    virtual bool SetEquip(const S_ITEM_ROW& /*row*/, int32_t /*colour*/) { return true; }
    virtual bool RemoveItem(int32_t /*slotOrKind*/, int32_t /*flag*/) { return true; }
    // The channel's colours for the id written to the parts of that channel (an id outside the
    // channel's range writes the colours the parts start with); false only without a model.
    virtual bool SetColour0(int32_t id);
    virtual bool SetColour1(int32_t id);
    virtual bool SetColour2(int32_t id);
    virtual bool ApplyWeapons(CCharacter& /*character*/) { return true; }
    virtual int32_t IsDualReady() const { return 0; }
    virtual int32_t IsRightHandShown() const { return 0; }
    virtual int32_t IsLeftHandShown() const { return 0; }
    virtual int32_t GetStance() const { return 0; }
    virtual void SetWeaponShown(int32_t shown) { (void)shown; }
    virtual float GetWeaponScale() const { return 1.0f; }
    virtual void Update(float dt) { (void)dt; }
    // A motion started: its state, the query that found it and its 208-byte entry.
    virtual void OnMotion(const S_MOTION_STATE& /*motion*/, const S_MOTION_QUERY& /*query*/,
                          const uint8_t* /*entry*/)
    {
    }
    virtual int32_t GetTrailModel() const { return m_nTrailModel; }
    virtual int32_t GetTrailTexture() const { return m_nTrailTexture; }
    // The part set the model applies (the look keeps it), or null.
    virtual const S_PART_SET* GetPartSet() const { return nullptr; }

    // 0 player, 1 and 2 templates (2 above template 99), 3 single skin, 4 object.
    virtual int32_t GetModelType() const { return m_nModelType; }
    virtual int32_t GetTemplate() const { return m_nTemplate; }
    int32_t GetGenderIndex() const { return m_nGender; }
    CActorModel* GetModel() const { return m_pModel; }

protected:
    // Re-applies every part whose mask pair is set; true when all succeeded.
    bool RefreshParts(uint32_t mask);
    // The first record of the base row: the body's metrics, or null.
    const struct S_BODY_METRICS* GetMetrics() const;

    CActorModel* m_pModel = nullptr;
    int32_t m_nModelType = 0;
    int32_t m_nGender = 0;
    int32_t m_nTemplate = 0;
    int32_t m_nTrailModel = 0;
    int32_t m_nTrailTexture = 0;
};

// Makes the look of the character's model type (above 3: none) and runs its Init. The model
// owns the look from then on; the result is Init's.
bool CreateLook(CActorModel& model, CActor& actor);

class IActorLookFactory {
public:
    virtual ~IActorLookFactory() = default;
    // The model's new look (already kept by the model when the factory registered it), or null
    // when none can be made or it fails its initialisation.
    virtual CActorLook* CreateLook(CActor& actor, CActorModel& model);
};

IActorLookFactory& GetActorLookFactory();
IActorLookFactory* SetActorLookFactory(IActorLookFactory* factory);
