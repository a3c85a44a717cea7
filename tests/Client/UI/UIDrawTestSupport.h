/*
 * Stands in for the archive and the device so that drawing can be checked from recorded data. A
 * CRecordingScope puts its recorder into the global renderer and its fake source into the global
 * texture cache; quads, triangles and scissor changes then collect in the recorder's lists, which
 * a test reads back. The scope must outlive the drawing it watches, because its destructor puts
 * the previous recorder and source back and empties the global image table.
 */
#pragma once
// Fixtures of the UI drawing tests: an archive in memory, a texture source that makes no
// device textures, and a recorder of the renderer's primitives.
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Draw/UITextureCache.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace uitest {

class CMemoryFiles : public IFileDataManager {
public:
    std::map<uint32_t, std::vector<uint8_t>> files;
    // Streams opened and not yet closed; an Open that finds no entry leaves it alone, so 0 means
    // every stream was handed back.
    int nOpen = 0;

    // Reports 1 even for an id that is not in the map; only Open, with its null result, shows that
    // an entry is missing.
    int Load(uint32_t, IFileRequest*) override { return 1; }
    CSizedInputStream* Open(uint32_t id) override
    {
        auto it = files.find(id);
        if (it == files.end())
            return nullptr;
        ++nOpen;
        return new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override
    {
        if (stream) {
            --nOpen;
            delete stream;
        }
    }
};

// Textures of a given size, without a device; ids in `failing` fail to load.
class CFakeTextureSource : public IUITextureSource {
public:
    uint16_t nWidth = 256;
    uint16_t nHeight = 128;
    std::set<uint32_t> failing;
    std::vector<uint32_t> loaded;
    std::vector<uint32_t> released;

    bool LoadTexture(uint32_t id, S_UI_TEXTURE_RECORD& out) override
    {
        if (failing.count(id))
            return false;
        loaded.push_back(id);
        out.nWidth = nWidth;
        out.nHeight = nHeight;
        return true;
    }
    void ReleaseTexture(S_UI_TEXTURE_RECORD& record) override
    {
        // Width 0 marks a record that holds no texture. The reset below makes a second release of
        // the same record count nothing, and the list gets a 0 instead of an id, so only its size
        // is meaningful.
        if (record.nWidth)
            released.push_back(0);
        record = S_UI_TEXTURE_RECORD();
    }
};

struct S_RECORDED_RECT {
    int l, t, r, b;
    bool operator==(const S_RECORDED_RECT& o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
};

class CDrawRecorder : public IUIDrawRecorder {
public:
    std::vector<S_UI_QUAD> quads;
    std::vector<std::pair<bool, S_UI_CLIP_RECT>> scissors;
    int nTriangles = 0;

    void OnQuad(const S_UI_QUAD& q) override { quads.push_back(q); }
    void OnTriangle(const float (&)[6], const CColor32 (&)[3]) override { ++nTriangles; }
    void OnScissor(bool enabled, const S_UI_CLIP_RECT& r) override { scissors.push_back({enabled, r}); }

    std::vector<S_RECORDED_RECT> Rects() const
    {
        std::vector<S_RECORDED_RECT> out;
        // The casts cut fractions off towards zero: an edge at 10.9 is compared as 10.
        for (const S_UI_QUAD& q : quads)
            out.push_back({int(q.fLeft), int(q.fTop), int(q.fRight), int(q.fBottom)});
        return out;
    }
};

// Installs a recorder and a fake texture source for one test and restores both afterwards.
class CRecordingScope {
public:
    CRecordingScope()
    {
        m_pPrevRecorder = g_UIRenderer.SetRecorder(&recorder);
        // The fake must be in place before the Load below, or the sheet would be requested from
        // the previous source.
        m_pPrevSource = g_UITextureCache.SetSource(&source);
        g_UIRenderer.SetScreenSize(640, 480);
        g_UITextureCache.Load(0x03000000); // the one sheet the fixtures' images use
    }
    ~CRecordingScope()
    {
        // Runs while the fake source is still installed, so its textures are not left in the cache
        // for the previous source.
        g_UITextureCache.ReleaseAll();
        g_UITextureCache.SetSource(m_pPrevSource);
        g_UIRenderer.SetRecorder(m_pPrevRecorder);
        g_UIImageTable.Clear();
    }
    CDrawRecorder recorder;
    CFakeTextureSource source;

private:
    IUIDrawRecorder* m_pPrevRecorder;
    IUITextureSource* m_pPrevSource;
};

inline S_UI_IMAGE MakeImage(uint16_t x, uint16_t y, uint16_t w, uint16_t h, int32_t texture = 0x03000000)
{
    return S_UI_IMAGE{x, y, w, h, 0.0f, 0.0f, 0.0f, 0.0f, texture};
}

} // namespace uitest
