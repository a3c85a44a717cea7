#pragma once
// Something effects and models can be placed on: a node's world matrix and its relatives.
// Cameras, model instances and effect containers implement it.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

// Slot order matters to everything that implements it: destructor, then the five operations.
class IModelAttachment {
public:
    virtual ~IModelAttachment() = default;
    // World matrix of a node.
    virtual S_MATRIX44* GetNodeMatrix(int32_t node, S_MATRIX44* out) = 0;
    // Inverse of that world matrix.
    virtual S_MATRIX44* GetNodeInverseMatrix(int32_t node, S_MATRIX44* out) = 0;
    // out = local x world matrix of the node.
    virtual S_MATRIX44* TransformByNode(int32_t node, S_MATRIX44* out, const S_MATRIX44& local) = 0;
    // Node matrix from stored node records (implementations without them give the world matrix).
    virtual S_MATRIX44* GetNodeRestMatrix(int32_t node, S_MATRIX44* out) = 0;
    // Pointer to a stored world matrix of the node, or null.
    virtual const S_MATRIX44* FindNodeMatrix(int32_t node) = 0;
};

}  // namespace qel2
