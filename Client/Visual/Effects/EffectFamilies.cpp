#include "Client/Visual/Effects/EffectFamilies.h"

#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/InputStream.h"
#include "Client/Visual/Field/PlacedEmitters.h"
#include "Shared/StandIn/StandIn.h"

namespace {

// The placed emitters end at once, and the field's effect entries are numbered afresh.
void ClearPlacedEmitters()
{
    GetGamePlacedEmitters().ClearPlacedEmitters();
    GetGamePlacedFieldEffects().Clear();
}

class CStandInEffectFamilies : public IEffectFamilies {
public:
    int LoadAttachmentPointMap(IFileDataManager* files) override
    {
        CALYXO_STAND_IN("attachment-point map: the \" MBM\" file is only checked to be there, no key is read");
        CSizedInputStream* stream = files ? files->Open(0x05020006u) : nullptr;
        if (!stream)
            return 0;
        const bool present = stream->GetSize() >= 12;
        files->Close(stream);
        return present ? 1 : 0;
    }
    void InitAll() override
    {
        CALYXO_STAND_IN("effect families: item glows, markers, actor effects, decals, effect sets, character effects and beams keep nothing");
        ClearPlacedEmitters();
    }
    void UpdateAll(float dt) override { GetGamePlacedEmitters().UpdatePlacedEmitters(dt); }
    void ClearAll() override { ClearPlacedEmitters(); }
    void ReleaseAll() override { ClearPlacedEmitters(); }
    void RemoveActor(int32_t) override {}
    void OnCommand(S_TASK_MESSAGE& msg) override
    {
        CALYXO_STAND_IN("effect families: actor, projectile, beam, marker, decal, set and object-sound commands start nothing");
        if (msg.nSubId == 50 && msg.anParam[0] != 0)
            msg.anParam[0] = 0; // no decal was made
    }
};

} // namespace

IEffectFamilies& GetGameEffectFamilies()
{
    static CStandInEffectFamilies s_Families;
    return s_Families;
}
