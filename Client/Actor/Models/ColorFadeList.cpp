/*
 * Blends a chain of timed colour pulses into one tint, with the nodes taken from a fixed pool. A
 * node is either in the pool's free list or in one fade list, and both chains run through the same
 * pNext. Add moves a node from the pool to the list's tail, Remove and Clear give it back, and
 * Evaluate advances the fades from head to tail and drops the finished ones. The pool is set up on
 * first use and has no lock.
 */
#include "Client/Actor/Models/ColorFadeList.h"

#include <cmath>

#include "Client/Actor/Models/ActorModelMath.h"

namespace {

constexpr float kTiny = 1.1920929e-05f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kHalfPi = 1.57079632679f;

S_COLOR_FADE s_aColorFades[kColorFadePoolSize];
S_COLOR_FADE* s_pFreeColorFades = nullptr;
bool s_bColorFadesReady = false;

void EnsurePool()
{
    if (!s_bColorFadesReady)
        InitColorFadePool();
}

void GiveBack(S_COLOR_FADE* node)
{
    // Overwrites the link into the fade list, so callers must have read pNext before this.
    node->pNext = s_pFreeColorFades;
    s_pFreeColorFades = node;
}

float Channel(uint32_t colour, int shift)
{
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

} // namespace

void InitColorFadePool()
{
    for (int32_t i = 0; i < kColorFadePoolSize; ++i)
        s_aColorFades[i] = {0, 0, 0.0f, 0.0f, i + 1 < kColorFadePoolSize ? &s_aColorFades[i + 1] : nullptr};
    s_pFreeColorFades = &s_aColorFades[0];
    s_bColorFadesReady = true;
}

int32_t CountFreeColorFades()
{
    EnsurePool();
    int32_t n = 0;
    for (const S_COLOR_FADE* node = s_pFreeColorFades; node; node = node->pNext)
        ++n;
    return n;
}

uint32_t PackColor(const float rgba[4])
{
    // Channels are expected in 0 to 1: 0.5 gives 127.5 and is stored as 127, while 1.01 gives 257
    // and wraps to 1.
    const auto byte = [](float v) {
        return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) & 0xFFu;
    };
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

S_COLOR_FADE* CColorFadeList::Add(const float from[4], const float to[4], float duration)
{
    EnsurePool();
    S_COLOR_FADE* node = s_pFreeColorFades;
    if (!node)
        return nullptr;
    s_pFreeColorFades = node->pNext;
    *node = {PackColor(from), PackColor(to), 0.0f, duration, nullptr};
    if (m_pTail)
        m_pTail->pNext = node;
    else
        m_pHead = node;
    m_pTail = node;
    return node;
}

bool CColorFadeList::Remove(S_COLOR_FADE* node)
{
    S_COLOR_FADE* previous = nullptr;
    for (S_COLOR_FADE* at = m_pHead; at; previous = at, at = at->pNext) {
        if (at != node)
            continue;
        if (previous)
            previous->pNext = at->pNext;
        else
            m_pHead = at->pNext;
        // Removing the last node moves the tail back to its predecessor, or to null when the list
        // is now empty, so the next Add links correctly.
        if (m_pTail == at)
            m_pTail = previous;
        GiveBack(at);
        return true;
    }
    return false;
}

void CColorFadeList::Clear()
{
    while (m_pHead) {
        S_COLOR_FADE* next = m_pHead->pNext;
        GiveBack(m_pHead);
        m_pHead = next;
    }
    m_pTail = nullptr;
}

void CColorFadeList::Evaluate(float dt, float out[4])
{
    float r = 0.0f, g = 0.0f, b = 0.0f, t = 1.0f;
    S_COLOR_FADE* node = m_pHead;
    while (node) {
        // Read first, because Remove below relinks the node into the free list.
        S_COLOR_FADE* next = node->pNext;
        node->fElapsed += dt;
        bool finished = false;
        // Only a positive duration ends. A negative one lets the elapsed time run on, and the sine
        // repeats the pulse.
        if (node->fDuration > 0.0f && node->fElapsed >= node->fDuration) {
            node->fElapsed = node->fDuration;
            finished = true;
        }
        const float period = std::fabs(node->fDuration);
        // The weight of the second colour is a sine shifted to start at its lowest point. For a
        // duration of 2 s it is about 0 at 0 s, 0.5 at 0.5 s, 1 at 1 s and 0 again at 2 s. A
        // duration of 0 skips the division and holds the weight at 1.
        const float w =
            period >= kTiny ? 0.5f + 0.5f * FastSin(kTwoPi * node->fElapsed / period - kHalfPi) : 1.0f;
        const auto mix = [&](int shift) { return w * Channel(node->nTo, shift) + (1.0f - w) * Channel(node->nFrom, shift); };
        const float alpha = Clamp01(mix(24));
        r = alpha * mix(16) + (1.0f - alpha) * r;
        g = alpha * mix(8) + (1.0f - alpha) * g;
        b = alpha * mix(0) + (1.0f - alpha) * b;
        // t is the share of the background still showing through all fades so far.
        t *= 1.0f - alpha;
        if (finished)
            Remove(node);
        node = next;
    }
    const float a = Clamp01(1.0f - t);
    // The sums are weighted by alpha, so dividing by the total gives the plain colour. Red 1 and
    // then red 0, both at alpha 0.5, leave r = 0.25 and a = 0.75, so red comes out as 0.33. Near
    // zero alpha the division is skipped.
    if (std::fabs(a) >= kTiny) {
        r /= a;
        g /= a;
        b /= a;
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}
