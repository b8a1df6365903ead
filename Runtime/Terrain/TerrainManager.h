#pragma once
// The terrain module's manager: the list of enabled terrains and the culling pass that, for each
// camera, brings the terrains on the camera's layers up to date and chooses their patches
// (CullAllTerrains). The pass runs in steps over all terrains, because the one-level rule between
// neighbouring terrains may split patches of a terrain that already chose its level of detail:
// every terrain chooses first, then all are linked to their neighbours, then the rule is
// enforced, and last every terrain queues its drawn patches with the camera. It does not own the
// terrains. Published by the module's setup (SetupTerrainModule)
// and withdrawn by its clean-up; main thread only.
#include <vector>
#include "Runtime/Foundation/Modules/ITerrainManager.h"

class TerrainManager final : public ITerrainManager
{
public:
    bool SampleTerrainHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                             float& height) override;
    void CullAllTerrains(Camera& camera, uint32_t cullingMask) override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;
    Terrain* GetActiveTerrain() const override;
    const std::vector<Terrain*>& GetActiveTerrains() const override { return m_ActiveTerrains; }
    AABB GetTerrainBounds(const Terrain& terrain) const override;
    Kavri::GameObject* CreateTerrainGameObject(TerrainData* data) override;
    void CollectTreeSceneNodes(Camera& camera, CullResults& results) override;

    // The terrains the last pass took, in the order of the active list.
    const std::vector<Terrain*>& GetCulledTerrains() const { return m_CulledTerrains; }

private:
    void ChooseLevelsOfDetail(Camera& camera, uint32_t cullingMask);
    void LinkNeighbors(Camera& camera);
    void EnforceNeighborConstraints(Camera& camera);
    // Near patches are queued once per splat pass material, far ones with the base-map
    // material; without materials they are chosen but not queued.
    void QueuePatches(Camera& camera);
    // Each culled terrain's trees drawn for the camera (its tree renderer made on first need).
    void QueueTrees(Camera& camera);
    // Each terrain drawing details (flag, trees and foliage, a detail distance) queues its
    // visible detail patches.
    void QueueDetails(Camera& camera);

    std::vector<Terrain*> m_ActiveTerrains;
    std::vector<Terrain*> m_CulledTerrains;
};

void SetupTerrainModule();
void CleanupTerrainModule();
