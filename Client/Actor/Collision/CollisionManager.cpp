/*
 * Keeps a map's collision meshes, block sets and object blocks together, from zone loading to
 * teardown. Loading turns a file image into a cached mesh, puts a block for it into set 0 or 1 and
 * remembers that base block; object blocks join set 0 afterwards and are reached by id. The main
 * file therefore comes first, since the second file and the objects are refused without it. The
 * sets own the blocks and the cache owns the meshes, so raw pointers handed out here end with
 * ReleaseBlocks.
 */
#include "Client/Actor/Collision/CollisionManager.h"

#include "Client/Data/ResourceCache.h"

CMapCollisionManager::CMapCollisionManager(CResourceCache& files) : m_Files(files) {}

CMapCollisionManager::~CMapCollisionManager()
{
    // The file cache may be gone at program exit: only the manager's own structures are freed.
    ReleaseBlocks();
}

// The image address is the cache key, so a second call with the same image returns the first mesh
// and ignores size and linkEdges. The mesh points into the image, which must stay in place while
// the mesh is used.
CCollisionMesh* CMapCollisionManager::GetMesh(uint8_t* pImage, size_t size, int linkEdges)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(pImage);
    const auto found = m_Meshes.find(key);
    if (found != m_Meshes.end())
        return found->second.get();
    auto mesh = std::make_unique<CCollisionMesh>();
    // A mesh that fails to load is not cached, so the next call for the image tries again.
    if (mesh->Load(pImage, size, linkEdges) < 0) {
        mesh->Clear();
        return nullptr;
    }
    CCollisionMesh* pMesh = mesh.get();
    m_Meshes.emplace(key, std::move(mesh));
    return pMesh;
}

CCollisionMesh* CMapCollisionManager::MeshOfFile(uint32_t fileId)
{
    S_RESOURCE_BLOB* pBlob = m_Files.Get(fileId, nullptr, nullptr);
    if (pBlob == nullptr || pBlob->pBytes == nullptr)
        return nullptr;
    return GetMesh(pBlob->pBytes, pBlob->nSize, 1);
}

// The image must already have its mesh in the cache from GetMesh. An existing set is kept and gets
// one more block.
CCollisionBlock* CMapCollisionManager::CreateSet(int32_t setNumber, uint8_t* pImage)
{
    const auto mesh = m_Meshes.find(reinterpret_cast<uintptr_t>(pImage));
    if (mesh == m_Meshes.end())
        return nullptr;
    auto& set = m_Sets[setNumber];
    if (!set)
        set = std::make_unique<CMapCollision>();
    CCollisionBlock* pBlock = nullptr;
    set->AddBlock(&pBlock, mesh->second.get());
    if (pBlock != nullptr)
        pBlock->m_nId = 0;
    return pBlock;
}

CMapCollision* CMapCollisionManager::FindSet(int32_t setNumber)
{
    const auto found = m_Sets.find(setNumber);
    return found == m_Sets.end() ? nullptr : found->second.get();
}

int CMapCollisionManager::LoadMainCollision(uint32_t index)
{
    // Clearing comes before the file lookup, because Clear also empties the file cache and would
    // take the new image with it.
    if (!m_Sets.empty())
        Clear();
    // Only the low 16 bits pick the file in its group: index 0x10012 gives 0x02090012.
    S_RESOURCE_BLOB* pBlob = m_Files.Get(kMainCollisionFiles + (index & 0xFFFF), nullptr, nullptr);
    if (pBlob == nullptr || pBlob->pBytes == nullptr)
        return 0;
    if (GetMesh(pBlob->pBytes, pBlob->nSize, 1) == nullptr)
        return 0;
    m_pBase0 = CreateSet(0, pBlob->pBytes);
    if (m_pBase0 == nullptr)
        return 0;
    m_pSet0 = FindSet(0);
    return m_pSet0 != nullptr ? 1 : 0;
}

int CMapCollisionManager::LoadSecondCollision(uint32_t index)
{
    // Index 0 loads nothing, and exactly one set must exist, so a repeated call is refused too.
    if (index == 0 || m_Sets.size() != 1)
        return 0;
    S_RESOURCE_BLOB* pBlob = m_Files.Get(kSecondCollisionFiles + (index & 0xFFFF), nullptr, nullptr);
    if (pBlob == nullptr || pBlob->pBytes == nullptr)
        return 0;
    if (GetMesh(pBlob->pBytes, pBlob->nSize, 1) == nullptr)
        return 0;
    m_pBase1 = CreateSet(1, pBlob->pBytes);
    if (m_pBase1 == nullptr)
        return 0;
    m_pSet1 = FindSet(1);
    return m_pSet1 != nullptr ? 1 : 0;
}

int CMapCollisionManager::AddObjectFile(uint32_t fileId, int32_t id, float angle, float x, float y, float z)
{
    // Object blocks go into the main set; without a loaded map there is none to place them in.
    if (m_pSet0 == nullptr)
        return 0;
    // The mesh is fetched before the old block goes, so an id keeps its block when the new file
    // can't be loaded.
    CCollisionMesh* pMesh = MeshOfFile(fileId);
    if (pMesh == nullptr)
        return 0;
    // A mapped id loses its old block first, so no block is left that nothing can remove.
    RemoveObject(id);
    CCollisionBlock* pBlock = nullptr;
    m_pSet0->AddBlockAt(&pBlock, pMesh, angle, x, y, z);
    if (pBlock == nullptr)
        return 0;
    pBlock->m_nId = id;
    // The set's list does not move its elements, so this pointer holds until the block is removed.
    m_Objects[id] = pBlock;
    return 1;
}

int CMapCollisionManager::AddObject(const S_COLLISION_OBJECT& object)
{
    return AddObjectFile(kObjectCollisionFiles + (object.nFileIndex & 0xFFFF), object.nId, object.fAngle, object.fX,
                         object.fY, object.fZ);
}

int CMapCollisionManager::AddObjectOnce(int32_t id, uint32_t fileIndex, float angle, float x, float y, float z)
{
    if (m_Objects.count(id) != 0)
        return 0;
    return AddObjectFile(kPlacedCollisionFiles + (fileIndex & 0xFFFF), id, angle, x, y, z);
}

int CMapCollisionManager::RemoveObject(int32_t id)
{
    const auto found = m_Objects.find(id);
    if (found == m_Objects.end())
        return 0;
    // Copied out first, because erase invalidates the iterator.
    CCollisionBlock* pBlock = found->second;
    m_Objects.erase(found);
    return m_pSet0 != nullptr && m_pSet0->RemoveBlock(pBlock) == 0 ? 1 : 0;
}

CCollisionBlock* CMapCollisionManager::ObjectBlock(int32_t id) const
{
    const auto found = m_Objects.find(id);
    return found == m_Objects.end() ? nullptr : found->second;
}

int CMapCollisionManager::SetObjectPosition(int32_t id, float x, float y, float z)
{
    CCollisionBlock* pBlock = ObjectBlock(id);
    if (pBlock == nullptr)
        return 0;
    // Only the block moves; its mesh may be shared with other blocks of the same file.
    pBlock->m_fX = x;
    pBlock->m_fY = y;
    pBlock->m_fZ = z;
    return 1;
}

int CMapCollisionManager::SetObjectAngle(int32_t id, float angle)
{
    CCollisionBlock* pBlock = ObjectBlock(id);
    if (pBlock == nullptr)
        return 0;
    pBlock->SetAngle(angle);
    return 1;
}

void CMapCollisionManager::DisableObject(int32_t id)
{
    if (CCollisionBlock* pBlock = ObjectBlock(id))
        pBlock->m_nDisabled = 1;
}

void CMapCollisionManager::QueryBlock(CCollisionVisitor& visitor, int32_t id, int32_t which)
{
    CCollisionBlock* pBlock = nullptr;
    if (which == 0)
        pBlock = id != 0 ? ObjectBlock(id) : nullptr;
    else if (which == 1)
        pBlock = m_pBase1;
    if (pBlock == nullptr || pBlock->m_pMesh == nullptr)
        return;
    // The visit runs in the block's local space, so the world centre is saved here and put back
    // afterwards.
    const S_VECTOR4 centre = visitor.m_vCentre;
    pBlock->ToLocal(visitor.m_vCentre, centre, 1.0f);
    pBlock->m_pMesh->VisitArea(visitor, pBlock);
    visitor.m_vCentre = centre;
}

// Reaches only the main file's mesh and does nothing before that is loaded. A new map brings a new
// mesh, so the callback has to be set again.
void CMapCollisionManager::SetGateCallback(CollisionGateCallback callback)
{
    if (m_pSet0 != nullptr && m_pBase0 != nullptr)
        m_pBase0->m_pMesh->SetGateCallback(callback);
}

void CMapCollisionManager::ResetGateCallback()
{
    if (m_pSet0 != nullptr && m_pBase0 != nullptr)
        m_pBase0->m_pMesh->ResetGateCallback();
}

void CMapCollisionManager::Clear()
{
    m_Files.Clear();
    ReleaseBlocks();
}

void CMapCollisionManager::ReleaseBlocks()
{
    // Blocks go first, then sets, then meshes, because a block points to its mesh and its removal
    // lowers that mesh's use count.
    if (!m_Sets.empty()) {
        if (m_pSet0 != nullptr && m_pBase0 != nullptr)
            m_pSet0->RemoveBlock(m_pBase0);
        if (m_pSet1 != nullptr && m_pBase1 != nullptr)
            m_pSet1->RemoveBlock(m_pBase1);
        if (m_pSet0 != nullptr) {
            for (const auto& object : m_Objects)
                m_pSet0->RemoveBlock(object.second);
        }
    }
    m_pSet0 = m_pSet1 = nullptr;
    m_pBase0 = m_pBase1 = nullptr;
    m_Objects.clear();
    for (auto& set : m_Sets)
        set.second->ClearAll();
    m_Sets.clear();
    for (auto& mesh : m_Meshes)
        mesh.second->Clear();
    m_Meshes.clear();
}

float CMapCollisionManager::GetMapBlockGroundHeight(const S_VECTOR4& point)
{
    if (m_pSet0 == nullptr)
        return 0.0f;
    S_COLLISION_HIT hit = {};
    // Mode 1 accepts kinds 0 and 1 as ground.
    hit.nMode = 1;
    hit.nFlags = kHitAllPieces;
    hit.fHeight = kCollisionNoHeight;
    m_pSet0->QueryGround(point, hit);
    return hit.fHeight > 0.0f ? hit.fHeight : 0.0f;
}
