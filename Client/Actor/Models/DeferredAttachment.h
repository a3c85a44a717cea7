#pragma once
// The model attachment the program creates for model bodies and equipment parts: a textured
// attachment with the model's cloth set and three request lists that load the model, its
// texture and its texture list in the background and apply them once every requested resource
// has arrived (until then it keeps drawing what it had).
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/Actor/Models/ClothPalette.h"
#include "Client/Actor/Models/ClothSet.h"
#include "Client/Actor/Models/DeferredRequestList.h"
#include "Client/Actor/Models/TexturedAttachment.h"

class CDeferredAttachment : public CTexturedAttachment {
public:
    static constexpr float kClothStep = 0.1f;
    static constexpr float kClothMaxStep = 1.0f / 30.0f;

    CDeferredAttachment();
    // The request lists withdraw their requests before anything else goes.
    ~CDeferredAttachment() override;

    // The three lists are cancelled and the cloth set released first.
    void ReleaseResources() override;
    // A non-finite node matrix gives the first node's instead (made regular when its last
    // element is 0).
    bool GetNodeMatrix(int32_t node, S_MATRIX44* out) const override;

    void RequestModel(int32_t modelId);
    void RequestTexture(int32_t textureId);
    void RequestTextures(int32_t count, const int32_t* ids);
    bool HasPendingRequests() const;

    // Releases the cloth set, sets the model and builds its cloth set when it has one.
    bool SetModelWithCloth(int32_t modelId);
    // useCurrentContext: the current set's context, else none (the engine's default).
    bool CreateCloth(bool useCurrentContext);
    void SetClothActive(int32_t active, float dt, int32_t restart);
    void ResetCloth();
    void ReleaseCloth();
    // Gives every mesh group of the current level that draws cloth its particle palette (after
    // the frame's cloth step; SetClothActive ends with it).
    void UpdateClothPalettes();
    const CClothPalette* GetClothPalette(uint32_t group) const
    {
        return group < m_ClothPalettes.size() ? &m_ClothPalettes[group] : nullptr;
    }
    IClothSet* GetClothSet() const { return m_pCloth.get(); }
    int32_t GetClothState() const { return m_nClothState; }
    void SetKeepClothRates(int32_t keep) { m_nKeepClothRates = keep; }

    // Linking hands the cloth the parent's model data; unlinking takes it back.
    void LinkToNode(CModelAttachment* parent, int32_t node);
    void LinkToRoot(CModelAttachment* parent);
    void Unlink();

    // Quality of texture requests.
    static int32_t GetTextureQuality();

private:
    std::unique_ptr<IClothSet> m_pCloth;
    // One per mesh group; the groups that draw cloth point their draw inputs into them.
    std::vector<CClothPalette> m_ClothPalettes;
    int32_t m_nClothState = 2;
    CDeferredRequestList m_ModelRequest;
    CDeferredRequestList m_TextureRequest;
    CDeferredRequestList m_TextureListRequest;
    int32_t m_nKeepClothRates = 0;
};
