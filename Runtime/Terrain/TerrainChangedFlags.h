#pragma once
// What changed in a terrain asset: the bits a TerrainData passes to its users with every change,
// and the int parameter of the message "OnTerrainChanged".
enum TerrainChangedFlags : int
{
    kTerrainChangedNone = 0,
    kTerrainChangedHeights = 1,           // heights, resolution, size or thickness
    kTerrainChangedTrees = 2,             // tree instances added, removed, replaced or re-snapped
    kTerrainChangedHeightsDelayLOD = 4,   // heights, with the level-of-detail update delayed
    kTerrainChangedFlushAll = 8,          // detail or tree prototypes changed, and on load
    kTerrainChangedDropDirtyDetails = 16, // a detail layer was written
    kTerrainChangedDestroyed = 256        // the asset is going away
};

// Who hears of the changes a part of a terrain asset makes: the asset, which tells its users.
class TerrainChangeListener
{
public:
    virtual void UpdateUsers(TerrainChangedFlags flags) = 0;

protected:
    ~TerrainChangeListener() = default;
};
