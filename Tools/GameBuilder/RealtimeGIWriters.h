#pragma once
// A scene's realtime GI in a game description, its bake, and where it is stored:
//
//   "realtimeGI": {"systems": [{"objects": ["WhiteWall", "RedWall"], "texels": 8}],
//                  "terrains": [{"object": "Ground", "chunks": [2, 2], "texels": 8}],
//                  "indirectScale": 1, "bounceScale": 1, "cpuUsage": 25}
//
// Each system is a set of the scene's objects that bounce light among each other; each object
// needs a MeshRenderer and a MeshFilter of one of the game's meshes with normals and a second UV
// set ("uv2", inside 0..1), which places the object's texels. An object takes a square of
// texels x texels in its system's atlas (the objects side by side, in the order named; the atlas
// is square, one per system). The bake covers each texel whose centre lies on one of the mesh's
// triangles (in the second UV set) with a patch of the GI kit: the point and normal there in the
// world (the object's transform and its parents'), the world area the texel covers, and the
// albedo of the renderer's first material ("_Color" of a game material, clamped to 0..1; white
// otherwise). The GI files go to the data folder's "Lightmaps" folder ("rsc.sse": the kit's
// system core; "iws.sse": each object an instance of its patches, under its renderer's instance
// hash; "vis": which patches see each other, a pair hidden when a surface the bake covers (a system's
// object or a terrain) crosses the line between them (RealtimeGIVisibility.h); "taw": each patch's own texel
// as its material texel; "rnt" and "ecm"), named by hash; the lightmap settings get the scene
// mapping, and each renderer its realtime lightmap index (its system) and scale/offset; the
// scene's "lightProbes", when it has them, become one probe set of realtime GI (the GI runtime
// lights them with the bounce at their positions), its core ("rpc.sse") their positions.
//
// A terrain (an object with a Terrain of a game terrain whose heights the description gives) is
// split into chunks[0] x chunks[1] systems of texels x texels, after the systems of meshes, row by
// row along z; their atlas is its own (square, the chunks side by side from its corner), which the
// terrain's realtime lightmap index and scale-offset name. A chunk's patches lie on the terrain's
// surface over its texels' centres (white: the runtime draws the terrain's albedo with its GI
// material); its record shows the whole terrain's coordinates (scale-offset 1, 1, 0, 0), the chunk
// picked out at run time, and the scene mapping lists the terrain's chunks. Faults name the
// scene, the system or terrain and the object.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/RealtimeGIRecords.h"

struct GameDescription;
struct SceneDescription;
class ObjectDataBuilder;

// place names the scene.
void ReadSceneRealtimeGI(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                         SceneRealtimeGIDescription& gi);
// Resolves the systems' objects and bakes them (the scene's objects read); sets the renderers'
// realtime lightmap index and scale/offset.
void BakeSceneRealtimeGI(const GameDescription& game, SceneDescription& scene, const DescriptionReading::Place& place);
// The hash under which realtime GI knows an object of the scene (its renderer's instance).
Hash128 RealtimeGIInstanceHash(const std::string& sceneName, const std::string& objectName);
// Writes one GI data file (named by hash and extension) below dataFolder/Lightmaps; false with the
// error.
bool WriteGIDataFile(const Hash128& hash, const KavriStr& extension, const std::vector<uint8_t>& bytes,
                     const std::string& dataFolder, std::string& error);
// Writes every baked system's files below dataFolder/Lightmaps; false with the error.
bool WriteRealtimeGIFiles(const SceneRealtimeGIDescription& gi, const std::string& dataFolder, std::string& error);
// The lightmap settings' scene mapping: rendererPathIDs are the baked systems' renderers' path
// IDs in the scene's file, system after system; the extra entries follow the systems' (system
// -1).
void WriteGISceneMapping(const SceneRealtimeGIDescription* gi, const std::vector<int64_t>& rendererPathIDs,
                         const std::vector<GISceneMappingExtraEntry>& extraEntries, ObjectDataBuilder& out);
