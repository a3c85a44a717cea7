#pragma once
// The look the actor tests and benches dress a character with: the sample body with the sample
// sword in its right hand, both with the body's texture.
#include "Client/Actor/Looks/ActorLook.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <cstdint>

namespace testing_support {

class CSampleCharacterLook : public CActorLook {
public:
    explicit CSampleCharacterLook(int32_t type = 0, const S_BODY_METRICS* row = nullptr) : m_nType(type)
    {
        m_Set.pBaseRow = row;
        m_Set.baseSkin.nModelId = static_cast<uint16_t>(tools::kSampleBodyModelId & 0xFFFF);
        m_Set.baseSkin.nCountWord = 2;
        m_Set.baseSkin.anTextureIds[0] = static_cast<uint16_t>(tools::kSampleBodyTextureId & 0xFFFF);
        m_Sword.nAttachKind = ATTACH_NODE;
        m_Sword.nParam1 = static_cast<int32_t>(tools::kSampleBodyRightHandNode);
        m_Sword.skin.nModelId = static_cast<uint16_t>(tools::kSampleWeaponModelId & 0xFFFF);
        m_Sword.skin.nCountWord = 2;
        m_Sword.skin.anTextureIds[0] = m_Set.baseSkin.anTextureIds[0];
        m_Sword.nFlags = kPartPresent | kPartShown;
        m_Set.nPartCount = 1;
        m_Set.pParts = &m_Sword;
    }
    int32_t GetModelType() const override { return m_nType; }
    const S_PART_SET* GetPartSet() const override { return &m_Set; }

private:
    int32_t m_nType;
    S_PART_SET m_Set;
    S_PART_RECORD m_Sword;
};

} // namespace testing_support
