#pragma once
// The current field's ground: the terrain queries on the TCF10001 block of the map the loader
// made current (g_CurrentMapNumbers.nTcfNumber), read through the map-data cache.
#include "Client/Data/Formats/TerrainGrid.h"

#include <cstdint>

// The current field's ground height (world units) under (x, z), or -50000 without terrain;
// normal gets the ground normal (normalised unless it is near zero; (0, 1, 0) without terrain).
float GetTerrainHeight(float x, float z, S_TERRAIN_POINT* normal);
// The area bytes of the current field's coarse block under (x, z) (thousandths); false without
// terrain or block.
bool GetCurrentTerrainAreaBytes(std::int32_t x, std::int32_t z, std::uint8_t out[4]);
// The current field's terrain against a segment; false without terrain or without a hit.
bool IntersectCurrentTerrain(const S_TERRAIN_POINT& p0, const S_TERRAIN_POINT& p1, S_TERRAIN_POINT& out);
// Whether the current field's terrain block is loaded.
bool IsCurrentTerrainLoaded();
