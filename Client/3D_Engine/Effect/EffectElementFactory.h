#pragma once
// Builds an element of a kind for a container. Kinds are registered by code only, never by
// data: the factory knows each element class the program has.
#include <cstdint>

namespace qel2 {

class CEffect;
class IMemoryAllocator;

// Makes one element from the allocator (CEffect's operator new), or null.
using EffectElementMaker = CEffect* (*)(IMemoryAllocator* allocator);
constexpr uint32_t kEffectElementMakerCount = 8;

// Installs the maker of a kind (1..7); null removes it (for kind 1 it restores the particle
// effect, which the factory knows from the start).
void SetEffectElementMaker(uint32_t kind, EffectElementMaker maker);
// The element of a kind, or null when the kind has no maker or the allocator is out of memory.
CEffect* CreateEffectElement(uint32_t kind, IMemoryAllocator* allocator);

} // namespace qel2
