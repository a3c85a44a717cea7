#pragma once
// The look of player characters (model type 0): thirteen parts fed by the equipment entries
// (hair, face, body, both weapons, cap, mask, cape, bracer, hands, legs and the second halves of
// hands and legs), the hair and armour rules, weapons with their drawn forms and link weights
// that follow the motion's link keys, tool motions that put a tool in the right hand, and the
// stance used by motion queries.
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Looks/LookTables.h"

class CGameTableSet;

// Part slots of the player look.
enum EPlayerPart : int32_t {
    PART_HAIR = 0,
    PART_FACE = 1,
    PART_BODY = 2,
    PART_LEFT_WEAPON = 3,
    PART_RIGHT_WEAPON = 4,
    PART_CAP = 5,
    PART_MASK = 6,
    PART_CAPE = 7,
    PART_BRACER = 8,
    PART_HAND = 9,
    PART_LEG = 10,
    PART_HAND_HALF = 11,
    PART_LEG_HALF = 12,
};

// State flag bits of the player look.
constexpr uint32_t kLookArmourHidden = 1u << 0;
constexpr uint32_t kLookToolInHand = 1u << 1;
constexpr uint32_t kLookWeaponsWereVisible = 1u << 2;
constexpr uint32_t kLookWeaponsVisible = 1u << 3;

// The stance of a weapon kind (15..35); 1 for kinds the table does not cover.
int32_t GetWeaponStance(int32_t kind);

// The part of a look that both character looks share: the two weapon parts and their kinds.
class CCharacterLook : public CActorLook {
public:
    static constexpr int32_t kNoWeapon = 14;

    const S_PART_SET* GetPartSet() const override { return &m_Set; }
    bool ApplyWeapons(CCharacter& character) override;
    void SetWeaponShown(int32_t shown) override;
    virtual bool SetWeaponPart(int32_t part, const int32_t pcpKeys[6], int32_t kind, int32_t modelId,
                               int32_t textureId, uint32_t& mask) = 0;
    virtual void ClearWeaponPart(int32_t part, uint32_t& mask);

    int32_t GetRightWeaponKind() const { return m_nRightKind; }
    int32_t GetLeftWeaponKind() const { return m_nLeftKind; }
    const S_PART_RECORD& GetPartRecord(int32_t i) const { return m_aParts[i]; }
    bool IsPartPresent(int32_t i) const { return (m_aParts[i].nFlags & kPartPresent) != 0; }
    bool IsPartShown(int32_t i) const { return (m_aParts[i].nFlags & (kPartPresent | kPartShown)) == (kPartPresent | kPartShown); }

protected:
    static constexpr int32_t kMaxParts = 13;

    // The weapon skin of an item row (normal or drawn form) into a part; false when its rows
    // are missing.
    bool SetWeaponFromRow(int32_t part, const S_ITEM_ROW& row, bool drawn, uint32_t& mask);
    void SetNotPresent(int32_t part, uint32_t& mask);
    const CGameTableSet* Tables() const;

    S_PART_SET m_Set;
    S_PART_RECORD m_aParts[kMaxParts];
    int32_t m_nRightKind = kNoWeapon;
    int32_t m_nLeftKind = kNoWeapon;
    // Item ids of equipment entries 0 (right hand) and 1 (left hand) as last applied.
    int32_t m_anHandItems[2] = {0, 0};
};

class CPlayerLook : public CCharacterLook {
public:
    CPlayerLook();

    bool Init(CActorModel& model, CCharacter& character) override;
    bool SetFace(int32_t item, int32_t lookByte) override;
    bool SetHair(int32_t item) override;
    bool SetEquip(const S_ITEM_ROW& row, int32_t colour) override;
    bool RemoveItem(int32_t slotOrKind, int32_t flag) override;
    int32_t IsDualReady() const override;
    int32_t IsRightHandShown() const override { return IsPartShown(PART_RIGHT_WEAPON) ? 1 : 0; }
    int32_t IsLeftHandShown() const override { return IsPartShown(PART_LEFT_WEAPON) ? 1 : 0; }
    int32_t GetStance() const override;
    float GetWeaponScale() const override;
    void Update(float dt) override;
    void OnMotion(const S_MOTION_STATE& motion, const S_MOTION_QUERY& query, const uint8_t* entry) override;
    bool SetWeaponPart(int32_t part, const int32_t pcpKeys[6], int32_t kind, int32_t modelId, int32_t textureId,
                       uint32_t& mask) override;
    void ClearWeaponPart(int32_t part, uint32_t& mask) override;

    int32_t GetHairMode() const { return m_nHairMode; }
    int32_t GetBodyStyle() const { return m_nBodyStyle; }
    uint32_t GetStateFlags() const { return m_nState; }
    int32_t GetLinkKeyCount() const { return m_nLinkKeyCount; }
    const float* GetLinkWeights(int32_t hand, int32_t set) const { return m_afWeights[2 * hand + set]; }

    // Model and texture of the tool that tool motions put into the right hand.
    static constexpr int32_t kToolModel = 681;
    static constexpr int32_t kToolTexture = 274;

private:
    bool SetSlotItem(int32_t slot, int32_t item, int32_t colour);
    bool SetPartSkin(int32_t part, const uint8_t* pcp, const uint8_t* pct, uint32_t& mask);
    void ApplyHairRule(int32_t capStyle, uint32_t& mask);
    void ApplyVisibility(uint32_t& mask);
    bool SetSecondHalf(int32_t kind, const int32_t* pcpKeys, const int32_t* pctKeys, uint32_t& mask);
    void SetWeightedLink(int32_t part);
    void UpdateLinkWeights();
    bool WeaponsVisibleInCurrentMotion() const;
    float GetMotionTime() const;

    int32_t m_nLookByte = 0;   // the character's look byte: the colour of a BODY of group 0
    float m_afWeights[4][5] = {};   // left A, left B, right A, right B
    uint16_t m_anLinkKeys[3] = {0, 0, 0};
    int32_t m_nLinkKeyCount = 0;
    S_SKIN_DESC m_SavedRight = {};
    int32_t m_anRightKeys[6] = {};
    int32_t m_nHairItem = 0;
    int32_t m_nHairMode = 1;
    int32_t m_nBodyStyle = 0;
    uint32_t m_nState = kLookWeaponsWereVisible | kLookWeaponsVisible;
};
