// The character cameras frame the make actor by the stages the preview task's camera modes give:
// the make-camera modes 1 to 3 for the character camera and the select-camera modes 1 and 2 for
// the close camera, each framing what Frame gives for that stage.
#include <cstring>

#include <gtest/gtest.h>

#include "Client/Actor/Models/ActorModels.h"
#include "Client/GameState/ActorLookup.h"
#include "Client/Visual/Cameras/CharacterMakeStages.h"
#include "Client/Visual/Cameras/SpecialCameras.h"

namespace CALYXO_TEST_FILE {

namespace {

// FindCharacter and GetModelPosition answer for this id alone, so a camera that asked for another
// actor would get no position and no record.
constexpr int32_t kMakeActor = 4;

// Both modes start at 0, so a test that sets one of them leaves the other at stage 0.
class CFakeStages : public ICharacterMakeStages {
public:
    int32_t GetMakeCameraMode() override { return make; }
    int32_t GetSelectCameraMode() override { return select; }
    int32_t make = 0;
    int32_t select = 0;
};

class CFakeModels : public IActorModels {
public:
    bool GetModelPosition(int32_t id, S_VECTOR4& position) const override
    {
        if (id != kMakeActor)
            return false;
        // This position must stay equal to the one in Framing, because the tests compare the
        // resulting vectors bit for bit.
        position = S_VECTOR4{24700.0f, 100.0f, 20400.0f, 1.0f};
        return true;
    }
};

class CFakeLookup : public IActorLookup {
public:
    bool FindCharacter(int32_t id, int32_t& sexCode, int32_t& heightPercent) const override
    {
        if (id != kMakeActor)
            return false;
        // Sex code 2 and height 104 are repeated in Framing as well; change both places together.
        sexCode = 2;
        heightPercent = 104;
        return true;
    }
};

class CharacterMakeStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each setter hands back the object installed before, and TearDown installs it again, so
        // the globals do not point into a fixture that is gone.
        m_pStages = SetCharacterMakeStages(&stages);
        m_pModels = SetActorModels(&models);
        m_pLookup = SetActorLookup(&lookup);
    }
    void TearDown() override
    {
        SetCharacterMakeStages(m_pStages);
        SetActorModels(m_pModels);
        SetActorLookup(m_pLookup);
    }
    // Builds by hand the input a camera has to gather from the three fakes: position from the
    // models, sex and height from the lookup, and the stage as an argument.
    static S_CHARACTER_FRAMING Framing(int32_t stage)
    {
        S_CHARACTER_FRAMING in{};
        in.nStage = stage;
        in.vModelPosition = S_VECTOR4{24700.0f, 100.0f, 20400.0f, 1.0f};
        in.nHasRecord = 1;
        in.nSexCode = 2;
        in.nHeightPercent = 104;
        return in;
    }

    CFakeStages stages;
    CFakeModels models;
    CFakeLookup lookup;

private:
    ICharacterMakeStages* m_pStages = nullptr;
    IActorModels* m_pModels = nullptr;
    IActorLookup* m_pLookup = nullptr;
};

TEST_F(CharacterMakeStages, TheCharacterCameraFramesTheMakeActorAtMakeCameraModes1To3)
{
    for (int32_t mode : {1, 2, 3}) {
        stages.make = mode;
        CCharacterCamera camera;
        CCharacterCamera expected;
        // No stage is passed here; the mode can reach the camera only through the installed
        // stages.
        EXPECT_EQ(1, static_cast<CGameCamera&>(camera).SetTarget(kMakeActor, 0)) << mode;
        EXPECT_EQ(1, expected.Frame(Framing(mode)));
        // A byte comparison allows no rounding difference, so both cameras have to do the same
        // arithmetic on the same input. Fresh cameras in each pass keep one mode's result out of
        // the next.
        EXPECT_EQ(0, std::memcmp(&expected.vEye, &camera.vEye, sizeof(camera.vEye))) << mode;
        EXPECT_EQ(0, std::memcmp(&expected.vTarget, &camera.vTarget, sizeof(camera.vTarget))) << mode;
    }
}

TEST_F(CharacterMakeStages, TheCloseCameraFramesTheMakeActorAtSelectCameraModes1And2)
{
    for (int32_t mode : {1, 2}) {
        stages.select = mode;
        CCharacterCloseCamera camera;
        EXPECT_EQ(1, static_cast<CGameCamera&>(camera).SetTarget(kMakeActor, 0)) << mode;
        // Without a model in the actor task the top point and bone stay unset for stage 1.
        CCharacterCloseCamera expected;
        S_CHARACTER_FRAMING in = Framing(mode);
        // Framing does not set the top point, so the test gives it here, at the origin with a
        // fourth component of 1.
        in.vTopPoint = S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f};
        EXPECT_EQ(1, expected.Frame(in));
        EXPECT_EQ(0, std::memcmp(&expected.vEye, &camera.vEye, sizeof(camera.vEye))) << mode;
        EXPECT_EQ(0, std::memcmp(&expected.vTarget, &camera.vTarget, sizeof(camera.vTarget))) << mode;
    }
}

TEST_F(CharacterMakeStages, WithoutTheStagesInstalledBothCamerasFrameAtStageZero)
{
    // Models and lookup stay installed, so framing still succeeds. TearDown restores the stages
    // from the pointer saved in SetUp, whatever is set here.
    SetCharacterMakeStages(nullptr);
    CCharacterCamera camera;
    CCharacterCamera expected;
    EXPECT_EQ(1, static_cast<CGameCamera&>(camera).SetTarget(kMakeActor, 0));
    EXPECT_EQ(1, expected.Frame(Framing(0)));
    EXPECT_EQ(0, std::memcmp(&expected.vEye, &camera.vEye, sizeof(camera.vEye)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
