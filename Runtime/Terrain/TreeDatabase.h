#pragma once
// TreeDatabase: the tree kinds of a terrain asset and the trees planted from them. It is stored
// inside the detail database's record (DetailDatabase.h), which transfers its two lists.
//
// Invariant once validated: every instance's index names an existing prototype.
#include <vector>
#include "Runtime/Terrain/TerrainStoredTypes.h"

class Object;

class TreeDatabase
{
public:
    // Drops the instances whose prototype index names no prototype, with a warning naming the
    // asset.
    void ValidateTrees(const Object& owner);

    std::vector<TreePrototype>& GetTreePrototypes() { return m_Prototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_Prototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }

private:
    std::vector<TreePrototype> m_Prototypes;
    std::vector<TreeInstance> m_Instances;
};
