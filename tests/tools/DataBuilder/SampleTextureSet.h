// What the sample texture set tests share: a per-process data folder holding what one writer
// adds, a small device, and one texture set of the folder loaded onto it (all taken down again at
// the end), and the alpha of a texel of a loaded texture.
#pragma once

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// Alpha of texel (x, y) of level 0 of an A8R8G8B8 texture; -1 when it cannot be read.
inline int TextureAlphaAt(qel2::S_DX9_TEX_ENTRY* entry, int x, int y)
{
    auto* tex = static_cast<IDirect3DTexture9*>(entry->pTexture);
    D3DLOCKED_RECT lr;
    if (FAILED(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
        return -1;
    const uint32_t texel = static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x];
    tex->UnlockRect(0);
    return int(texel >> 24);
}

class CSampleTextureSet {
public:
    CSampleTextureSet() = default;
    CSampleTextureSet(const CSampleTextureSet&) = delete;
    CSampleTextureSet& operator=(const CSampleTextureSet&) = delete;
    ~CSampleTextureSet()
    {
        if (m_pSet)
            m_pSet->Release();
        m_Gpu.Close();
        std::error_code ec;
        if (!m_Root.empty())
            std::filesystem::remove_all(m_Root, ec);
    }

    // Writes what `add` adds into a fresh folder named by `prefix` and loads the texture set
    // `id` of it; false with the reason.
    bool Load(const wchar_t* prefix, void (*add)(tools::CDataFolderWriter&), uint32_t id, std::string& why)
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (prefix + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        {
            tools::CDataFolderWriter writer(m_Root.string());
            add(writer);
            if (!writer.Finish(why))
                return false;
        }
        if (!m_Files.OpenIndexTables(m_Root.wstring())) {
            why = "the index tables did not open";
            return false;
        }
        if (!m_Gpu.Open(16, why))
            return false;
        CSizedInputStream* stream = m_Files.Open(id);
        if (!stream) {
            why = "the texture set is not in the folder";
            return false;
        }
        m_pSet = m_Gpu.Device()->LoadTextureFile(stream, 0, 12);
        m_Files.Close(stream);
        if (!m_pSet)
            why = "the texture set did not load";
        return m_pSet != nullptr;
    }
    qel2::CDX9TexContext* Set() const { return m_pSet; }

private:
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    SmallDevice m_Gpu;
    qel2::CDX9TexContext* m_pSet = nullptr;
};

} // namespace testing_support
