#pragma once
// The halos of the loaded scenes: one entry per halo source (a light that draws a halo), found
// by handle. Handles continue from the last entry's, so removing the last entry and adding a new
// one gives the same handle again.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct HaloEntry
{
    Vector3f position;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

class HaloEntries
{
public:
    int AddHalo();
    // The first entry with the handle takes the values; nothing when there is none.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask);
    // Removes the first entry with the handle, keeping the order of the others.
    void RemoveHalo(int handle);
    const dynamic_array<HaloEntry>& GetEntries() const { return m_Entries; }

private:
    dynamic_array<HaloEntry> m_Entries;
};

HaloEntries& GetHaloEntries();
