#pragma once
// The kinds of character model the actor task makes, chosen by the character's model type:
// player characters (kind 6; the own player's kind 7), template characters (kind 4) and
// single-skin characters (kind 5). Each adds to the model's set-up: the hand-slot bones by
// gender, the hit sound kinds, and for templates and single skins the label bone and height of
// their template's row.
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Data/Formats/DataTable.h"

// Model kind codes.
constexpr int32_t MODEL_KIND_TEMPLATE = 4;
constexpr int32_t MODEL_KIND_SINGLE_SKIN = 5;
constexpr int32_t MODEL_KIND_PLAYER = 6;
constexpr int32_t MODEL_KIND_OWN_PLAYER = 7;
constexpr int32_t MODEL_KIND_OBJECT = 9;

// Data tables the kinds read, by name hash.
constexpr uint32_t kStyleParamTable = 0x32378807u;
constexpr uint32_t kHandEffectTable = 0xDCE72075u;
constexpr uint32_t kSkinWeaponTable = 0xA849B8FAu;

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
    // The hand slots take variant n; the row of n in the hand-effect table gives slots 0 and 1
    // their second and third words: its columns 3, 4 and 5 while the weather is kind 4 or 5 and
    // the model stands at or above the ground under it, else columns 0, 1 and 2.
    void ApplyHandEffects(int32_t n);
};

class CPlayerModel : public CCharacterModel {
public:
    using CCharacterModel::CCharacterModel;
    int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                  int32_t shapeWeight) override;
    // Both outs 0; with the character's style byte s in 1..8, out = the key's row of the style
    // table, column s - 1 (gender 0) or s + 7 (gender 1).
    void GetKindParam(int32_t key, int32_t& out, int32_t& second) const override;
    void SetHandEffects(int32_t n) override { ApplyHandEffects(n); }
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
    void SetHandEffects(int32_t n) override { ApplyHandEffects(n); }
};

class CSingleSkinModel : public CCharacterModel {
public:
    using CCharacterModel::CCharacterModel;
    // Besides its template's row, the weapon row of the item worn in equipment entry 4.
    int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                  int32_t shapeWeight) override;
    // A pair of the weapon row's columns by selector; other selectors, or no weapon row, give
    // first out 0 and leave the second.
    void GetKindParam(int32_t selector, int32_t& out, int32_t& second) const override;
    bool HasWeaponRow() const { return m_WeaponRow.IsValid(); }
    // Clears the sound-played flag unless one of the cued actions plays.
    void UpdateTransform(float dt, S_RENDER_SCRATCH& scratch) override;
    // The actor task's nearest cued model: actions 320 and 321 play the weapon row's sound
    // (columns 4 and 5, or 6 and 7: sound id and key frame at 60 a second) once, when the
    // motion's time passes the key (or, for key 0, while it is still within 0.1 s of the start).
    void UpdateMotionCue() override { OnNearest(); }
    void OnNearest() override;
    int32_t IsCueSoundPlayed() const { return m_nSoundPlayed; }
    // The centre of the box of all its nodes (one skin has no hips and hands to measure).
    void GetBodyCenter(S_VECTOR4& out) const override;

    // Whether an action is one the actor task cues: 16, 39, 320, 321, 325, 326.
    static bool IsCuedAction(int32_t action);

private:
    CTableRowRef m_WeaponRow;
    int32_t m_nSoundPlayed = 0;
};

// Where the single-skin models' cue sounds go (sound id, actor id); the game set-up installs
// the sound manager's actor sounds, null plays nothing.
using PFN_ACTOR_SOUND = void (*)(uint32_t soundId, uint32_t actorId);
void SetActorCueSoundHook(PFN_ACTOR_SOUND hook);

// The model of a character of model type 0..3 (the own player's id gives the own player's
// kind); null for other model types or when memory is short.
CActorModel* CreateCharacterModelOfType(int32_t actorId, int32_t modelType, bool ownPlayer);
