#pragma once
// The terrain module's manager: the list of enabled terrains and the culling pass that, for each
// camera, brings the terrains on the camera's layers up to date and chooses their patches
// (CullAllTerrains). The pass runs in steps over all terrains, because the one-level rule between
// neighbouring terrains may split patches of a terrain that already chose its level of detail:
// every terrain chooses first, then all are linked to their neighbours, then the rule is
// enforced, and last every terrain queues its drawn patches with the camera. It does not own the
// terrains. Published by the module's setup (SetupTerrainModule)
// and withdrawn by its clean-up; main thread only.
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Modules/ITerrainManager.h"

class TerrainManager final : public ITerrainManager
{
public:
    ~TerrainManager() override;

    bool SampleTerrainHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                             float& height) override;
    void CullAllTerrains(Camera& camera, uint32_t cullingMask) override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;
    Terrain* GetActiveTerrain() const override;
    const std::vector<Terrain*>& GetActiveTerrains() const override { return m_ActiveTerrains; }
    AABB GetTerrainBounds(const Terrain& terrain) const override;
    Kavri::GameObject* CreateTerrainGameObject(TerrainData* data) override;
    // Realtime GI's material and mesh of a terrain (TerrainGI.h), made on first need and kept
    // per terrain until it is destroyed (or the module ends); the material takes the current
    // base map and the mesh the current heights on each call. Null for a terrain without an
    // asset.
    Kavri::Material* GetTerrainGIMaterial(const Object& terrain) override;
    Mesh* GetTerrainGIMesh(const Object& terrain) override;
    bool GetTerrainRealtimeLightmapST(const Object& terrain, Vector4f& scaleOffset) const override;
    bool GetTerrainGIBounds(const Object& terrain, AABB& bounds) const override;
    void CollectTreeSceneNodes(Camera& camera, CullResults& results) override;

    // The terrains the last pass took, in the order of the active list.
    const std::vector<Terrain*>& GetCulledTerrains() const { return m_CulledTerrains; }
    // The terrain's baked set of tree probes (first probe, count): the set the scene's probes
    // store under the terrain's entry in the lightmap settings' scene mapping; (-1, 0) without
    // one, or when the terrain does not bake probes for its trees.
    static std::pair<int, int> FindTreeProbeRange(const Terrain& terrain);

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

    // A terrain's GI objects, by instance ID, and the heights its mesh was built from.
    struct GIRecord
    {
        int materialID = 0, meshID = 0;
        std::vector<float> meshHeights;
        int meshWidth = 0, meshHeight = 0;
        Vector3f meshScale;
    };
    // The terrain's record, after the records of terrains that are gone were dropped.
    GIRecord& GetGIRecord(const Terrain& terrain);
    static void DestroyGIRecord(GIRecord& record);

    std::map<int, GIRecord> m_GIRecords;
    std::vector<Terrain*> m_ActiveTerrains;
    std::vector<Terrain*> m_CulledTerrains;
};

void SetupTerrainModule();
void CleanupTerrainModule();
