#pragma once
// The kinds of character model the actor task makes, chosen by the character's model type:
// player characters (kind 6; the own player's kind 7), template characters (kind 4) and
// single-skin characters (kind 5). Each adds to the model's set-up: the hand-slot bones by
// gender, the hit sound kinds, and for templates and single skins the label bone and height of
// their template's row.
#include "Client/Actor/ActorModel.h"

// Model kind codes.
constexpr int32_t MODEL_KIND_TEMPLATE = 4;
constexpr int32_t MODEL_KIND_SINGLE_SKIN = 5;
constexpr int32_t MODEL_KIND_PLAYER = 6;
constexpr int32_t MODEL_KIND_OWN_PLAYER = 7;
constexpr int32_t MODEL_KIND_OBJECT = 9;

// The hit sound kind of an item (column 6 of its item row); false without a row.
bool GetItemHitKind(int32_t itemId, int32_t& kind);

// The weapon and armour hit sound kinds and the hand bones by gender, shared by the kinds.
class CCharacterModel : public CActorModel {
public:
    using CActorModel::CActorModel;
    // Item 0 gives weapon kind 0; a missing row leaves the kind.
    void SetWeaponHitKind(int32_t itemId);
    // Item 0 takes the default body's row; a missing row leaves the kind.
    void SetArmourHitKind(int32_t itemId);
    void SetWeaponClass(int32_t itemId) override { SetWeaponHitKind(itemId); }
    void SetSecondWeaponClass(int32_t itemId) override { SetArmourHitKind(itemId); }

protected:
    // Hand slots 0 and 1: bones 12 and 13, or 14 and 15 for gender index 1.
    void SetHandBones();
};

class CPlayerModel : public CCharacterModel {
public:
    using CCharacterModel::CCharacterModel;
    int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                  int32_t shapeWeight) override;
};

// The own player's model; it places the ambient emitters along the map's keyed edges near the
// player each frame.
class COwnPlayerModel : public CPlayerModel {
public:
    using CPlayerModel::CPlayerModel;
    void UpdateTransform(float dt, S_RENDER_SCRATCH& scratch) override;
};

class CNpcModel : public CCharacterModel {
public:
    using CCharacterModel::CCharacterModel;
    int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                  int32_t shapeWeight) override;
};

class CSingleSkinModel : public CCharacterModel {
public:
    using CCharacterModel::CCharacterModel;
    int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                  int32_t shapeWeight) override;
};

// The model of a character of model type 0..3 (the own player's id gives the own player's
// kind); null for other model types or when memory is short.
CActorModel* CreateCharacterModelOfType(int32_t actorId, int32_t modelType, bool ownPlayer);
