#pragma once
// Helpers of the terrain tests: the object model brought up once with the terrain classes, the
// rendering classes (real cameras) and the persistence tests' classes, and terrain assets
// produced for a test that destroy themselves.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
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
    // Cameras are real: terrains choose their patches for them.
    RegisterRenderingCoreClasses();
    RegisterShaderClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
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
