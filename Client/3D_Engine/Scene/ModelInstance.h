#pragma once
// One drawable part of a loaded model: a list-0 mesh group of a CModelData with its skeleton, the
// node matrices of that skeleton, the motions that drive it and, for hair or equipment, a parent
// instance whose nodes its chains hang from. Effects, cameras and cloth attach to its nodes
// through the five attachment slots. Split by aspect: ModelInstance.cpp (binding, node matrices,
// slots), ModelInstance_World.cpp (world transforms), ModelInstance_Motion.cpp (sampling).
//
// The skeleton is checked when the model data, group or parent is bound: non-negative parent
// words must name an earlier node, and an attached part's chains must fit its matrix count (w5);
// a part that fails keeps its matrices as they are when asked for world transforms. Slot indices
// outside the node index table leave the output unwritten and answer null.
#include <cstdint>
#include <vector>

#include "Client/3D_Engine/Scene/ModelAttachment.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelDrawInputs.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

class CShader;

class CModelInstance : public IModelAttachment {
public:
    CModelInstance() = default;
    CModelInstance(const CModelInstance&) = delete;
    CModelInstance& operator=(const CModelInstance&) = delete;
    ~CModelInstance() override;

    // Release the held reference, store the new one and take a reference (null allowed).
    void SetModelData(CModelData* model);
    void SetMotion(CMotionData* motion);
    void SetSecondMotion(CMotionData* motion);
    void SetThirdSlot(CResource* resource);
    // Drops every reference and clears the placement matrix and the parent instance.
    void ReleaseAll();

    // Which group of list 0 this instance draws (its skeleton drives the matrices).
    void SetGroupIndex(uint32_t index);
    // A parent that would make a loop is not set (the part becomes free).
    void SetParent(CModelInstance* parent);
    // Node of the parent the part hangs from; negative = node record 0's parent word.
    void SetParentNode(int32_t node) { m_nParentNode = node; }
    // A matrix that places the root instead of the world matrix argument (null = the argument).
    void SetPlacementMatrix(const S_MATRIX44* placement) { m_pPlacement = placement; }

    CModelData* GetModelData() const { return m_pModelData; }
    CMotionData* GetMotion() const { return m_pMotion; }
    CMotionData* GetSecondMotion() const { return m_pSecondMotion; }
    CModelInstance* GetParent() const { return m_pParent; }
    uint32_t GetGroupIndex() const { return m_nGroup; }
    const S_MODEL_GROUP* GetGroup() const;
    const S_MODEL_SKELETON* GetSkeleton() const { return m_pSkeleton; }
    const S_MODEL_NODE* GetNodeRecords() const { return m_pNodes; }
    // Nodes with records (w2) and nodes with matrices (w5).
    uint32_t GetNodeCount() const { return m_nNodes; }
    uint32_t GetMatrixCount() const { return m_nMatrixNodes; }
    // Entries of the node index table's first part (w3), which maps ids to nodes.
    uint32_t GetTableLength() const { return m_nTable; }
    // Node of a table entry, or -1 outside the table.
    int32_t MapIndex(uint32_t index) const;
    S_MATRIX44* GetNodeMatrices() { return m_Matrices.data(); }
    const S_MATRIX44* GetNodeMatrices() const { return m_Matrices.data(); }
    S_POSE* GetPose() { return m_Pose.data(); }
    // True when the skeleton passed the binding checks.
    bool IsSkeletonValid() const { return m_bValid; }

    // Node matrix k from the rest records (k < w5), with the records' scale only when w0 bit 0
    // is set.
    void BuildNodeMatrices();
    // The same from 48-byte pose records, one per node.
    void BuildNodeMatricesFromPose(const S_POSE* pose);
    // Local node matrices to world matrices: free parts from the root, attached parts chain by
    // chain from the parent's nodes.
    void UpdateWorldTransform(const S_MATRIX44& world);
    void UpdateWorldTransformPlaced();
    // The same with one scale vector per node: a node's scale sizes its own axes and its
    // children's offsets, never its children's axes.
    void UpdateWorldTransformScaled(const S_MATRIX44& world, const S_VECTOR4* scales);
    void UpdateWorldTransformScaledPlaced(const S_VECTOR4* scales);

    // Writes the sampled pose of every node the motion animates into the pose records; table
    // index 0 is the only channel table.
    void SampleMotion(uint32_t tableIndex, const CMotionData* motion, float time);
    // Blends the sampled pose into the pose records with weight in [0, 1].
    void BlendMotion(uint32_t tableIndex, const CMotionData* motion, float time, float weight);

    // Attachment slots: n indexes the first part of the node index table; bit 31 set = the
    // parent's table.
    S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) override;
    S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) override;
    S_MATRIX44* TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local) override;
    S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) override;
    const S_MATRIX44* FindNodeMatrix(int32_t node) override;

    // Draw-side state (texture set, light context, palettes, instance data, batch group).
    S_MODEL_DRAW_INPUTS& GetDrawInputs() { return m_Draw; }
    const S_MODEL_DRAW_INPUTS& GetDrawInputs() const { return m_Draw; }
    // The model data of the linked (parent) instance, or null.
    CModelData* GetLinkedModelData() const { return m_pParent ? m_pParent->m_pModelData : nullptr; }
    // Called by the queue drawing before a mesh-group item of this part is drawn with a shader:
    // the opaque form, then the alpha form. The base leaves the shader as it is.
    virtual void PrepareGroup(CShader* shader, const S_MODEL_ITEM* item) { (void)shader, (void)item; }
    virtual void PrepareGroupAlpha(CShader* shader, const S_MODEL_ITEM* item) { (void)shader, (void)item; }

private:
    void Bind(bool rebuild);
    bool CheckAttached() const;
    S_MATRIX44* RecordMatrix(uint32_t node, S_MATRIX44* out) const;
    // Parent-instance node of a chain's parent word (bit 31 = through its table), or -1.
    int32_t ParentNodeOfWord(int32_t word) const;
    void UpdateWorld(const S_MATRIX44* root, const S_VECTOR4* scales);
    void UpdateAttached(const S_VECTOR4* scales);
    template <class F> void ForEachSample(uint32_t tableIndex, const CMotionData* motion, float time, F&& f);

    uint32_t m_nGroup = 0;
    uint32_t m_nUnused = 0;
    CModelData* m_pModelData = nullptr;
    std::vector<S_MATRIX44> m_Matrices;
    CModelInstance* m_pParent = nullptr;
    CMotionData* m_pMotion = nullptr;
    CMotionData* m_pSecondMotion = nullptr;
    CResource* m_pThird = nullptr;
    int32_t m_nParentNode = -1;
    const S_MATRIX44* m_pPlacement = nullptr;

    const S_MODEL_SKELETON* m_pSkeleton = nullptr;
    const S_MODEL_NODE* m_pNodes = nullptr;
    uint32_t m_nNodes = 0;
    uint32_t m_nMatrixNodes = 0;
    uint32_t m_nTable = 0;
    bool m_bScaled = false;
    bool m_bValid = false;
    std::vector<S_POSE> m_Pose;
    S_MODEL_DRAW_INPUTS m_Draw;
};

}  // namespace qel2
