#pragma once
// The cache of UI textures: nine maps, one per resource group 0x300..0x308 (the upper 16 bits of
// a UI resource id 0x03GGNNNN), from resource id to a loaded texture. Images are drawn through it.
#include <cstdint>
#include <map>

class IFileDataManager;
struct S_UI_IMAGE;

namespace qel2 {
class CDX9TexContext;
struct S_DX9_TEX_ENTRY;
} // namespace qel2

// One loaded texture: the texture context that owns it, its first entry (what sampler stage 0
// binds) and the size of its top level.
struct S_UI_TEXTURE_RECORD {
    qel2::CDX9TexContext* pContext = nullptr;
    const qel2::S_DX9_TEX_ENTRY* pEntry = nullptr;
    uint16_t nWidth = 0;
    uint16_t nHeight = 0;
};

// Where textures come from. The default source opens the archive entry whose file id is the
// resource id and loads it as a texture file through the engine device.
class IUITextureSource {
public:
    virtual ~IUITextureSource() = default;
    virtual bool LoadTexture(uint32_t resourceId, S_UI_TEXTURE_RECORD& out) = 0;
    virtual void ReleaseTexture(S_UI_TEXTURE_RECORD& record) = 0;
};

class CUITextureCache {
public:
    static constexpr uint32_t kFirstGroup = 0x300;
    static constexpr uint32_t kGroupCount = 9;

    CUITextureCache() = default;
    ~CUITextureCache();
    CUITextureCache(const CUITextureCache&) = delete;
    CUITextureCache& operator=(const CUITextureCache&) = delete;

    // The archive the default source reads (null: nothing loads).
    void SetFileDataManager(IFileDataManager* files) { m_pFiles = files; }
    // Replaces the source (null restores the default); returns the previous one.
    IUITextureSource* SetSource(IUITextureSource* source);

    // True when already cached or loaded now; false for an id outside the nine groups or a
    // failed load (nothing is kept then).
    bool Load(uint32_t resourceId);
    const S_UI_TEXTURE_RECORD* FindById(int32_t resourceId) const;
    // By the image's resource id; null when negative or outside 0x3000000..0x308FFFF.
    const S_UI_TEXTURE_RECORD* Find(const S_UI_IMAGE& image) const;
    void ReleaseGroup(uint32_t group); // group 0..8
    void ReleaseAll();
    size_t GetCount() const;

private:
    class CDefaultSource : public IUITextureSource {
    public:
        explicit CDefaultSource(CUITextureCache& owner) : m_Owner(owner) {}
        bool LoadTexture(uint32_t resourceId, S_UI_TEXTURE_RECORD& out) override;
        void ReleaseTexture(S_UI_TEXTURE_RECORD& record) override;

    private:
        CUITextureCache& m_Owner;
    };

    static int GroupOf(int64_t resourceId);

    IFileDataManager* m_pFiles = nullptr;
    CDefaultSource m_DefaultSource{*this};
    IUITextureSource* m_pSource = &m_DefaultSource;
    std::map<uint32_t, S_UI_TEXTURE_RECORD> m_aMaps[kGroupCount];
};

extern CUITextureCache g_UITextureCache;
