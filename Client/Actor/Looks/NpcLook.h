#pragma once
// The look of template characters (model types 1 and 2): six parts from the template's own
// part tables (NPC20001 models, NPCT0001 textures) chosen by the appearance numbers of the
// equipment entries, weapons as for players but linked to one node of the body.
#include "Client/Actor/Looks/PlayerLook.h"

class CNpcLook : public CCharacterLook {
public:
    CNpcLook();

    bool Init(CActorModel& model, CCharacter& character) override;
    float GetWeaponScale() const override;
    void OnMotion(const S_MOTION_STATE& motion, const S_MOTION_QUERY& query, const uint8_t* entry) override;
    bool SetWeaponPart(int32_t part, const int32_t pcpKeys[6], int32_t kind, int32_t modelId, int32_t textureId,
                       uint32_t& mask) override;
    // Part p from the template tables; false (part not present) without its rows.
    bool SetNpcPart(int32_t part, int32_t number, int32_t variant);

private:
    float m_afOne[2] = {1.0f, 1.0f};
    int32_t m_anWeaponNodes[2] = {0, 0};
};
