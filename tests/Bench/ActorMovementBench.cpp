// 500 characters stepping in straight steps beside the same 500 standing: the other actors'
// movement update plus the game state's world step, microseconds per frame for each side,
// printed together. The two sides alternate over five rounds and each reports its best round.
// Usage: bench_ActorMovementBench [frames]
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/MobileActor/ActorMovements.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Base/TaskMessage.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Two sets of characters are made through the global game state task and timed in turn, the
// walkers first in every round. Activate hands one set at a time to the world, then RunFrames
// drives it through the movement update and the world step, with the set-up kept outside the timed
// loop. main installs the task as the actor world before making characters and puts the previous
// world back at the end.
constexpr int kActors = 500;
constexpr float kFrame = 1.0f / 60.0f;

double NowSeconds()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// Ids that give no actor, or one outside kinds 1 to 17, are skipped, so the result can hold fewer
// than kActors; RunFrames can therefore repeat the cast on each entry.
std::vector<CActor*> MakeCharacters(uint32_t firstId)
{
    std::vector<CActor*> out;
    for (int i = 0; i < kActors; ++i) {
        CActor* actor = g_GameStateTask.FindOrCreateActor(firstId + static_cast<uint32_t>(i));
        CMobileActor* mobile = actor ? AsActorKinds1To17(actor) : nullptr;
        if (!mobile)
            continue;
        mobile->m_nFlags |= ACTOR_FLAG_LISTED;
        mobile->m_Tracker.SetLoaded();
        mobile->SetPositions({i * 3000, 0, 0}, {i * 3000, 0, 0}, 0);
        out.push_back(actor);
    }
    return out;
}

void Activate(const std::vector<CActor*>& actors)
{
    S_TASK_MESSAGE clear(kTaskNone, TASK_KIND_NONE, 0);
    g_GameStateTask.HandleMessage(clear);
    for (CActor* actor : actors)
        g_GameStateTask.AddActiveActor(actor);
}

double RunFrames(const std::vector<CActor*>& actors, int frames, bool walking)
{
    Activate(actors);
    if (walking) {
        for (CActor* actor : actors)
            AsActorKinds1To17(actor)->StartStepAhead(S_MILLI_POINT{0, 0, 1000}, 0, 0, 600);
    }
    // Read ahead of the clock so that the lookup is not timed.
    const uint32_t own = g_GameStateTask.GetOwnPlayerId();
    const double start = NowSeconds();
    for (int f = 0; f < frames; ++f) {
        UpdateActorMovements(actors, own, kFrame);
        g_GameStateTask.StepWorld(kFrame);
    }
    // Needs at least 1 frame, which main ensures; 0.03 s over 600 frames gives 50 us.
    return (NowSeconds() - start) * 1e6 / frames;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, which becomes 1 frame.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    IActorWorld* previous = SetActorWorld(&g_GameStateTask);
    const uint32_t ownId = 0x01000001u;
    g_GameStateTask.SetOwnPlayerId(ownId);
    g_GameStateTask.FindOrCreateActor(ownId);
    const std::vector<CActor*> walkers = MakeCharacters(0x01001000u);
    // The walkers' ids end at 0x010011F3 at most, so the two sets share no actor.
    const std::vector<CActor*> standers = MakeCharacters(0x01002000u);
    double bestWalk = 1e30, bestStand = 1e30;
    for (int round = 0; round < 5; ++round) {
        bestWalk = std::min(bestWalk, RunFrames(walkers, frames, true));
        bestStand = std::min(bestStand, RunFrames(standers, frames, false));
    }
    std::printf("%d characters, %d frames: walking %.1f us/frame, standing %.1f us/frame (ratio %.2f)\n",
                static_cast<int>(walkers.size()), frames, bestWalk, bestStand, bestWalk / std::max(bestStand, 1e-9));
    S_TASK_MESSAGE clear(kTaskNone, TASK_KIND_NONE, 0);
    g_GameStateTask.HandleMessage(clear);
    SetActorWorld(previous);
    return 0;
}
