// The runs' cameras against what stands on field 1: each scene script is played through the
// client's scene-script runner, a tenth of a second at a time, with a host whose follow camera
// orbits the own player as the program's does; the eye must stay clear of every house and stall
// and of every tree's crown, and above the ground.
#include "Client/Replay/SceneScript.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"
#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// How far the eye keeps from a box: the near clip and a little room, so that no face of the
// object cuts the picture.
constexpr float kClearance = 60.0f;
// The follow camera looks at this point above the followed model's feet.
constexpr float kReferenceHeight = 150.0f;

struct S_BOX {
    std::array<float, 3> lo, hi;
};

// Records the pose the runner sets and gives it back; while attached, the follow camera's own
// eye is its orbit around the own player.
class CCameraHost : public ISceneScriptHost {
public:
    std::string text;
    std::array<float, 3> player{};
    bool attached = false;
    float yaw = 0.0f, pitch = 0.0f, distance = 0.0f;
    S_VECTOR4 eye = {0, 0, 0, 1}, target = {0, 0, 0, 1};

    bool ReadDataFile(uint32_t, std::vector<uint8_t>& bytes) override
    {
        bytes.assign(text.begin(), text.end());
        return true;
    }
    bool HasSceneCamera() override { return true; }
    void GetCameraPose(S_VECTOR4& e, S_VECTOR4& t) override
    {
        e = eye;
        t = target;
    }
    void SetCameraPose(const S_VECTOR4& e, const S_VECTOR4& t) override
    {
        eye = e;
        target = t;
    }
    void FollowActor(int32_t, float heading, float p, float d) override
    {
        attached = true;
        yaw = heading;
        pitch = p;
        distance = d;
    }
    bool IsBenchmarkFinished() override { return false; }
    void NextReplayStream() override {}
    void FreezePacketStream() override {}
    void ActorMotion(int32_t, int32_t) override {}
    void SetSceneTime(int32_t, int32_t, int32_t) override {}
    void ShowChat(int32_t, const wchar_t*) override {}
    void RemoveActor(int32_t) override {}
    void PlayActorSound(int32_t, int32_t) override {}

    // The follow camera's orbit: behind the model by the yaw, raised by the pitch.
    void Orbit(S_VECTOR4& e, S_VECTOR4& t) const
    {
        t = {player[0], player[1] + kReferenceHeight, player[2], 1.0f};
        const float h = std::cos(pitch) * distance;
        e = {t.x + h * std::sin(yaw), t.y + distance * std::sin(pitch), t.z - h * std::cos(yaw), 1.0f};
    }
};

// The camera of one frame: its eye and the point it looks at.
struct S_POSE {
    S_VECTOR4 eye, target;
};

// The camera of run `run` every tenth of a second from the script's start to its end.
std::vector<S_POSE> Poses(int run)
{
    CCameraHost host;
    host.text = tools::SampleReplayScript(run);
    const tools::SampleRunPlace place = tools::SampleRunPlaceOf(run);
    host.player = {place.x / 1000.0f, place.y / 1000.0f, place.z / 1000.0f};
    CSceneScript script;
    script.SetHost(&host);
    script.Start(1);
    std::vector<S_POSE> poses;
    for (int tenth = 0; tenth < 600 && script.IsRunning(); ++tenth) {
        script.Run(1);
        S_VECTOR4 e = host.eye, t = host.target;
        if (host.attached)
            host.Orbit(e, t);
        script.ApplyCamera(e, t, 0.1f);
        host.eye = e;
        host.target = t;
        poses.push_back({e, t});
    }
    return poses;
}

// The eye of run `run` (x, y, z and the time in tenths) every twentieth of a second from the
// script's start to its end.
std::vector<std::array<float, 4>> EyePath(int run)
{
    std::vector<std::array<float, 4>> path;
    const std::vector<S_POSE> poses = Poses(run);
    for (size_t tenth = 0; tenth < poses.size(); ++tenth) {
        const S_VECTOR4& e = poses[tenth].eye;
        // Between two frames the eye moves on a short straight piece: halfway is looked at too.
        if (tenth > 0) {
            const S_VECTOR4& last = poses[tenth - 1].eye;
            path.push_back({(last.x + e.x) * 0.5f, (last.y + e.y) * 0.5f, (last.z + e.z) * 0.5f, tenth - 0.5f});
        }
        path.push_back({e.x, e.y, e.z, static_cast<float>(tenth)});
    }
    return path;
}

// The box of the named village models together.
S_BOX ModelsBox(const std::map<uint32_t, S_BOX>& boxes, const std::vector<uint32_t>& models)
{
    S_BOX b = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (uint32_t id : models) {
        const S_BOX& m = boxes.at(id);
        for (int i = 0; i < 3; ++i) {
            b.lo[i] = std::min(b.lo[i], m.lo[i]);
            b.hi[i] = std::max(b.hi[i], m.hi[i]);
        }
    }
    return b;
}

struct S_OBSTACLE {
    tools::S_SAMPLE_FIELD_OBJECT object;
    S_BOX box;   // the model's own space
};

// The houses and stalls whole, and the trees' crowns: what a camera must not fly into.
std::vector<S_OBSTACLE> Obstacles()
{
    std::map<uint32_t, S_BOX> boxes;
    for (const auto& m : tools::SampleVillageModelSources())
        boxes[m.first] = {m.second.boundsMin, m.second.boundsMax};
    std::map<uint32_t, S_BOX> kinds;
    for (const tools::S_SAMPLE_FIELD_KIND& k : tools::SampleFieldKinds()) {
        switch (k.nKey) {
        case tools::kFieldKeyCottage:
        case tools::kFieldKeyLongHouse:
        case tools::kFieldKeyTallHouse:
        case tools::kFieldKeyStall:
            kinds[k.nKey] = ModelsBox(boxes, k.models);
            break;
        case tools::kFieldKeyBroadleaf:
            kinds[k.nKey] = ModelsBox(boxes, {tools::kVillageBroadleafCrown});
            break;
        case tools::kFieldKeyPine:
            kinds[k.nKey] = ModelsBox(boxes, {tools::kVillagePineCrown});
            break;
        default:
            break;
        }
    }
    std::vector<S_OBSTACLE> obstacles;
    for (const tools::S_SAMPLE_FIELD_OBJECT& o : tools::SampleFieldObjects()) {
        const auto kind = kinds.find(o.nKey);
        if (kind != kinds.end())
            obstacles.push_back({o, kind->second});
    }
    return obstacles;
}

// True when the point lies within kClearance of the obstacle's box, placed, turned and scaled.
bool Inside(const S_OBSTACLE& o, const std::array<float, 4>& p)
{
    const float dx = p[0] - o.object.fX, dy = p[1] - o.object.fY, dz = p[2] - o.object.fZ;
    // The model's +x is its front turned a quarter to the right, its +z the front.
    const float local[3] = {(dx * o.object.fFrontZ - dz * o.object.fFrontX) / o.object.fScale, dy / o.object.fScale,
                            (dx * o.object.fFrontX + dz * o.object.fFrontZ) / o.object.fScale};
    const float margin = kClearance / o.object.fScale;
    for (int i = 0; i < 3; ++i)
        if (local[i] < o.box.lo[i] - margin || local[i] > o.box.hi[i] + margin)
            return false;
    return true;
}

} // namespace

// Every run's eye, from the first key through the spline around the player, the low shot and the
// follow camera at the end, keeps clear of the roofs, walls and stalls and of the tree crowns,
// and stays above the ground.
TEST(SampleReplayCameras, EveryRunsEyeStaysClearOfHousesStallsAndTreeCrowns)
{
    const std::vector<S_OBSTACLE> obstacles = Obstacles();
    ASSERT_GT(obstacles.size(), 100u);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const std::vector<std::array<float, 4>> path = EyePath(run);
        ASSERT_GT(path.size(), 200u) << "the script ends the run";
        // Each object the eye enters is told once, with the time span it spends inside.
        std::map<size_t, std::array<float, 2>> entered;
        for (const std::array<float, 4>& p : path) {
            const float ground =
                tools::SampleFieldGroundAt(static_cast<int32_t>(p[0] * 1000), static_cast<int32_t>(p[2] * 1000)) / 1000.0f;
            EXPECT_GT(p[1], ground + kClearance) << "at " << p[3] / 10 << " s the eye (" << p[0] << ", " << p[1] << ", "
                                                 << p[2] << ") is in the ground";
            for (size_t i = 0; i < obstacles.size(); ++i)
                if (Inside(obstacles[i], p)) {
                    auto span = entered.emplace(i, std::array<float, 2>{p[3], p[3]}).first;
                    span->second[1] = p[3];
                }
        }
        for (const auto& e : entered) {
            const tools::S_SAMPLE_FIELD_OBJECT& o = obstacles[e.first].object;
            ADD_FAILURE() << "from " << e.second[0] / 10 << " s to " << e.second[1] / 10
                          << " s the eye is inside object kind " << o.nKey << " at (" << o.fX << ", " << o.fY << ", "
                          << o.fZ << ")";
        }
    }
}

// No frame of any run looks up so steeply that the horizon leaves the picture: the cameras' field
// of view is 35 degrees high, so a view raised by more than half of it shows only sky. The views
// keep a few degrees below that, so the ground and the people show under the horizon.
TEST(SampleReplayCameras, NoRunLooksUpPastItsHorizon)
{
    constexpr float kHalfFieldOfView = 17.5f;
    constexpr float kSteepestRise = kHalfFieldOfView - 5.0f;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const std::vector<S_POSE> poses = Poses(run);
        ASSERT_GT(poses.size(), 100u) << "the script ends the run";
        float steepest = -90.0f;
        float at = 0.0f;
        for (size_t tenth = 0; tenth < poses.size(); ++tenth) {
            const S_VECTOR4& e = poses[tenth].eye;
            const S_VECTOR4& t = poses[tenth].target;
            const float across = std::hypot(t.x - e.x, t.z - e.z);
            const float rise = std::atan2(t.y - e.y, across) * 180.0f / 3.14159265f;
            if (rise > steepest) {
                steepest = rise;
                at = tenth / 10.0f;
            }
        }
        EXPECT_LT(steepest, kSteepestRise) << "at " << at << " s the view rises " << steepest << " degrees";
    }
}

}  // namespace CALYXO_TEST_FILE
