#pragma once
// The actor benches' sample characters: the actor camera they are seen from, and rows of the
// sample body with the sword in its hand placed in the actor task ahead of it.
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Support/SampleCharacterLook.h"

#include <cstdio>

namespace bench_support {

// Every character counts as in view of an eye 300 units up and 400 units back.
class CBenchCamera : public IActorCamera {
public:
    bool HasCamera() const override { return true; }
    S_VECTOR4 GetEye() const override { return {0.0f, 300.0f, 400.0f, 1.0f}; }
    float GetFarDistance() const override { return 40000.0f; }
    int32_t TestSphere(float, const S_VECTOR4&) const override { return 1; }
};

// Starts the actor task under the root task with a draw cap of `count` and places rows of 20
// characters, 120 units apart, the rows 150 units apart from 200 units ahead of the camera;
// false (with a line on stderr) when the sample body does not load.
inline bool StartSampleCharacters(int count)
{
    g_RootTask.AddChild(&g_ActorTask);
    static_cast<CTaskNode&>(g_ActorTask).HandleMessage(S_TASK_MESSAGE(kTaskActors, TASK_KIND_NONE, 0));
    PostedQueueClear();
    g_ActorTask.SetDrawCap(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* model = new CActorModel(20000 + i, 6);
        model->SetLoadMode(0);
        model->SetScale(100);
        model->SetLightContext(CActorModel::kDefaultLightSet);
        model->m_vPosition = {(static_cast<float>(i % 20) - 9.5f) * 120.0f, 0.0f,
                              -200.0f - static_cast<float>(i / 20) * 150.0f, 1.0f};
        model->SetAlpha(1.0f);
        model->m_fOpacity = 1.0f;
        if (!g_ActorTask.InsertModel(model)) {
            delete model;
            continue;
        }
        model->SetLook(new testing_support::CSampleCharacterLook());
        if (!model->HasModelData()) {
            std::fprintf(stderr, "the sample body did not load\n");
            return false;
        }
    }
    return true;
}

} // namespace bench_support
