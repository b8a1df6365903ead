#pragma once
// Helpers of the terrain tests: the object model brought up once with the terrain classes and
// the persistence tests' classes, and terrain assets produced for a test that destroy themselves.
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"

namespace TerrainTests
{
inline void EnsureTerrainClassesRegistered()
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterTerrainClasses();
    EnsurePersistentTestClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// An object of class T, reset to its defaults, destroyed with the holder.
template<class T> class Scoped : public ObjectModelTests::ScopedObject<T>
{
public:
    Scoped() : ObjectModelTests::ScopedObject<T>((EnsureTerrainClassesRegistered(), T::GetClassIDStatic()))
    {
        (*this)->Reset();
    }
};
} // namespace TerrainTests
