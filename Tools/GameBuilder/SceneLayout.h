#pragma once
// Where a scene's objects lie in its file: the path ID of every game object, component and scene
// object. SceneWriter lays a scene out from the component table; the rows' writers look up the
// components they point to here, so the layout names the table's rows by their types and needs
// no table of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

// The path IDs WriteSceneObjects (SceneWriter.h) gives to each object's game object (its transform follows), to
// its script components, its camera and its other components (kind by kind in the order of the
// component table, ComponentWriters.h), then to the scene's own objects, and the first path ID
// after them.
// The renderer kinds a level of detail may name, in the order FirstRenderer tries them.
extern const char* const kRendererKinds[6];

struct SceneLayout
{
    std::vector<int64_t> gameObjects;
    std::vector<std::vector<int64_t>> scripts;
    std::vector<int64_t> cameras; // after every script; 0 for an object without a camera
    // The component table's types, row by row, and per object, per row, the path IDs of its
    // components of that kind.
    std::vector<const char*> rowTypes;
    std::vector<std::vector<std::vector<int64_t>>> components;
    int64_t lightProbes = 0;      // after every component, when the scene has probes
    std::vector<int64_t> flares;  // the scene's flare assets
    int64_t sceneSettings = 0;    // when the scene has occlusion data
    int64_t renderSettings = 0;   // when the scene gives them
    int64_t lightmapSettings = 0; // when the scene has lightmaps or light probes
    int64_t navMeshSettings = 0;  // when the scene has a navigation mesh, its data right after
    int64_t navMeshData = 0;
    int64_t end = 0;

    // The path ID of the object's first component of the given kind (the row's type), 0 for none.
    int64_t FirstComponent(size_t object, const char* type) const;
    // The path ID of the object's first renderer component (of the kinds HasLODRenderer counts),
    // 0 for none.
    int64_t FirstRenderer(size_t object) const;
};
