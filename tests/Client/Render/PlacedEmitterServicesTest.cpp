// The per-frame update of the field's sound-and-effect points through the installed placed
// emitters: continuous sets renew a looping emitter, others play once and disable the point.
#include <gtest/gtest.h>

#include "Client/Render/PlacedEmitterServices.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Records the calls that UpdateSoundEffectPoint makes through the installed emitters, so the tests
// can judge it by those calls and by the point it leaves behind. The fixture installs the recorder
// for a test and puts the former emitters back afterwards. The table test empties the call list
// and sets the answer for each row before it updates a new point. The last test runs without the
// fixture and so meets the default emitters.
class CRecordingEmitters : public IPlacedEmitters {
public:
    bool FindEffectSetEntry(uint32_t set, uint32_t& distance, int32_t& continuous) override
    {
        // Set 1 is continuous and set 2 is not; other sets are unknown and leave both outputs
        // untouched.
        if (set != 1 && set != 2)
            return false;
        distance = 3000;
        continuous = set == 1 ? 1 : 0;
        return true;
    }
    bool PlaceObjectEmitterOnce(const S_SOUND_EFFECT_POINT& p, float time, float d2) override
    {
        calls.push_back({p.nObjectId, false, time, d2});
        return answer;
    }
    bool PlaceObjectEmitterLooping(const S_SOUND_EFFECT_POINT& p, float time, float d2) override
    {
        calls.push_back({p.nObjectId, true, time, d2});
        return answer;
    }
    struct S_CALL {
        int32_t nObject;
        bool bLooping;
        float fTime, fDistance2;
    };
    std::vector<S_CALL> calls;
    bool answer = true;
};

class PlacedEmitterServicesTest : public ::testing::Test {
protected:
    // The returned pointer must be kept, because TearDown has to reinstall it before the recorder
    // dies with the fixture.
    void SetUp() override { m_pOld = SetPlacedEmitters(&emitters); }
    void TearDown() override { SetPlacedEmitters(m_pOld); }
    CRecordingEmitters emitters;

private:
    IPlacedEmitters* m_pOld = nullptr;
};

S_SOUND_EFFECT_POINT Point(int32_t set, int32_t enabled)
{
    S_SOUND_EFFECT_POINT p;
    // The object number follows from the set, so set 2 gives 42 and a call can be matched to its
    // point.
    p.nObjectId = 40 + set;
    p.nEffectSetId = set;
    p.nEnabled = enabled;
    return p;
}

TEST_F(PlacedEmitterServicesTest, PointsPlaceLoopingOrOneShotEmittersByTheirSet)
{
    const struct {
        int32_t set, enabled;
        bool answer;
        size_t calls;
        bool looping;
        float time;
        int32_t enabledAfter;
    } cases[] = {
        {1, 1, true, 1, true, kLoopingEmitterTime, 1},
        {2, 1, true, 1, false, kOneShotEmitterTime, 0},
        {2, 1, false, 1, false, kOneShotEmitterTime, 0}, // disabled even when refused
        {1, 0, true, 0, false, 0.0f, 0},                 // a disabled point does nothing
        {9, 1, true, 0, false, 0.0f, 1},                 // an unknown set does nothing
    };
    for (const auto& c : cases) {
        emitters.calls.clear();
        emitters.answer = c.answer;
        S_SOUND_EFFECT_POINT point = Point(c.set, c.enabled);
        UpdateSoundEffectPoint(point);
        ASSERT_EQ(c.calls, emitters.calls.size()) << c.set << " " << c.enabled;
        EXPECT_EQ(c.enabledAfter, point.nEnabled) << c.set << " " << c.enabled;
        // Rows that expect no call stop here, since calls[0] would not exist.
        if (c.calls == 0)
            continue;
        EXPECT_EQ(point.nObjectId, emitters.calls[0].nObject);
        EXPECT_EQ(c.looping, emitters.calls[0].bLooping);
        EXPECT_FLOAT_EQ(c.time, emitters.calls[0].fTime);
        EXPECT_FLOAT_EQ(3000.0f * 3000.0f, emitters.calls[0].fDistance2);
    }
}

TEST(PlacedEmitterServicesDefaultTest, NothingInstalledPlacesNothing)
{
    S_SOUND_EFFECT_POINT point = Point(1, 1);
    UpdateSoundEffectPoint(point);
    EXPECT_EQ(1, point.nEnabled);
    EXPECT_TRUE(GetPlacedEmitters().PlaceAmbientEmitter(S_AMBIENT_EMITTER_PLACEMENT()));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
