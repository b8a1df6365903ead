// The unused-asset collection's marking of game objects and components: a game object keeps
// its components alive and a component its game object. Defined with the collection, which
// the object model does not depend on.
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"

namespace Kavri
{
void GameObject::MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& threadState) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        MarkInstanceIDDependency(m_Component[i].second.GetInstanceID(), threadState);
}

void Component::MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& threadState) const
{
    MarkInstanceIDDependency(m_GameObject.GetInstanceID(), threadState);
}
} // namespace Kavri
