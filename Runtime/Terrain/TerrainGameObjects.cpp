// Terrain game objects made from code (the scripting call Terrain.CreateTerrainGameObject): the
// collider comes through the terrain-physics module's interface, so this library never links
// physics.
#include "Runtime/Foundation/Modules/ITerrainPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"

Kavri::GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* data)
{
    Kavri::GameObject& gameObject = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    if (Terrain* terrain = gameObject.QueryComponent<Terrain>())
        terrain->SetTerrainData(PPtr<TerrainData>(data != nullptr ? data->GetInstanceID() : 0));
    if (ITerrainPhysics* physics = GetITerrainPhysics())
        physics->CreateTerrainCollider(gameObject, data);
    return &gameObject;
}
