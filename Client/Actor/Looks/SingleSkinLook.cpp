/*
 * Builds a part-less look from two table rows: the metrics row gives the model id, the skin row
 * the textures. The look is handed to the model only after both rows are found, so a failed Init
 * returns before the part set is filled.
 */
#include "Client/Actor/Looks/SingleSkinLook.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Looks/LookTables.h"
#include "Client/Data/GameTableSet.h"

#include <cstring>

bool CSingleSkinLook::Init(CActorModel& model, CCharacter& character)
{
    m_pModel = &model;
    const S_APPEARANCE& look = character.GetEffectiveAppearance();
    m_nTemplate = static_cast<int32_t>(look.aEquipment[4].nItemId);
    m_nGender = 0;
    m_nModelType = character.GetEffectiveLookSource();
    model.KeepLook(this);
    const CGameTableSet* set = GetActorLookTables().GetTableSet();
    if (!set)
        return false;
    const int32_t baseKeys[4] = {m_nTemplate, m_nModelType, 0, 0};
    const CTaggedTableLeaf* base = set->m_Skt.Find4Keys(baseKeys);
    const uint8_t* metrics = base ? base->GetElement(0) : nullptr;
    if (!metrics)
        return false;
    const int32_t skinKeys[4] = {m_nTemplate, m_nModelType, 0, static_cast<int32_t>(look.aEquipment[4].nValue)};
    const CTaggedTableLeaf* skinRow = set->m_Mst.Find4Keys(skinKeys);
    const uint8_t* skin = skinRow ? skinRow->GetElement(0) : nullptr;
    if (!skin)
        return false;
    // Borrowed pointer into the table's data: the set stays valid only while that table stays
    // loaded.
    m_Set.pBaseRow = metrics;
    m_Set.baseSkin = S_SKIN_DESC{};
    std::memcpy(&m_Set.baseSkin.nModelId, metrics, 2);
    int32_t list;
    std::memcpy(&list, skin, 4);
    if (list != 0) {
        uint16_t count = 0;
        for (int i = 0; i < 8; ++i) {
            int32_t id;
            std::memcpy(&id, skin + 4 + 4 * i, 4);
            if (id == 0)
                break;
            m_Set.baseSkin.anTextureIds[count++] = static_cast<uint16_t>(id);
        }
        // Bit 0 marks a texture list and the count sits above it: three ids give 1 | (3 << 1) = 7.
        // The other branch writes 2, one texture with bit 0 clear.
        m_Set.baseSkin.nCountWord = static_cast<uint16_t>(1u | (static_cast<uint32_t>(count) << 1));
    } else {
        int32_t id;
        std::memcpy(&id, skin + 4, 4);
        m_Set.baseSkin.nCountWord = 2;
        m_Set.baseSkin.anTextureIds[0] = static_cast<uint16_t>(id);
    }
    m_Set.nPartCount = 0;
    m_Set.pParts = nullptr;
    return model.SetLook(this);
}
