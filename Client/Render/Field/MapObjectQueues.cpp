#include "Client/Render/Field/MapObjectQueues.h"

namespace {

constexpr S_MAP_SUBMIT_ENTRY Q(int queue, int kind)
{
    return {static_cast<int8_t>(queue), static_cast<int8_t>(kind)};
}

// Base geometry (two-sided and single-sided), shaded with the second shader, decals.
// The opaque ranges turn depth writes on themselves: the world pass draws the objects straight
// after the terrain, whose blend layers leave depth writes off, and opaque objects drawn without
// them hide nothing drawn after them (the people behind a house stood in front of its roof).
void DrawBaseQueue(IMapQueue& queue, IMapStateSink& s, uint8_t skip)
{
    if (!(skip & kMapSkipOpaque)) {
        s.SetAlphaTest(false);
        s.SetBlending(false);
        s.SetDepthWrite(true);
        s.SetDepthFunc(kCmpLessEqual);
        queue.DrawRange(false);
    }
    if (!(skip & kMapSkipAlpha)) {
        // The solid texels first with depth writes, then the soft edges over them without.
        s.SetAlphaTest(true);
        s.SetBlending(true);
        s.SetDepthWrite(true);
        s.SetAlphaFunc(kCmpGreaterEqual, 180);
        queue.DrawRange(true);
        s.SetDepthWrite(false);
        s.SetAlphaFunc(kCmpLess, 180);
        queue.DrawRange(true);
    }
}

void DrawSecondShaderQueue(IMapQueue& queue, IMapStateSink& s, uint8_t skip)
{
    if (!(skip & kMapSkipOpaque)) {
        s.SetAlphaTest(false);
        s.SetBlending(false);
        s.SetDepthWrite(true);
        queue.DrawRange(false);
    }
    if (!(skip & kMapSkipAlpha)) {
        s.SetAlphaTest(true);
        s.SetBlending(true);
        s.SetAlphaFunc(kCmpGreater, 30);
        queue.DrawRange(true);
    }
}

void DrawDecalQueue(IMapQueue& queue, IMapStateSink& s)
{
    s.SetDepthWrite(true);
    s.SetDepthFunc(kCmpLessEqual);
    s.SetAlphaTest(false);
    s.SetBlending(false);
    queue.DrawRange(false);
    s.SetAlphaTest(true);
    s.SetBlending(true);
    s.SetAlphaFunc(kCmpGreaterEqual, 0);
    queue.DrawRange(true);
}

// Translucent objects: depth first so that only their front surfaces blend. Both colour passes
// draw without the alpha test, so that every texel of a fading object is blended, soft edges
// included: its alpha carries the fade, and a test against the depth pass's 180 would drop the
// whole object once it has faded below that (the alpha function is set with the test off, so
// it decides nothing).
void DrawFadedQueue(IMapQueue& queue, IMapStateSink& s)
{
    s.SetColourWrite(false, false);
    s.SetAlphaTest(false);
    s.SetBlending(false);
    queue.DrawRange(false);
    s.SetAlphaTest(true);
    s.SetBlending(true);
    s.SetAlphaFunc(kCmpGreaterEqual, 180);
    queue.DrawRange(true);
    s.SetColourWrite(true, true);
    s.SetDepthWrite(false);
    s.SetBlending(true);
    s.SetAlphaTest(false);
    queue.DrawRange(false);
    s.SetAlphaFunc(kCmpGreater, 180);
    queue.DrawRange(true);
}

void DrawExtraQueue(IMapQueue& queue, IMapStateSink& s)
{
    s.SetBlending(true);
    s.SetAlphaTest(true);
    s.SetAlphaFunc(kCmpGreater, 0);
    queue.DrawRange(true);
}

} // namespace

// Kinds 18-35 are the single-sided twins of 0-17; 36-38 the translucent queues; 39-44 the
// second-shader and decal entries of the per-part submission.
const S_MAP_SUBMIT_ENTRY kMapSubmitTable[kFieldMaterialKinds] = {
    Q(0, 2), Q(0, 2), Q(0, 2), Q(0, 2), Q(0, 0), Q(0, 0),                    // 0-5
    Q(4, 0), Q(4, 2), Q(4, 0), Q(4, 2), Q(4, 2), Q(4, 2),                    // 6-11
    Q(6, 0), Q(6, 2), Q(6, 0), Q(6, 2), Q(6, 2), Q(6, 2),                    // 12-17
    Q(1, 2), Q(1, 2), Q(1, 2), Q(1, 2), Q(1, 0), Q(1, 0),                    // 18-23
    Q(5, 0), Q(5, 2), Q(5, 0), Q(5, 2), Q(5, 2), Q(5, 2),                    // 24-29
    Q(7, 0), Q(7, 2), Q(7, 0), Q(7, 2), Q(7, 2), Q(7, 2),                    // 30-35
    Q(8, 0), Q(9, 0), Q(10, 0),                                              // 36-38
    Q(2, 0), Q(4, 0), Q(6, 0), Q(3, 0), Q(5, 0), Q(7, 0),                    // 39-44
};

void DrawMapQueueStates(int index, IMapQueue& queue, IMapStateSink& states, uint8_t skip)
{
    switch (index) {
    case 1: case 3: case 5: case 7:
        states.SetClockwiseCulling();
        break;
    default:
        break;
    }
    switch (index) {
    case 0: case 1: DrawBaseQueue(queue, states, skip); break;
    case 2: case 3: DrawSecondShaderQueue(queue, states, skip); break;
    case 4: case 5: case 6: case 7: DrawDecalQueue(queue, states); break;
    case 8: case 9: case 10: DrawFadedQueue(queue, states); break;
    case kMapExtraQueue: DrawExtraQueue(queue, states); break;
    default: break;
    }
}
