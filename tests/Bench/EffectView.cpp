// Effect viewer: opens a generated Data folder through the file-data manager, loads one effect
// file with the sample effect texture set, hangs it at the origin before a camera and plays it
// through the effect display list, one 1/60-second update per frame, writing one BMP per frame
// and the live particle count on the console.
// Usage: bench_EffectView <folder holding Data> <effect file id> <frames> [output prefix]
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectContainer.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Effect/ParticleEffect.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Data/FileDataManager.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Effects/SampleEffectTextures.h"
#include "tools/DataBuilder/Effects/SampleEffects.h"
#include "tools/DataWriters/Models/BmpWriter.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Edge of the square back buffer, and the size a read-back picture must have before it is written.
constexpr uint32_t kSize = 256;
constexpr float kPi = 3.14159265f;

// Returns the back buffer as one 0x00RRGGBB value per pixel, top row first. A failure at any step
// gives an empty vector, which main counts as a frame not written.
std::vector<uint32_t> ReadBack(IDirect3DDevice9* dev)
{
    std::vector<uint32_t> px;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return px;
    D3DSURFACE_DESC d;
    back->GetDesc(&d);
    D3DLOCKED_RECT lr;
    // GetRenderTargetData copies only into a system-memory surface of the same size and format,
    // hence the surface made from the back buffer's description. The && chain stops at the first
    // failure, so lr is read only after a successful lock.
    if (SUCCEEDED(dev->CreateOffscreenPlainSurface(d.Width, d.Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(dev->GetRenderTargetData(back, copy)) && SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        px.resize(size_t(d.Width) * d.Height);
        // Rows are copied one at a time because Pitch may be larger than the pixels need: at width
        // 256 each row takes 1024 bytes, but the source moves on by Pitch.
        for (UINT y = 0; y < d.Height; ++y)
            std::memcpy(&px[size_t(y) * d.Width], static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch, d.Width * 4);
        // The top byte of X8R8G8B8 is undefined, so it is cleared: 0xFF102030 becomes 0x102030.
        for (uint32_t& p : px)
            p &= 0xFFFFFF;
        copy->UnlockRect();
    }
    // The copy may exist even when a later step of the chain failed, so it is released outside
    // that block.
    if (copy)
        copy->Release();
    back->Release();
    return px;
}

// Sums the live particles of each group in the particle elements of all the object's containers.
uint32_t LiveCount(qel2::CEffectObject* object)
{
    uint32_t n = 0;
    for (uint32_t c = 0; c < object->GetContainerCount(); ++c) {
        qel2::CEffectContainer* container = object->GetContainer(c);
        for (uint32_t e = 0; e < container->GetElementCount(); ++e) {
            qel2::CEffect* element = container->GetElement(e);
            // The static_cast below checks nothing at run time, so other kinds must be skipped
            // first.
            if (element->GetKind() != qel2::kElementKindParticles)
                continue;
            qel2::S_PARTICLE_SYSTEM* s = static_cast<qel2::CParticleEffect*>(element)->GetImage();
            // An element without an image adds nothing; the null test stands in the loop
            // condition, ahead of the group count.
            for (uint32_t g = 0; s && g < s->nGroupCount; ++g)
                n += qel2::ParticleGroup::LiveParticles(s->Group(g), nullptr, 0);
        }
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_EffectView <folder holding Data> <effect file id> <frames> [output prefix]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Base 0 takes the prefix into account: "16" and "0x10" both give 16, while "010" is octal and
    // gives 8.
    const uint32_t fileId = uint32_t(std::strtoul(argv[2], nullptr, 0));
    const int frames = std::atoi(argv[3]);
    const std::string prefix = argc > 4 ? argv[4] : "effectview_";
    CFileDataManager files;
    files.OpenIndexTables(std::wstring(folder.begin(), folder.end()));
    testing_support::SmallDevice device(L"effectview", kSize);
    std::string why;
    if (!device.Open(16, why, 48u << 20, 24u << 20)) {
        std::fprintf(stderr, "no device: %s\n", why.c_str());
        return 1;
    }
    qel2::CDX9GraphicsDevice* dx = device.Device();
    const qel2::S_EFFECT_SYSTEM_PARAMS params = {1024, 4u << 20, 2u << 20, 4u << 20};
    qel2::CEffectSystem* effects = qel2::CreateEffectSystem(dx, &params, nullptr);
    qel2::CScene* scene = qel2::CreateScene(dx, 65536, nullptr);
    // Each dependent object is made only if its owner exists, so the single test below covers
    // every failure.
    qel2::CSceneContext* context = scene ? scene->CreateContext(0x9002) : nullptr;
    qel2::CDX9EffectDisplayList* list = effects ? effects->CreateDisplayList(4096, 1, nullptr, nullptr, 0) : nullptr;
    if (!effects || !scene || !context || !list) {
        std::fprintf(stderr, "no effect system, scene or display list\n");
        return 1;
    }
    const S_VECTOR4 light[2] = {{0, -1, -1, 0}, {1, 1, 1, 1}};
    context->SetDirectionalLights(1, light);
    context->SetAmbient({0.5f, 0.5f, 0.5f, 1});

    // Textures are optional here: if the set does not open, the pointer stays null and is handed
    // on as such to the effect object. The effect file itself is required.
    qel2::CDX9TexContext* textures = nullptr;
    if (CSizedInputStream* s = files.Open(tools::kEffectTextureSetId)) {
        textures = dx->LoadTextureFile(s, 0, 10);
        files.Close(s);
    }
    CSizedInputStream* stream = files.Open(fileId);
    if (!stream) {
        std::fprintf(stderr, "no effect file 0x%08X in %s\n", fileId, folder.c_str());
        return 1;
    }
    qel2::CEffectData* data = qel2::LoadEffectData(stream, &effects->GetPoolB());
    files.Close(stream);
    if (!data) {
        std::fprintf(stderr, "effect file 0x%08X of %s did not pass the effect-data load\n", fileId, folder.c_str());
        return 1;
    }
    // The object is built on the loaded data and the texture set and draws its memory from the
    // effect system's pools, so all of these are kept until it is released.
    qel2::CEffectObject* object =
        qel2::CreateEffectObject(data, textures, &effects->GetPoolA(), effects->GetParticlePool(), 0);
    if (!object) {
        std::fprintf(stderr, "no effect object could be made from 0x%08X\n", fileId);
        return 1;
    }
    qel2::CCamera camera;
    // The sample effects are world-sized: the camera stands off by the same scale.
    const float k = tools::kSampleEffectScale;
    camera.Setup({0, 1.0f * k, 7.0f * k, 1}, {0, 0.5f * k, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 4, 1.0f, 1024.0f * k, 1.0f,
                 1.0f);
    camera.Update(true, true);
    // The camera goes in as a plain integer, so nothing checks its type. It is a local of main and
    // outlives the object's use of it.
    for (uint32_t c = 0; c < object->GetContainerCount(); ++c)
        object->GetContainer(c)->SetUserValue(1, reinterpret_cast<uintptr_t>(&camera));

    // Fixes the C library's random series, so that whatever draws from rand in this run gets the
    // same numbers each time.
    std::srand(1);
    int written = 0;
    IDirect3DDevice9* dev = dx->GetD3DDevice();
    for (int f = 0; f < frames; ++f) {
        // The update comes before recording, so the first picture shows the effect at 1/60 s, not
        // at 0.
        for (uint32_t c = 0; c < object->GetContainerCount(); ++c)
            object->GetContainer(c)->Update(1.0f / 60.0f);
        // Stopping here or at BeginScene leaves fewer pictures than asked for, which turns the
        // exit code to 1.
        if (!effects->BeginDisplayList(list, &camera, nullptr, context))
            break;
        // The object is recorded between BeginDisplayList and EndDisplayList; the finished list is
        // drawn only once the device scene has been opened.
        list->DrawEffectObject(object);
        effects->EndDisplayList();
        if (!dx->BeginScene(63, 0xFF000000u, 1.0f, 0))
            break;
        effects->DrawDisplayList(list, 0);
        dx->EndScene();
        const std::vector<uint32_t> px = ReadBack(dev);
        char name[32];
        // Pads to at least three digits: frame 7 gives 007.bmp, frame 1000 gives 1000.bmp, so
        // names sort in frame order up to 999.
        std::snprintf(name, sizeof(name), "%03d.bmp", f);
        const std::string path = prefix + name;
        // The size test rejects the empty result of a failed read-back; a full picture has 65536
        // pixels.
        if (px.size() == size_t(kSize) * kSize && bmp::SaveBmp24(std::wstring(path.begin(), path.end()), kSize, kSize, px))
            ++written;
        std::printf("frame %d: %u particles\n", f, LiveCount(object));
    }
    std::printf("%d frames written as %s###.bmp\n", written, prefix.c_str());
    // Users go before what they use: the object before its data and textures, the list before the
    // effect system, and the device last.
    object->Release();
    data->Release();
    if (textures)
        textures->Release();
    list->Release();
    context->Release();
    effects->Release();
    scene->Release();
    device.Close();
    // Success means that each requested frame reached the disk.
    return written == frames ? 0 : 1;
}
