// The sounds and shots of the special object actors: which kinds shoot, sound and loop, where
// the sounds stand, and the loop sounds that stop once their actor is gone.
#include "EffectFamilyFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace effect_test;

namespace {

// The high bit is set, so the cast gives a negative number. The recorder prints the shooter as a
// signed decimal, and the expected text runs the same constant through std::to_string, so both
// sides agree.
constexpr int32_t kTower = static_cast<int32_t>(0xA2000007u);  // kind 13
constexpr int32_t kBell = static_cast<int32_t>(0xA2000008u);   // kind 14
constexpr int32_t kStone = static_cast<int32_t>(0xA2000009u);  // kind 15
constexpr int32_t kTalker = 0x01000011;                        // a character

// One object takes both interfaces, so shots and sounds land in a single log and a test can check
// their order relative to each other.
class CRecordingObjectSounds : public IObjectSounds, public IObjectShotLauncher {
public:
    Voice PlaySoundAt(uint32_t soundId, const S_VECTOR4& p, int32_t timed, float life) override
    {
        log.push_back("play " + std::to_string(soundId) + " at " + Where(p) + " timed " + std::to_string(timed) +
                      " life " + std::to_string(static_cast<int>(life)));
        // Voices are numbered from 1, so the first handle is not null and "stop 1" names the first
        // voice started in the test.
        return reinterpret_cast<Voice>(++nVoices);
    }
    void SetVoicePosition(Voice voice, const S_VECTOR4& p) override
    {
        log.push_back("move " + std::to_string(reinterpret_cast<uintptr_t>(voice)) + " to " + Where(p));
    }
    void StopVoice(Voice voice) override { log.push_back("stop " + std::to_string(reinterpret_cast<uintptr_t>(voice))); }
    void LaunchProjectileAtPoint(int32_t shooter, const S_VECTOR4& p, uint32_t head, int32_t body, int32_t pointSet,
                                 float seconds, float arc) override
    {
        // Seconds are rounded to whole milliseconds and the arc is cut to tenths, which keeps
        // float noise out of the text: 1.5 s becomes 1500 and an arc of 0.5 becomes 5.
        log.push_back("shot " + std::to_string(shooter) + " to " + Where(p) + " head " + std::to_string(head) +
                      " body " + std::to_string(body) + " set " + std::to_string(pointSet) + " ms " +
                      std::to_string(static_cast<int>(seconds * 1000.0f + 0.5f)) + " arc " +
                      std::to_string(static_cast<int>(arc * 10.0f)));
    }
    static std::string Where(const S_VECTOR4& p)
    {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
               std::to_string(static_cast<int>(p.z));
    }
    std::vector<std::string> log;
    uintptr_t nVoices = 0;
};

class ObjectSounds : public ActorFamilyTest {
protected:
    void SetUp() override
    {
        m_Families.GetObjectSounds().SetSounds(&m_Out);
        m_Families.GetObjectSounds().SetLauncher(&m_Out);
        StartTask({CObjectSoundFamily::kHitDefinition});
        // Each actor stands at a different place, so the position in a log line tells whose place
        // the family used.
        m_Actors.AddActor(kTower, 13).vPosition = {10.0f, 0.0f, 20.0f, 1.0f};
        m_Actors.AddActor(kBell, 14).vPosition = {30.0f, 0.0f, 40.0f, 1.0f};
        m_Actors.AddActor(kStone, 15).vPosition = {50.0f, 0.0f, 60.0f, 1.0f};
        m_Actors.AddActor(kTalker, 1).vPosition = {70.0f, 0.0f, 80.0f, 1.0f};
    }
    // The log is emptied first and returned as a copy, so a result holds just the lines of this
    // one command. The voice counter is not reset and runs on through the test.
    std::vector<std::string> Run(int32_t command, TaskPayloadWord p0, TaskPayloadWord p1 = 0, TaskPayloadWord p2 = 0,
                                 TaskPayloadWord p3 = 0, TaskPayloadWord p4 = 0)
    {
        m_Out.log.clear();
        m_Task.HandleMessage(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, command, p0, p1, p2, p3, p4));
        return m_Out.log;
    }
    using Log = std::vector<std::string>;

    CRecordingObjectSounds m_Out;
};

TEST_F(ObjectSounds, ShotsAndSoundsFollowTheObjectsKind)
{
    const struct {
        const char* pWhat;
        int32_t nCommand;
        int32_t nActor;
        Log expected;
    } kCases[] = {
        {"53 on kind 13 shoots, then sounds", 53, kTower,
         {"shot " + std::to_string(kTower) + " to 100,5,-300 head 4004 body 2 set 3 ms 1500 arc 5",
          "play 1019 at 10,0,20 timed 1 life 30"}},
        {"53 on kind 14 only sounds", 53, kBell, {"play 1023 at 30,0,40 timed 1 life 30"}},
        {"53 on kind 15 does nothing", 53, kStone, {}},
        {"53 on a character does nothing", 53, kTalker, {}},
        {"53 on nobody does nothing", 53, 0x01000099, {}},
        {"56 on kind 13", 56, kTower, {"play 1024 at 10,0,20 timed 1 life 30"}},
        {"56 on kind 14", 56, kBell, {"play 1022 at 30,0,40 timed 1 life 30"}},
        {"56 on kind 15", 56, kStone, {}},
    };
    // The words after the actor are the target point 100,5,-300 and a time of 1500 ms, which the
    // launcher receives as 1.5 seconds. Comparing whole logs also fixes the order: the shot comes
    // before its sound.
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, Run(c.nCommand, c.nActor, 100, 5, -300, 1500)) << c.pWhat;
}

TEST_F(ObjectSounds, AHitSoundsOnlyForItsClassOnAnObjectAndAlwaysPlaysTheHitEffect)
{
    // The class is the id shifted right by 23 once bit 0x40000000 is cleared: 0xA2000001 gives
    // 324, 0xE2000001 gives 324 after clearing, and 0xA3000001 gives 326.
    const struct {
        const char* pWhat;
        uint32_t nId;
        int32_t nActor;
        bool bSound;
    } kCases[] = {
        {"class 324 on an object", 0xA2000001u, kBell, true},
        {"class 324 with bit 0x40000000 set", 0xE2000001u, kBell, true},
        {"another class", 0xA3000001u, kBell, false},
        {"class 324 on a character", 0xA2000001u, kTalker, false},
    };
    for (const auto& c : kCases) {
        const size_t live = m_Task.GetLiveCount();
        // Command 54 carries the id first and the actor second, unlike 53, 56 and 57, where the
        // actor comes first.
        const Log log = Run(54, static_cast<TaskPayloadWord>(c.nId), c.nActor);
        EXPECT_EQ(c.bSound ? 1u : 0u, log.size()) << c.pWhat;
        if (c.bSound && !log.empty()) {
            EXPECT_EQ(0u, log[0].find("play 1021 ")) << c.pWhat;
        }
        // The effect is counted in the silent cases too, because only the sound depends on the
        // class and the actor.
        EXPECT_EQ(live + 1, m_Task.GetLiveCount()) << c.pWhat;
        const CEffectInstance* hit = m_Task.FindEffect(m_Task.GetLastHandle());
        ASSERT_NE(nullptr, hit) << c.pWhat;
        EXPECT_EQ(3, hit->m_nCategory) << c.pWhat; // category 5
    }
    const size_t live = m_Task.GetLiveCount();
    // An actor that does not exist gets neither sound nor effect, whereas a character still gets
    // the effect.
    EXPECT_TRUE(Run(54, 0xA2000001u, 0x01000099).empty());
    EXPECT_EQ(live, m_Task.GetLiveCount());
}

TEST_F(ObjectSounds, ALoopSoundStartsOnceMovesOnTheNextOnAndStopsWithItsActor)
{
    EXPECT_EQ(Log{"play 1016 at 30,0,40 timed 0 life 30"}, Run(57, kBell, 1));
    m_Actors.actors[kBell].vPosition = {35.0f, 0.0f, 45.0f, 1.0f};
    // A second "on" for a running loop must reuse voice 1 and carry it to the actor's new place; a
    // "play" line here would mean two overlapping loops.
    EXPECT_EQ(Log{"move 1 to 35,0,45"}, Run(57, kBell, 1));
    EXPECT_EQ(Log{"stop 1"}, Run(57, kBell, 0));
    // Switching off a loop that is not running is harmless and sends no second stop.
    EXPECT_TRUE(Run(57, kBell, 0).empty());
    EXPECT_TRUE(Run(57, kTalker, 1).empty());

    // The counter stands at 1 from the bell's loop, so the tower gets voice 2 and the stone voice
    // 3. Kind 15 does loop, although commands 53 and 56 do nothing for it.
    Run(57, kTower, 1);
    Run(57, kStone, 1);
    ASSERT_EQ(2u, m_Families.GetObjectSounds().GetLoopSounds().size());
    m_Actors.actors.erase(kTower);
    m_Out.log.clear();
    // No command announces the loss of the actor; the update has to find it missing, stop voice 2
    // and leave the stone's loop running.
    m_Families.UpdateAll(0.016f);
    EXPECT_EQ(Log{"stop 2"}, m_Out.log);
    EXPECT_EQ(1u, m_Families.GetObjectSounds().GetLoopSounds().count(kStone));
    // Command 25 leaves loop sounds alone.
    Run(25, 0);
    EXPECT_EQ(1u, m_Families.GetObjectSounds().GetLoopSounds().size());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
