#pragma once
// The model of an object actor (actor classes 324 to 326): a skeleton body chosen by the
// object's kind and level, with three parts of its own that the model sets itself from fixed
// tables: part 0 the level's main piece (linked to the body's root), part 1 the piece of a
// state (linked to the body) and part 2 a carried piece that is linked to body node 17 while
// it is shown. Its look is a small object look with no appearance rules: it holds the part set
// and the trail words, and hands the weapon-shown switch to the model's carried piece.
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"

class CObjectModel;

class CObjectLook : public CActorLook {
public:
    static constexpr int32_t kPartCount = 3;

    // Model type 4, gender 0, the object's kind as template, no trail, three parts that are
    // not present (the model fills the part objects itself).
    explicit CObjectLook(int32_t templateNumber);
    const S_PART_SET* GetPartSet() const override { return &m_Set; }
    void SetWeaponShown(int32_t shown) override;
    void SetTrail(int32_t model, int32_t texture)
    {
        m_nTrailModel = model;
        m_nTrailTexture = texture;
    }
    void SetBaseRow(const uint8_t* row, uint16_t modelId);
    void SetOwner(CObjectModel* model);

private:
    S_PART_RECORD m_aParts[kPartCount];
    S_PART_SET m_Set;
    CObjectModel* m_pObjectModel = nullptr;
};

class CObjectModel : public CActorModel {
public:
    static constexpr int32_t kLevels = 8;
    // The carried piece hangs on this body node.
    static constexpr int32_t kCarryNode = 17;

    CObjectModel(int32_t actorId, int32_t modelKind, int32_t factoryWord, int32_t typeWord);
    ~CObjectModel() override;

    // The object kind of a type word: 245 -> 1, 247 -> 3, 1658 -> 10, others 0 (none).
    static int32_t KindOfType(int32_t typeWord);
    // The level key of a level index 0..7 (the body row's last key); -1 outside.
    static int32_t LevelKey(int32_t level);
    // The fixed part-0 model and texture (file ids) of (kind, level); false where there is none.
    static bool FindMainPiece(int32_t kind, int32_t level, int32_t& model, int32_t& texture);
    // The fixed part-1 model of (kind, level) and its texture for a state (0 when the state has
    // none); false where there is no model.
    static bool FindStatePiece(int32_t kind, int32_t level, int32_t state, int32_t& model, int32_t& texture);

    // Only for actors of classes 324..326 whose model key (the type word) names a kind: the hit
    // sound kinds from the object's row, the light context, the look, the body of the highest
    // level at or below max(state - 1, 1) that has a body row, and the main piece of that
    // level. False when any of these is missing; the caller then deletes the model.
    int32_t Setup(CActor& actor, int32_t flags, int32_t scale, const void* bodyShapes, int32_t bodyType,
                  int32_t shapeWeight) override;
    // The body's own offset is not used: objects stand on their position.
    void GetCenterOffset(S_VECTOR4& out) const override;
    // Parts are placed without the weapon test of characters.
    int32_t UpdateParts(float dt, S_RENDER_SCRATCH& arena) override;
    // The position raised by the height of the main piece's box (0 without one).
    void GetReferencePoint(S_VECTOR4& out) const override;
    void SetHandEffects(int32_t) override {}
    // The actor task's effect message: the effect mode is the state of the state piece.
    void SetObjectEffect(int32_t code, int32_t mode) override;
    // The actor task's state message: the state slot is the level.
    int32_t SetObjectState(int32_t slot) override { return SetLevel(slot); }

    // Keeps type word and state; a state other than 1 with a state piece for (kind, level)
    // shows it linked to the body, otherwise a linked state piece is hidden and cleared.
    void SetState(int32_t typeWord, int32_t state);
    // The body of level i's key and the main piece of (kind, i): 0 without a body row, else
    // the kind (with the main piece set, the kind as well: the caller only tests for 0).
    int32_t SetLevel(int32_t level);
    // On: the carried piece, when not linked, is linked at the carry node and shown; off: a
    // linked carried piece is hidden and unlinked.
    void SetAttachedPartShown(int32_t flag);

    int32_t GetLevel() const { return m_nLevel; }
    int32_t GetObjectKind() const { return KindOfType(m_nTypeWord); }
    int32_t GetTypeWord() const { return m_nTypeWord; }
    int32_t GetState() const { return m_nState; }
    int32_t GetFactoryWord() const { return m_nFactoryWord; }
    int32_t GetPairValue(int32_t i) const { return i >= 0 && i < 5 ? m_anPairs[i][0] : 0; }

private:
    // The body row {kind, 4, 0, key} and its metrics; null without one.
    static const uint8_t* FindBodyRow(int32_t kind, int32_t key);
    void SetMainPiece(int32_t kind, int32_t level);
    void SetCarriedPiece();
    // Hides the part and takes it off the body; its cloth lets go of the body's model data.
    static void Unlink(CDeferredAttachment& part);

    int32_t m_nFactoryWord;
    int32_t m_anPairs[5][2] = {};
    int32_t m_nLevel = 0;
    int32_t m_nTypeWord;
    int32_t m_nState = 0;
    CObjectLook* m_pObjectLook = nullptr;
};
