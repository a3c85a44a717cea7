#pragma once
// The sample's animals, drawn as single-skin characters (model type 3): a wolf and a deer on one
// four-legged skeleton of 23 nodes (root, pelvis, spine, chest, neck, head, two ears, three nodes
// down each leg and three down the tail) whose motions (SampleMotions.h) both share. Each model
// has a near level (body and head on two palettes) and a far level with fewer vertices round
// each piece, on a second copy of the skeleton.
#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

struct S_M1G_MODEL;

// Nodes of the four-legged skeleton (the node index table names each by its number). The model
// faces +z; "left" is +x.
enum ECreatureNode : std::uint32_t {
    CREATURE_ROOT = 0,
    CREATURE_PELVIS = 1,
    CREATURE_SPINE = 2,
    CREATURE_CHEST = 3,
    CREATURE_NECK = 4,
    CREATURE_HEAD = 5,
    CREATURE_LEFT_EAR = 6,
    CREATURE_RIGHT_EAR = 7,
    CREATURE_FRONT_LEFT = 8,    // shoulder, elbow, paw: 8, 9, 10
    CREATURE_FRONT_RIGHT = 11,  // 11, 12, 13
    CREATURE_BACK_LEFT = 14,    // hip, hock, paw: 14, 15, 16
    CREATURE_BACK_RIGHT = 17,   // 17, 18, 19
    CREATURE_TAIL = 20,         // 20, 21, 22
    CREATURE_NODE_COUNT = 23,
};

constexpr std::uint32_t kSampleWolfModelId = 0x01010120;
constexpr std::uint32_t kSampleDeerModelId = 0x01010121;
// Coats by the look's variant (MST10001 key 4): a grey and a brown wolf; a red-brown and a
// darker deer.
constexpr std::uint32_t kSampleWolfTextureIds[2] = {0x01020140, 0x01020141};
constexpr std::uint32_t kSampleDeerTextureIds[2] = {0x01020142, 0x01020143};

// The pelvis height of each animal above its feet in the bind pose (the motions that lift or
// lower the body keep it).
constexpr float kSampleWolfPelvisHeight = 54.0f;
constexpr float kSampleDeerPelvisHeight = 81.0f;

// Both animal models, by file id.
std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleCreatureModels();

}  // namespace tools
