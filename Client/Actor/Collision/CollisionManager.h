#pragma once
// The map's collision: a cache of meshes keyed by their file image, the main (0) and second (1)
// block sets with their base blocks, and the blocks of world objects keyed by object id. The
// file images belong to the collision file cache; clearing the manager releases both.
#include <cstdint>
#include <map>
#include <memory>

#include "Client/Actor/Collision/CollisionBlocks.h"

class CResourceCache;

// File groups of the collision files.
constexpr uint32_t kMainCollisionFiles = 0x02090000;
constexpr uint32_t kSecondCollisionFiles = 0x02060000;
constexpr uint32_t kObjectCollisionFiles = 0x01040000;
constexpr uint32_t kPlacedCollisionFiles = 0x020D0000;

struct S_COLLISION_OBJECT {
    int32_t nId;
    uint32_t nFileIndex; // low 16 bits used
    float fAngle;
    float fX, fY, fZ;
};

class CMapCollisionManager {
public:
    explicit CMapCollisionManager(CResourceCache& files);
    ~CMapCollisionManager();
    CMapCollisionManager(const CMapCollisionManager&) = delete;
    CMapCollisionManager& operator=(const CMapCollisionManager&) = delete;

    // Zone entry: the main file into set 0 and the second file into set 1; 1 on success.
    int LoadMainCollision(uint32_t index);
    int LoadSecondCollision(uint32_t index);

    // The cached mesh of an image, loading it on first use; null when the image is malformed.
    CCollisionMesh* GetMesh(uint8_t* pImage, size_t size, int linkEdges);
    CCollisionBlock* CreateSet(int32_t setNumber, uint8_t* pImage);
    CMapCollision* FindSet(int32_t setNumber);

    int AddObject(const S_COLLISION_OBJECT& object);
    int AddObjectOnce(int32_t id, uint32_t fileIndex, float angle, float x, float y, float z);
    int RemoveObject(int32_t id);
    int SetObjectPosition(int32_t id, float x, float y, float z);
    int SetObjectAngle(int32_t id, float angle);
    void DisableObject(int32_t id);
    // which 0: the object block of the id; 1: base block 1.
    void QueryBlock(CCollisionVisitor& visitor, int32_t id, int32_t which);
    // The ground under a point from above, over every block of set 0: the height the ground
    // query reports when above 0, else 0 (a hole, nothing loaded, ground below zero).
    float GetMapBlockGroundHeight(const S_VECTOR4& point);

    void SetGateCallback(CollisionGateCallback callback);
    void ResetGateCallback();
    void Clear();

    CMapCollision* MainSet() const { return m_pSet0; }
    CMapCollision* SecondSet() const { return m_pSet1; }
    size_t MeshCount() const { return m_Meshes.size(); }
    CCollisionBlock* ObjectBlock(int32_t id) const;

private:
    int AddObjectFile(uint32_t fileId, int32_t id, float angle, float x, float y, float z);
    CCollisionMesh* MeshOfFile(uint32_t fileId);
    void ReleaseBlocks();

    CResourceCache& m_Files;
    std::map<uintptr_t, std::unique_ptr<CCollisionMesh>> m_Meshes;
    std::map<int32_t, std::unique_ptr<CMapCollision>> m_Sets;
    CMapCollision* m_pSet0 = nullptr;
    CMapCollision* m_pSet1 = nullptr;
    CCollisionBlock* m_pBase0 = nullptr;
    CCollisionBlock* m_pBase1 = nullptr;
    std::map<int32_t, CCollisionBlock*> m_Objects;
};
