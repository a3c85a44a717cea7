// Poses 200 instances of the sample character with the walk motion per frame and prints the
// microseconds per instance for sampling, and for node matrices plus world transforms; beside
// them, in the same run, the same pose records turned into world matrices with D3DX
// (D3DXMatrixAffineTransformation and D3DXMatrixMultiply).
// Usage: bench_PoseBench [instances] [frames]
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

#include <d3dx9.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seconds as a double from the performance counter. The zero point is arbitrary, so a single value
// means nothing and callers subtract two of them.
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

}  // namespace

// Setup ends before the first clock reading, so the three totals hold only per-frame work. A
// device, scene, body or walk that cannot be had ends the run with 1 and a line on stderr.
int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    testing_support::SmallDevice device(L"bench_PoseBench");
    std::string why;
    if (!device.Open(16, why)) {
        std::fprintf(stderr, "no device: %s\n", why.c_str());
        return 1;
    }
    // The scene comes from the small device's 4 MB pool.
    qel2::CScene* scene = qel2::CreateScene(device.Device(), 2u << 20, nullptr);
    if (!scene) {
        std::fprintf(stderr, "no scene\n");
        return 1;
    }
    // The position in this array is the pass index given to the scene. The loop below runs to a
    // literal 22, the number of names here, so the two must change together.
    const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                            "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                            "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
    for (int i = 0; i < 22; ++i)
        scene->SetPassName(i, passes[i]);
    qel2::CModelData* body = nullptr;
    for (const auto& f : tools::SampleModelFiles())
        if (f.first == tools::kSampleBodyModelId) {
            qel2::CByteArrayInputStream s;
            s.Open(f.second.data(), 0, uint32_t(f.second.size()));
            body = scene->LoadModelData(&s, 1);
        }
    qel2::CMotionData* walk = nullptr;
    for (const auto& m : tools::SampleMotionSources())
        if (m.first == tools::kSampleWalkMotionId) {
            // Kept in a named vector so that the bytes outlive the stream that reads them and the
            // LoadMotionData call.
            const std::vector<uint8_t> bytes = tools::WriteMotionFile(m.second);
            qel2::CByteArrayInputStream s;
            s.Open(bytes.data(), 0, uint32_t(bytes.size()));
            walk = scene->LoadMotionData(&s);
        }
    if (!body || !walk) {
        std::fprintf(stderr, "sample body or walk did not load\n");
        return 1;
    }
    std::vector<std::unique_ptr<qel2::CModelInstance>> instances;
    for (int i = 0; i < count; ++i) {
        instances.emplace_back(new qel2::CModelInstance());
        instances.back()->SetModelData(body);
    }
    const uint32_t nodes = instances[0]->GetMatrixCount();
    const qel2::S_MODEL_NODE* records = instances[0]->GetNodeRecords();
    // One matrix per node, overwritten for each instance. All instances share the same body, so
    // the node count and parent records of the first one serve for all.
    std::vector<D3DXMATRIX> d3dx(nodes);
    // Identity in the row-vector layout: the translation sits in the fourth row, which is why the
    // loops write m[3][0] for x.
    S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    double sampling = 0.0, posing = 0.0, reference = 0.0;
    float checksum = 0.0f;
    for (int f = 0; f < frames; ++f) {
        double t0 = Now();
        // Each instance runs one sixtieth of a second ahead of the one before it, so the poses
        // differ. The integer division takes off whole seconds and keeps the time below one: f + i
        // = 75 gives 1.25 - 1 = 0.25.
        for (int i = 0; i < count; ++i)
            instances[i]->SampleMotion(0, walk, float(f + i) * (1.0f / 60.0f) - float((f + i) / 60));
        double t1 = Now();
        for (int i = 0; i < count; ++i) {
            // Instance i stands at x = i, so no two world transforms are the same.
            world.m[3][0] = float(i);
            // Works on the pose that the sampling loop left in the instance, so that loop has to
            // finish first. The world transform follows because it builds on the node matrices.
            instances[i]->BuildNodeMatricesFromPose(instances[i]->GetPose());
            instances[i]->UpdateWorldTransform(world);
        }
        double t2 = Now();
        for (int i = 0; i < count; ++i) {
            const qel2::S_POSE* pose = instances[i]->GetPose();
            D3DXMATRIX root(&world.m[0][0]);
            // After the loop above, world still holds the x of the last instance, so the copy gets
            // the x of this one. _41 is the same element as m[3][0].
            root._41 = float(i);
            for (uint32_t k = 0; k < nodes; ++k) {
                const D3DXVECTOR3 s(1.0f, 1.0f, 1.0f);
                const D3DXQUATERNION q(pose[k].afRotation[0], pose[k].afRotation[1], pose[k].afRotation[2],
                                       pose[k].afRotation[3]);
                const D3DXVECTOR3 tr(pose[k].afTranslation[0], pose[k].afTranslation[1], pose[k].afTranslation[2]);
                // Scale 1 and no rotation centre leave just the rotation followed by the
                // translation, which is the node's matrix relative to its parent.
                D3DXMatrixAffineTransformation(&d3dx[k], 1.0f, nullptr, &q, &tr);
                (void)s;
                // With row vectors the local matrix goes on the left and the parent on the right.
                // The parent's entry must already be a world matrix, so this relies on parents
                // coming before their children in the records. D3DX allows the output to be one of
                // the inputs.
                D3DXMatrixMultiply(&d3dx[k], &d3dx[k], k == 0 ? &root : &d3dx[records[k].nParent]);
            }
            // Adding up a result and printing it at the end keeps the matrix work from being
            // dropped as unused.
            checksum += d3dx[nodes - 1]._42;
        }
        double t3 = Now();
        sampling += t1 - t0;
        posing += t2 - t1;
        reference += t3 - t2;
        checksum += instances[count - 1]->GetNodeMatrices()[nodes - 1].m[3][1];
    }
    // Turns total seconds into microseconds per instance and frame. With 200 instances and 300
    // frames, a total of 0.6 s comes out as 0.6 * 1e6 / 60000 = 10 us.
    const double per = 1e6 / double(count) / double(frames);
    std::printf("%d instances of %u nodes, %d frames\n", count, nodes, frames);
    std::printf("sampling:                          %8.2f us per instance\n", sampling * per);
    std::printf("node matrices + world transforms:  %8.2f us per instance\n", posing * per);
    // A ratio below 1 means the engine took less time than D3DX for the same poses.
    std::printf("same with D3DX:                    %8.2f us per instance (engine / D3DX = %.2f)\n",
                reference * per, posing / reference);
    std::printf("(checksum %g)\n", double(checksum));
    // Instances go before the motion and model they were given, those go before the scene that
    // loaded them, and the device closes last.
    instances.clear();
    walk->Release();
    body->Release();
    scene->Release();
    device.Close();
    return 0;
}
