#include "Tools/GameBuilder/SceneWriter.h"

#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/ScriptValueWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The owner links of the hierarchy and of components.
constexpr uint32_t kOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The transform's pose fields and the script asset's names carry stored-only hints.
constexpr uint32_t kScriptAssetFieldFlags = 0x10;

int64_t ObjectsBefore(const SceneDescription& scene, size_t objectIndex)
{
    int64_t count = 0;
    for (size_t i = 0; i < objectIndex; ++i)
        count += 2 + int64_t(scene.objects[i].scripts.size());
    return count;
}

// Components of one script whose given fields differ store different layouts, so each distinct
// (script, fields) layout gets a type entry of its own.
std::string LayoutKey(const ScriptComponentDescription& script)
{
    std::string key = script.FullClassName();
    for (const ScriptFieldValue& field : script.fields)
        key += "\n" + field.name + ":" + ScriptValueLayout(field.value);
    return key;
}

// The type entries and script-table entries of one file.
struct FileScriptTypes
{
    std::map<std::string, int32_t> typeIDs;    // by layout key; -1, -2, ...
    std::map<std::string, int16_t> tableIndex; // by full class name
};

void WriteGameObject(const GameDescription& game, const GameObjectDescription& object, int64_t pathID,
                     ObjectDataBuilder& out)
{
    out.Version(4);
    const size_t componentCount = 1 + object.scripts.size();
    out.Array(
        "vector", "m_Component", componentCount,
        [&](size_t i) {
            const bool isTransform = i == 0 || i == ObjectDataBuilder::kDescribeElement;
            out.Begin("pair", "data");
            out.Int("first", isTransform ? kClassIDTransform : kClassIDMonoBehaviour);
            out.PPtr("Component", "second", 0, i == ObjectDataBuilder::kDescribeElement ? 0 : pathID + 1 + int64_t(i));
            out.End();
        },
        kOwnerLinkFlags);
    out.UInt("m_Layer", object.layer);
    out.String("m_Name", object.name);
    out.UInt16("m_Tag", uint16_t(TagNumberForName(game, object.tag)));
    out.Bool("m_IsActive", object.active);
}

void WriteTransform(const SceneDescription& scene, size_t index, int64_t firstPathID, ObjectDataBuilder& out)
{
    const GameObjectDescription& object = scene.objects[index];
    const int64_t gameObject = GameObjectPathID(scene, index, firstPathID);
    out.PPtr("GameObject", "m_GameObject", 0, gameObject, kOwnerLinkFlags);
    out.Quaternion("m_LocalRotation", object.rotation, kMetaStoredHint);
    out.Vector3("m_LocalPosition", object.position, kMetaStoredHint);
    out.Vector3("m_LocalScale", object.scale, kMetaStoredHint);
    std::vector<int64_t> children;
    for (size_t i = index + 1; i < scene.objects.size(); ++i)
    {
        if (scene.objects[i].parent == int(index))
            children.push_back(GameObjectPathID(scene, i, firstPathID) + 1);
    }
    out.Array(
        "vector", "m_Children", children.size(),
        [&](size_t i) { out.PPtr("Transform", "data", 0, i < children.size() ? children[i] : 0); }, kOwnerLinkFlags);
    const int64_t father = object.parent < 0 ? 0 : GameObjectPathID(scene, size_t(object.parent), firstPathID) + 1;
    out.PPtr("Transform", "m_Father", 0, father, kMetaOwnerLink | kMetaInnerField);
}

void WriteScriptComponent(const ScriptComponentDescription& script, int64_t gameObject, int32_t scriptsFileIndex,
                          int64_t scriptPathID, const SceneObjectPathIDs& objects, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObject, kOwnerLinkFlags);
    out.UInt8("m_Enabled", script.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.PPtr("MonoScript", "m_Script", scriptsFileIndex, scriptPathID);
    out.String("m_Name", std::string(), kMetaInnerField);
    for (const ScriptFieldValue& field : script.fields)
        WriteScriptFieldValue(field, objects, out);
}
} // namespace

int64_t GameObjectPathID(const SceneDescription& scene, size_t objectIndex, int64_t firstPathID)
{
    return firstPathID + ObjectsBefore(scene, objectIndex);
}

int64_t CollectScriptAssets(const GameDescription& game, int64_t firstPathID, ScriptAssetTable& table)
{
    int64_t next = firstPathID;
    for (const SceneDescription& scene : game.scenes)
    {
        for (const GameObjectDescription& object : scene.objects)
        {
            for (const ScriptComponentDescription& script : object.scripts)
            {
                if (table.scripts.count(script.FullClassName()) == 0)
                    table.scripts[script.FullClassName()] = ScriptAssetTable::Entry{next++, int(table.scripts.size())};
            }
        }
    }
    return next;
}

void WriteScriptAssets(const GameDescription& game, const ScriptAssetTable& table, SerializedFileWriter& file)
{
    for (const auto& [fullName, entry] : table.scripts)
    {
        const size_t dot = fullName.rfind('.');
        const std::string className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
        const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
        ObjectDataBuilder out("MonoScript", 4);
        // A player's script asset carries no source text.
        WriteTextAssetFields(className, std::string(), std::string(), out);
        out.Int("m_ExecutionOrder", 0, kScriptAssetFieldFlags);
        out.Begin("Hash128", "m_PropertiesHash", kScriptAssetFieldFlags);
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

int64_t WriteSceneObjects(const SceneDescription& scene, const GameDescription& game, const ScriptAssetTable& table,
                          int32_t scriptsFileIndex, int64_t firstPathID, SerializedFileWriter& file)
{
    FileScriptTypes types;
    SceneObjectPathIDs objects;
    for (size_t index = 0; index < scene.objects.size(); ++index)
        objects.emplace(scene.objects[index].name, GameObjectPathID(scene, index, firstPathID));
    int64_t pathID = firstPathID;
    for (size_t index = 0; index < scene.objects.size(); ++index)
    {
        const GameObjectDescription& object = scene.objects[index];
        const int64_t gameObject = pathID;
        {
            ObjectDataBuilder out("GameObject");
            WriteGameObject(game, object, gameObject, out);
            AddBuiltObject(file, pathID++, kClassIDGameObject, out, kClassIDGameObject);
        }
        {
            ObjectDataBuilder out("Transform");
            WriteTransform(scene, index, firstPathID, out);
            AddBuiltObject(file, pathID++, kClassIDTransform, out, kClassIDTransform);
        }
        for (const ScriptComponentDescription& script : object.scripts)
        {
            const ScriptAssetTable::Entry& asset = table.scripts.at(script.FullClassName());
            auto typeID = types.typeIDs.emplace(LayoutKey(script), -1 - int32_t(types.typeIDs.size())).first->second;
            auto tableIndex = types.tableIndex.find(script.FullClassName());
            if (tableIndex == types.tableIndex.end())
            {
                const int16_t added =
                    file.AddScriptType(LocalSerializedObjectIdentifier{scriptsFileIndex, asset.pathID});
                tableIndex = types.tableIndex.emplace(script.FullClassName(), added).first;
            }
            ObjectDataBuilder out("MonoBehaviour");
            WriteScriptComponent(script, gameObject, scriptsFileIndex, asset.pathID, objects, out);
            AddBuiltObject(file, pathID++, kClassIDMonoBehaviour, out, typeID, tableIndex->second);
        }
    }
    return pathID;
}
