/*
 * Turns a scene description into serialized objects in two steps: LayOutScene gives each object,
 * component and scene-wide asset its path ID, then WriteSceneObjects writes the data against that
 * layout, so a reference can name an object that is added later. CollectScriptAssets has to fill
 * the script table first, because script components look up their asset there by full class name.
 * Both steps rely on the same description and the same component table; a change between them
 * would make references and stored IDs disagree. Files that hold materials join the writer's
 * externals only when something refers to them.
 */
#include "Tools/GameBuilder/SceneWriter.h"

#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/AnimatorControllerCompiler.h"
#include "Tools/GameBuilder/ComponentWriters.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/ScriptValueWriter.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/FlareWriters.h"
#include "Tools/GameBuilder/LightWriters.h"
#include "Tools/GameBuilder/LightmapWriters.h"
#include "Tools/GameBuilder/NavMeshWriters.h"
#include "Tools/GameBuilder/OcclusionWriters.h"
#include "Tools/GameBuilder/RenderSettingsWriters.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Tools/GameBuilder/UIWriters.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/TreeProbeSets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The owner links of the hierarchy and of components.
constexpr uint32_t kOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The transform's pose fields and the script asset's names carry stored-only hints.
constexpr uint32_t kScriptAssetFieldFlags = 0x10;
} // namespace

// The order of the loops is the order of the path IDs, so moving one renumbers what follows. From
// firstPathID 10, two objects, the first with two scripts and the second with a camera, get game
// objects 10 and 12, transforms 11 and 13, scripts 14 and 15, and camera 16.
SceneLayout LayOutScene(const SceneDescription& scene, int64_t firstPathID)
{
    SceneLayout layout;
    int64_t next = firstPathID;
    for (const GameObjectDescription& object : scene.objects)
    {
        layout.gameObjects.push_back(next);
        next += 2;
        // The script slots are only sized here; their IDs can be given out once the last game
        // object and transform have theirs.
        layout.scripts.emplace_back(object.scripts.size(), 0);
    }
    for (size_t object = 0; object < scene.objects.size(); ++object)
    {
        for (int64_t& script : layout.scripts[object])
            script = next++;
    }
    // An object without a camera still gets an entry, 0, which keeps the list parallel to the
    // scene's objects and tells WriteGameObject to leave the camera out.
    for (const GameObjectDescription& object : scene.objects)
        layout.cameras.push_back(object.hasCamera ? next++ : 0);
    const std::vector<ComponentWriter>& rows = ComponentWriters();
    for (const ComponentWriter& row : rows)
        layout.rowTypes.push_back(row.type);
    layout.components.assign(scene.objects.size(), std::vector<std::vector<int64_t>>(rows.size()));
    // With the rows outermost, components of one kind get consecutive IDs across the whole scene.
    // Records are matched by the address of their row, so a record has to point into this very
    // table to receive an ID.
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t object = 0; object < scene.objects.size(); ++object)
            for (const ComponentRecord& record : scene.objects[object].components)
                if (record.row == &rows[row])
                    layout.components[object][row].push_back(next++);
    // From here on an ID is used up only for what the scene has. WriteSceneObjects tests the same
    // conditions before writing, and the two must stay in step: an ID given out here without a
    // matching write would leave references to an object that is not in the file.
    if (scene.HasLightProbesAsset())
        layout.lightProbes = next++;
    for (size_t i = 0; i < scene.flares.size(); ++i)
        layout.flares.push_back(next++);
    if (scene.hasOcclusion)
        layout.sceneSettings = next++;
    if (scene.hasRenderSettings)
        layout.renderSettings = next++;
    if (scene.HasLightmapSettings())
        layout.lightmapSettings = next++;
    if (scene.hasNavMesh)
    {
        layout.navMeshSettings = next++;
        layout.navMeshData = next++;
    }
    layout.end = next;
    return layout;
}

namespace
{
// Components of one script whose given fields differ store different layouts, so each distinct
// (script, fields) layout gets a type entry of its own.
std::string LayoutKey(const ScriptComponentDescription& script)
{
    // The fields enter the key in their given order, so the same fields in another order count as
    // another layout. Values themselves stay out; only what ScriptValueLayout returns for them is
    // added.
    std::string key = script.FullClassName();
    for (const ScriptFieldValue& field : script.fields)
        key += "\n" + field.name + ":" + ScriptValueLayout(field.value);
    return key;
}

// The type entries and script-table entries of one file.
struct FileScriptTypes
{
    // The two maps have different keys because one class can own several type IDs, one per field
    // layout, but has a single script-table index in the file.
    std::map<std::string, int32_t> typeIDs;    // by layout key; -1, -2, ...
    std::map<std::string, int16_t> tableIndex; // by full class name
};

// The components in the game object's order: the transform, the camera, the scripts, then the
// other kinds in the order of the component table.
void WriteGameObject(const GameDescription& game, const GameObjectDescription& object, size_t index, int64_t pathID,
                     const SceneLayout& layout, ObjectDataBuilder& out)
{
    out.Version(4);
    // The transform has no entry of its own in the layout: its ID is the game object's plus one,
    // since LayOutScene hands them out in pairs.
    std::vector<std::pair<int, int64_t>> components = {
        {object.hasRectTransform ? kClassIDRectTransform : kClassIDTransform, pathID + 1}};
    if (layout.cameras[index] != 0)
        components.emplace_back(kClassIDCamera, layout.cameras[index]);
    for (int64_t script : layout.scripts[index])
        components.emplace_back(kClassIDMonoBehaviour, script);
    const std::vector<ComponentWriter>& rows = ComponentWriters();
    for (size_t row = 0; row < rows.size(); ++row)
        for (int64_t component : layout.components[index][row])
            components.emplace_back(rows[row].classID, component);
    out.Array(
        "vector", "m_Component", components.size(),
        [&](size_t i) {
            // For kDescribeElement the index stands for no component, so constants are written
            // instead of reading from the list.
            const bool describing = i == ObjectDataBuilder::kDescribeElement;
            out.Begin("pair", "data");
            out.Int("first", describing ? kClassIDTransform : components[i].first);
            out.PPtr("Component", "second", 0, describing ? 0 : components[i].second);
            out.End();
        },
        kOwnerLinkFlags);
    out.UInt("m_Layer", object.layer);
    out.String("m_Name", object.name);
    out.UInt16("m_Tag", uint16_t(TagNumberForName(game, object.tag)));
    out.Bool("m_IsActive", object.active);
}

void WriteTransform(const SceneDescription& scene, size_t index, const SceneLayout& layout, ObjectDataBuilder& out)
{
    const GameObjectDescription& object = scene.objects[index];
    const int64_t gameObject = layout.gameObjects[index];
    out.PPtr("GameObject", "m_GameObject", 0, gameObject, kOwnerLinkFlags);
    out.Quaternion("m_LocalRotation", object.rotation, kMetaStoredHint);
    out.Vector3("m_LocalPosition", object.position, kMetaStoredHint);
    out.Vector3("m_LocalScale", object.scale, kMetaStoredHint);
    // Only later entries are searched, so a child has to follow its parent in the scene's list to
    // appear among the children. The children keep the order of that list.
    std::vector<int64_t> children;
    for (size_t i = index + 1; i < scene.objects.size(); ++i)
    {
        if (scene.objects[i].parent == int(index))
            children.push_back(layout.gameObjects[i] + 1);
    }
    // The bounds test lets the callback run for an index with no child behind it; it then writes
    // the reference with path ID 0.
    out.Array(
        "vector", "m_Children", children.size(),
        [&](size_t i) { out.PPtr("Transform", "data", 0, i < children.size() ? children[i] : 0); }, kOwnerLinkFlags);
    // A negative parent marks a root, whose father is stored as 0. Otherwise adding one leads from
    // the parent's game object to its transform: a parent stored at 10 gives father 11.
    const int64_t father = object.parent < 0 ? 0 : layout.gameObjects[size_t(object.parent)] + 1;
    out.PPtr("Transform", "m_Father", 0, father, kMetaOwnerLink | kMetaInnerField);
    if (object.hasRectTransform)
        WriteRectLayout(object.rectLayout, out);
}

void WriteCamera(const CameraDescription& camera, int64_t gameObject, ObjectDataBuilder& out)
{
    // The sequence of names, types, flags and Align calls is the stored layout itself, so
    // reordering or dropping a call changes the data and not just this code.
    out.PPtr("GameObject", "m_GameObject", 0, gameObject, kOwnerLinkFlags);
    out.UInt8("m_Enabled", camera.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Version(2);
    out.UInt("m_ClearFlags", camera.clearFlags, kMetaStoredHint);
    out.Color("m_BackGroundColor", camera.backgroundColor, kMetaStoredHint);
    out.Begin("Rectf", "m_NormalizedViewPortRect");
    out.Version(2);
    out.Float("x", camera.viewport[0]);
    out.Float("y", camera.viewport[1]);
    out.Float("width", camera.viewport[2]);
    out.Float("height", camera.viewport[3]);
    out.End();
    out.Float("near clip plane", camera.nearClip);
    out.Float("far clip plane", camera.farClip);
    out.Float("field of view", camera.fieldOfView, kMetaStoredHint);
    out.Bool("orthographic", camera.orthographic);
    out.Align();
    out.Float("orthographic size", camera.orthographicSize);
    out.Float("m_Depth", camera.depth);
    out.Begin("BitField", "m_CullingMask");
    out.Version(2);
    out.UInt("m_Bits", camera.cullingMask, kMetaBitField | kMetaInnerField);
    out.End();
    out.Int("m_RenderingPath", camera.renderingPath);
    out.PPtr("RenderTexture", "m_TargetTexture", 0, 0);
    out.UInt("m_TargetDisplay", camera.targetDisplay);
    // These two flags are written back to back with one Align after the pair, whereas m_Enabled
    // and orthographic each have an Align of their own.
    out.Bool("m_HDR", camera.hdr);
    out.Bool("m_OcclusionCulling", camera.occlusionCulling);
    out.Align();
    out.Float("m_StereoConvergence", camera.stereoConvergence);
    out.Float("m_StereoSeparation", camera.stereoSeparation);
}

void WriteScriptComponent(const ScriptComponentDescription& script, int64_t gameObject, int32_t scriptsFileIndex,
                          int64_t scriptPathID, const SceneObjectPathIDs& objects, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObject, kOwnerLinkFlags);
    out.UInt8("m_Enabled", script.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.PPtr("MonoScript", "m_Script", scriptsFileIndex, scriptPathID);
    out.String("m_Name", std::string(), kMetaInnerField);
    // The fields follow in the same order in which LayoutKey lists them, so components that share
    // a type ID also share their sequence of fields.
    for (const ScriptFieldValue& field : script.fields)
        WriteScriptFieldValue(field, objects, out);
}
} // namespace

// A class is entered at its first appearance and skipped afterwards, so the order of the sources
// settles both its path ID and its index. From firstPathID 5 and an empty table, components of A,
// B and A again and a clip that animates C give A 5, B 6 and C 7, and 8 is returned.
int64_t CollectScriptAssets(const GameDescription& game, int64_t firstPathID, ScriptAssetTable& table)
{
    int64_t next = firstPathID;
    std::vector<const SceneDescription*> holders;
    for (const SceneDescription& scene : game.scenes)
        holders.push_back(&scene);
    // Network prefabs carry scripts too (those that hear OnNetworkInstantiate and remote calls).
    if (game.hasNetworkPrefabs)
        holders.push_back(&game.networkPrefabs);
    for (const SceneDescription* scene : holders)
    {
        for (const GameObjectDescription& object : scene->objects)
        {
            for (const ScriptComponentDescription& script : object.scripts)
            {
                // The right side of an assignment is evaluated first (since C++17), so size() is
                // read before operator[] inserts the new key: in an empty table the first script
                // gets index 0 and the second index 1.
                if (table.scripts.count(script.FullClassName()) == 0)
                    table.scripts[script.FullClassName()] = ScriptAssetTable::Entry{next++, int(table.scripts.size())};
            }
        }
    }
    // Animator controllers refer to the scripts of their states' behaviours.
    for (const std::string& behaviour : AnimatorBehaviourClasses(game.animatorControllers))
        if (table.scripts.count(behaviour) == 0)
            table.scripts[behaviour] = ScriptAssetTable::Entry{next++, int(table.scripts.size())};
    // Animation clips refer to the script asset of each script whose fields they animate.
    for (const AnimationClipAssetDescription& clip : game.animationClips)
    {
        for (const AnimationClipCurveDescription& curve : clip.curves)
        {
            // A curve with an empty scriptClass names no script and adds nothing.
            if (!curve.scriptClass.empty() && table.scripts.count(curve.scriptClass) == 0)
                table.scripts[curve.scriptClass] = ScriptAssetTable::Entry{next++, int(table.scripts.size())};
        }
    }
    return next;
}

void WriteScriptAssets(const GameDescription& game, const ScriptAssetTable& table, SerializedFileWriter& file)
{
    // The map runs in order of the names, not of the path IDs, so each asset has to take its ID
    // from its entry rather than from a counter.
    for (const auto& [fullName, entry] : table.scripts)
    {
        // The last dot separates the namespace from the class: "Game.UI.Door" gives class "Door"
        // in namespace "Game.UI", and a name without a dot gets an empty namespace.
        const size_t dot = fullName.rfind('.');
        const std::string className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
        const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
        ObjectDataBuilder out("MonoScript", 4);
        // A player's script asset carries no source text.
        WriteTextAssetFields(className, std::string(), std::string(), out);
        // The execution order is looked up by the full name, namespace included; a script that is
        // not listed gets 0.
        const auto order = game.executionOrder.find(fullName);
        out.Int("m_ExecutionOrder", order == game.executionOrder.end() ? 0 : order->second, kScriptAssetFieldFlags);
        out.Begin("Hash128", "m_PropertiesHash", kScriptAssetFieldFlags);
        // The hash is stored as sixteen separately named byte fields, "bytes[0]" to "bytes[15]",
        // all zero.
        for (int i = 0; i < 16; ++i)
            out.UInt8(("bytes[" + std::to_string(i) + "]").c_str(), 0);
        out.End();
        out.String("m_ClassName", className, kScriptAssetFieldFlags);
        out.String("m_Namespace", nameSpace, kScriptAssetFieldFlags);
        out.String("m_AssemblyName", game.assemblyName, kScriptAssetFieldFlags);
        out.Bool("m_IsEditorScript", false, kMetaInnerField);
        AddBuiltObject(file, entry.pathID, kClassIDMonoScript, out, kClassIDMonoScript);
    }
}

namespace
{
// The scene file's external index of the file a material lives in (added when first needed).
int32_t MaterialFileIndex(const MaterialReference& material, SerializedFileWriter& file)
{
    const char* name = MaterialFileName(material);
    // An index of 0 is taken to mean that the file is not among the externals yet. Looking before
    // adding keeps several materials of one file on a single external entry.
    const int32_t index = file.FindExternal(name);
    return index != 0 ? index : file.AddExternal(name);
}

// Where each object and script component of the scene is stored, for the references of the
// script components' fields.
SceneObjectPathIDs ScenePathIDs(const SceneDescription& scene, const GameDescription& game, const SceneLayout& layout,
                                int32_t resourcesFileIndex)
{
    SceneObjectPathIDs objects;
    objects.game = &game;
    objects.resourcesFileIndex = resourcesFileIndex;
    for (size_t index = 0; index < scene.objects.size(); ++index)
    {
        const GameObjectDescription& object = scene.objects[index];
        // Objects are filed under their names, and scripts under the object's name together with
        // the full class name, so a field's reference is resolved by name and not by position in
        // the scene.
        objects.gameObjects.emplace(object.name, layout.gameObjects[index]);
        for (size_t script = 0; script < object.scripts.size(); ++script)
            objects.scripts.emplace(std::make_pair(object.name, object.scripts[script].FullClassName()),
                                    layout.scripts[index][script]);
    }
    return objects;
}

// The object's script components, each with its script's type in the file's type table.
void WriteObjectScripts(const GameObjectDescription& object, size_t index, int64_t gameObject,
                        const SceneLayout& layout, const ScriptAssetTable& table, int32_t scriptsFileIndex,
                        const SceneObjectPathIDs& objects, FileScriptTypes& types, SerializedFileWriter& file)
{
    for (size_t script = 0; script < object.scripts.size(); ++script)
    {
        const ScriptComponentDescription& description = object.scripts[script];
        // at() throws for a class that is missing from the table, so CollectScriptAssets must have
        // seen this scene before it is written.
        const ScriptAssetTable::Entry& asset = table.scripts.at(description.FullClassName());
        // The size is read before the insertion, so the first layout gets -1 and the next new one
        // -2. For a known key emplace changes nothing and returns the entry with its earlier ID.
        auto typeID = types.typeIDs.emplace(LayoutKey(description), -1 - int32_t(types.typeIDs.size())).first->second;
        auto tableIndex = types.tableIndex.find(description.FullClassName());
        // The script type is added to the file once per class; further components of that class,
        // even with other fields, reuse the stored index.
        if (tableIndex == types.tableIndex.end())
        {
            const int16_t added = file.AddScriptType(LocalSerializedObjectIdentifier{scriptsFileIndex, asset.pathID});
            tableIndex = types.tableIndex.emplace(description.FullClassName(), added).first;
        }
        ObjectDataBuilder out("MonoBehaviour");
        WriteScriptComponent(description, gameObject, scriptsFileIndex, asset.pathID, objects, out);
        AddBuiltObject(file, layout.scripts[index][script], kClassIDMonoBehaviour, out, typeID, tableIndex->second);
    }
}

// The object's other components, through their rows.
void WriteObjectComponents(const ComponentWriteContext& context)
{
    const GameObjectDescription& object = context.Object();
    // The object keeps its records in the table's order, a row's records one after another.
    size_t element = 0;
    for (size_t r = 0; r < object.components.size(); ++r)
    {
        const ComponentWriter& row = *object.components[r].row;
        // Counts within a run of records of one row: rows A, A, B give elements 0, 1, 0.
        // LayOutScene pushed the IDs in the same record order, so the element picks the ID meant
        // for this record. If a row's records were split by another row, the count would restart
        // and an ID would be used twice.
        element = r > 0 && object.components[r - 1].row == &row ? element + 1 : 0;
        ObjectDataBuilder out(row.type, row.version);
        row.write(context, object.components[r].payload, out);
        // These kinds pass their class ID as the type ID too, unlike script components, whose
        // negative type IDs come from FileScriptTypes.
        AddBuiltObject(context.file, context.layout.components[context.object][ComponentRowIndex(row)][element],
                       row.classID, out, row.classID);
    }
}

// The occlusion data with the portals' and the baked renderers' path IDs.
void WriteOcclusionSettings(const SceneDescription& scene, const SceneLayout& layout, SerializedFileWriter& file)
{
    // Every object that bears a portal's name adds an entry, and a portal whose name is not found
    // adds none, so this list need not run parallel to the described portals.
    std::vector<int64_t> portals;
    for (const SceneOcclusionDescription::Portal& portal : scene.occlusion.portals)
        for (size_t index = 0; index < scene.objects.size(); ++index)
            if (scene.objects[index].name == portal.object)
                portals.push_back(layout.FirstComponent(index, "OcclusionPortal"));
    // A baked renderer is the first renderer component of the first object of its name.
    std::vector<int64_t> renderers;
    for (const SceneOcclusionDescription::Renderer& renderer : scene.occlusion.renderers)
    {
        // Exactly one entry is stored per baked renderer, 0 when nothing is found, so positions in
        // the list keep matching the baked data. An empty name is not searched for, and the search
        // moves on past an object of that name for which FirstRenderer gives 0.
        int64_t found = 0;
        for (size_t index = 0; index < scene.objects.size() && found == 0 && !renderer.object.empty(); ++index)
            if (scene.objects[index].name == renderer.object)
                found = layout.FirstRenderer(index);
        renderers.push_back(found);
    }
    ObjectDataBuilder out("SceneSettings");
    WriteSceneSettings(scene.occlusionData, renderers, portals, out);
    AddBuiltObject(file, layout.sceneSettings, kClassIDSceneSettings, out, kClassIDSceneSettings);
}

// The lightmaps, the light probes' reference and realtime GI's scene mapping.
void WriteLightmapSettingsObject(const SceneDescription& scene, const GameDescription& game, const SceneLayout& layout,
                                 const std::vector<TreeProbeSetDescription>& treeProbeSets, int32_t resourcesFileIndex,
                                 SerializedFileWriter& file)
{
    ObjectDataBuilder out("LightmapSettings");
    // Parallel to game.textures, so that a texture's index in the game also finds its path ID.
    std::vector<int64_t> texturePathIDs;
    for (size_t t = 0; t < game.textures.size(); ++t)
        texturePathIDs.push_back(TextureAssetPathID(game, t));
    // One flat list, system by system and in each system's object order. The system's terrain flag
    // decides whether the object is represented by its Terrain or by its MeshRenderer.
    std::vector<int64_t> giRenderers;
    for (const BakedGISystem& system : scene.realtimeGI.baked)
        for (const size_t object : system.objects)
            giRenderers.push_back(layout.FirstComponent(object, system.terrain ? "Terrain" : "MeshRenderer"));
    // Terrains whose trees have probes outside realtime GI get entries of their own.
    std::vector<GISceneMappingExtraEntry> mappedTerrains;
    for (const TreeProbeSetDescription& set : treeProbeSets)
        if (!set.mappedByRealtimeGI)
            mappedTerrains.push_back({layout.FirstComponent(set.object, "Terrain"), set.hash});
    // A null pointer says that the scene has no realtime GI; the entries for the terrains' trees
    // are passed on either way.
    WriteLightmapSettings(scene.lightmaps, layout.lightProbes, resourcesFileIndex, texturePathIDs, out,
                          scene.hasRealtimeGI ? &scene.realtimeGI : nullptr, giRenderers, mappedTerrains);
    AddBuiltObject(file, layout.lightmapSettings, kClassIDLightmapSettings, out, kClassIDLightmapSettings);
}
} // namespace

int64_t WriteSceneObjects(const SceneDescription& scene, const GameDescription& game, const ScriptAssetTable& table,
                          int32_t scriptsFileIndex, int64_t firstPathID, SerializedFileWriter& file,
                          int32_t resourcesFileIndex)
{
    // Type IDs and script-table indices are counted for this call alone and shared by all objects
    // of the scene.
    FileScriptTypes types;
    // The layout has to be complete before the first object is written, because children,
    // components and script fields refer to IDs of objects that come later in the loop.
    const SceneLayout layout = LayOutScene(scene, firstPathID);
    const SceneObjectPathIDs objects = ScenePathIDs(scene, game, layout, resourcesFileIndex);
    for (size_t index = 0; index < scene.objects.size(); ++index)
    {
        const GameObjectDescription& object = scene.objects[index];
        const int64_t gameObject = layout.gameObjects[index];
        {
            ObjectDataBuilder out("GameObject");
            WriteGameObject(game, object, index, gameObject, layout, out);
            AddBuiltObject(file, gameObject, kClassIDGameObject, out, kClassIDGameObject);
        }
        // The camera is added before the transform although its path ID is higher. Each object
        // carries its ID from the layout, so the order of the calls does not decide the numbering.
        if (object.hasCamera)
        {
            ObjectDataBuilder out("Camera");
            WriteCamera(object.camera, gameObject, out);
            AddBuiltObject(file, layout.cameras[index], kClassIDCamera, out, kClassIDCamera);
        }
        {
            const int transformClass = object.hasRectTransform ? kClassIDRectTransform : kClassIDTransform;
            ObjectDataBuilder out(object.hasRectTransform ? "RectTransform" : "Transform");
            WriteTransform(scene, index, layout, out);
            AddBuiltObject(file, gameObject + 1, transformClass, out, transformClass);
        }
        WriteObjectScripts(object, index, gameObject, layout, table, scriptsFileIndex, objects, types, file);
        WriteObjectComponents({game, scene, layout, file, resourcesFileIndex, index, gameObject});
    }
    // The sets are baked once and handed to both the light probes and the lightmap settings, so
    // the two are written from the same probes.
    const std::vector<TreeProbeSetDescription> treeProbeSets = BakeTreeProbeSets(game, scene);
    if (scene.HasLightProbesAsset())
    {
        // The scene can need a light probes asset without having light probes of its own. The
        // empty description then takes their place, and the trees' probe sets are still written.
        static const LightProbesDescription kNoProbes;
        ObjectDataBuilder out("LightProbes");
        WriteLightProbes(scene.hasLightProbes ? scene.lightProbes : kNoProbes, treeProbeSets, scene.name, out);
        AddBuiltObject(file, layout.lightProbes, kClassIDLightProbes, out, kClassIDLightProbes);
    }
    for (size_t f = 0; f < scene.flares.size(); ++f)
    {
        ObjectDataBuilder out("Flare");
        const FlareAssetDescription& flare = scene.flares[f];
        // A flare refers to its texture only if it has a texture index and the game has a
        // resources file; otherwise both halves of the reference are 0.
        const bool textured = flare.textureIndex >= 0 && resourcesFileIndex != 0;
        WriteFlareAsset(flare, textured ? resourcesFileIndex : 0,
                        textured ? TextureAssetPathID(game, size_t(flare.textureIndex)) : 0, out);
        AddBuiltObject(file, layout.flares[f], kClassIDFlare, out, kClassIDFlare);
    }
    if (scene.hasOcclusion)
        WriteOcclusionSettings(scene, layout, file);
    if (scene.hasRenderSettings)
    {
        ObjectDataBuilder out("RenderSettings");
        const MaterialReference& sky = scene.skyboxTarget;
        // A sky path ID of 0 means no skybox material. MaterialFileIndex is not called then, so no
        // external is added for a file that nothing refers to.
        WriteRenderSettings(scene.renderSettings, sky.pathID != 0 ? MaterialFileIndex(sky, file) : 0, sky.pathID, out);
        AddBuiltObject(file, layout.renderSettings, kClassIDRenderSettings, out, kClassIDRenderSettings);
    }
    if (scene.HasLightmapSettings())
        WriteLightmapSettingsObject(scene, game, layout, treeProbeSets, resourcesFileIndex, file);
    if (scene.hasNavMesh)
    {
        ObjectDataBuilder settings("NavMeshSettings");
        // The settings name the nav mesh data by its ID from the layout, before that object itself
        // is added below.
        WriteNavMeshSettings(layout.navMeshData, settings);
        AddBuiltObject(file, layout.navMeshSettings, kClassIDNavMeshSettings, settings, kClassIDNavMeshSettings);
        ObjectDataBuilder data("NavMeshData");
        WriteNavMeshData(game, scene.name, scene.navMesh, resourcesFileIndex, data);
        AddBuiltObject(file, layout.navMeshData, kClassIDNavMeshData, data, kClassIDNavMeshData);
    }
    // The end of the layout is the first unused ID, from which a caller can go on numbering in the
    // same file.
    return layout.end;
}
