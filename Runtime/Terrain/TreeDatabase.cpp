#include "Runtime/Terrain/TreeDatabase.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

void TreeDatabase::ValidateTrees(const Object& owner)
{
    const int prototypes = static_cast<int>(m_Prototypes.size());
    const size_t before = m_Instances.size();
    std::erase_if(m_Instances,
                  [prototypes](const TreeInstance& tree) { return tree.index < 0 || tree.index >= prototypes; });
    if (m_Instances.size() == before)
        return;
    WarningStringObject(Format("TerrainData '%s': %zu trees name a tree prototype that does not exist (%d "
                               "prototypes); they are removed.",
                               owner.GetName(), before - m_Instances.size(), prototypes)
                            .c_str(),
                        owner.GetInstanceID());
}
