// The current field's ground for actor and collision tests: a flat terrain grid written by the
// field data writer and, when asked, a main collision mesh loaded into the game's collision
// manager. Files are served from memory through the blob caches.
#pragma once

#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/TypedResources.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <cstdint>
#include <map>
#include <vector>

namespace testing_support {

class CMemoryFieldFiles : public IFileDataManager {
public:
    std::map<std::uint32_t, tools::Bytes> files;
    int Load(std::uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(std::uint32_t id) override
    {
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

// Installs the files while it lives; the terrain and the collision are set up on request.
class CGroundFixture {
public:
    CGroundFixture()
    {
        SetBlobCacheFiles(&m_Files);
        g_CurrentMapNumbers = {};
    }
    ~CGroundFixture()
    {
        g_MapCollisionManager.Clear();
        g_CurrentMapNumbers = {};
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
    }
    CGroundFixture(const CGroundFixture&) = delete;
    CGroundFixture& operator=(const CGroundFixture&) = delete;

    // A flat terrain of cells x cells cells of 4 units at the height (world units).
    void SetFlatTerrain(float height, std::uint32_t cells = 64)
    {
        tools::S_TCF_DESC d;
        d.nRows = d.nColumns = cells;
        d.heights.assign((cells + 1) * (cells + 1), static_cast<std::int32_t>(height * 1000.0f));
        d.flags.assign(cells * cells, 0);
        m_Files.files[kTcfGroup + 2] = tools::BuildTcf(d);
        g_CurrentMapNumbers.nTcfNumber = 2;
    }
    // Loads the pieces as the map's main collision; true on success.
    bool LoadMainCollision(const std::vector<tools::S_COLLISION_PIECE_DESC>& pieces)
    {
        g_MapCollisionManager.Clear();
        m_Files.files[kMainCollisionFiles + 4] = tools::BuildCollisionMesh(pieces);
        return g_MapCollisionManager.LoadMainCollision(4) == 1;
    }

    // The served files, for other field resources.
    std::map<std::uint32_t, tools::Bytes>& Files() { return m_Files.files; }

private:
    CMemoryFieldFiles m_Files;
};

} // namespace testing_support
