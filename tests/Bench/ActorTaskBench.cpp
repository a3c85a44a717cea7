// The actor task's per-frame pass over 1,000 models with a fixed camera, printed beside a plain
// stable sort of the same 1,000 model pointers by camera distance; the two sides alternate over
// five rounds of the given frames and each reports its best round in microseconds per frame.
// The models move a little every frame so that the order changes.
// Usage: bench_ActorTaskBench [frames]
#include "Client/Actor/ActorCamera.h"
#include "Client/Actor/ActorTask.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kModels = 1000;

double NowSeconds()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

class CBenchCamera : public IActorCamera {
public:
    bool HasCamera() const override { return true; }
    S_VECTOR4 GetEye() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    float GetFarDistance() const override { return 40000.0f; }
    int32_t TestSphere(float, const S_VECTOR4&) const override { return 1; }
};

void Shuffle(std::vector<CActorModel*>& models, int frame)
{
    for (int i = 0; i < kModels; ++i) {
        CActorModel& m = *models[i];
        m.m_vPosition.x = static_cast<float>((i * 7919 + frame * 31) % 6000);
        m.m_vPosition.z = static_cast<float>((i * 104729 + frame * 17) % 6000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    CBenchCamera camera;
    SetActorCamera(&camera);
    CActorTask task;
    std::vector<CActorModel*> models;
    for (int i = 0; i < kModels; ++i) {
        auto* model = new CActorModel(20000 + i, 6);
        model->m_fOpacity = 1.0f;
        task.InsertModel(model);
        models.push_back(model);
    }
    std::vector<CActorModel*> plain(models);
    double bestPass = 1e30;
    double bestSort = 1e30;
    for (int round = 0; round < 5; ++round) {
        double t0 = NowSeconds();
        for (int f = 0; f < frames; ++f) {
            Shuffle(models, f);
            task.RunFrame(1.0f / 60.0f);
        }
        bestPass = std::min(bestPass, NowSeconds() - t0);
        t0 = NowSeconds();
        for (int f = 0; f < frames; ++f) {
            Shuffle(models, f);
            for (CActorModel* m : plain)
                m->UpdateCameraDistance(&camera);
            std::stable_sort(plain.begin(), plain.end(), [](const CActorModel* a, const CActorModel* b) {
                return a->m_fCameraDistance < b->m_fCameraDistance;
            });
        }
        bestSort = std::min(bestSort, NowSeconds() - t0);
    }
    const double passUs = bestPass / frames * 1e6;
    const double sortUs = bestSort / frames * 1e6;
    std::printf("actor task pass, %d models: %.1f us/frame | plain stable sort: %.1f us/frame | ratio %.2f\n",
                kModels, passUs, sortUs, sortUs > 0.0 ? passUs / sortUs : 0.0);
    SetActorCamera(nullptr);
    return 0;
}
