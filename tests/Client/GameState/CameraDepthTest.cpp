// The actors' camera depths come from the current camera's view-projection: the first component
// of the normalised position through it, 0 while there is no camera.
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

// A camera whose view-projection swaps x and z, so that the depth is the normalised z.
class CSwapCamera : public IActorCamera {
public:
    CSwapCamera() { m_pPrevious = SetActorCamera(this); }
    ~CSwapCamera() override { SetActorCamera(m_pPrevious); }
    bool HasCamera() const override { return present; }
    bool GetViewProjection(S_MATRIX44& out) const override
    {
        if (!present)
            return false;
        std::memset(&out, 0, sizeof(out));
        out.m[2][0] = 1.0f;
        out.m[1][1] = 1.0f;
        out.m[0][2] = 1.0f;
        out.m[3][3] = 1.0f;
        return true;
    }
    bool present = true;

private:
    IActorCamera* m_pPrevious = nullptr;
};

TEST_F(CGameStateFixture, ActorsTakeTheirDepthFromTheCurrentCamera)
{
    CSwapCamera camera;
    struct S_CASE {
        bool present;
        S_VECTOR4 position;
        float depth;
    };
    const S_CASE cases[] = {{true, {0.0f, 0.0f, 200.0f, 1.0f}, 1.0f},
                            {true, {300.0f, 0.0f, 400.0f, 1.0f}, 0.8f},
                            {true, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f},
                            {false, {0.0f, 0.0f, 200.0f, 1.0f}, 0.0f}};
    for (const S_CASE& c : cases) {
        camera.present = c.present;
        float depth = -1.0f;
        const bool answered = task->ProjectCameraDepth(c.position, depth);
        EXPECT_EQ(c.present, answered);
        if (answered) {
            EXPECT_NEAR(c.depth, depth, 1e-5f) << c.position.x << "," << c.position.z;
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
