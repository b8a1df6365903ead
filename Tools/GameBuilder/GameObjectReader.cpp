// Reads a game object's own keys and its components; the transform, the camera and the scripts
// here, every other component through its row of the component table.
#include "Tools/GameBuilder/GameObjectReader.h"

#include <string>
#include <vector>
#include "Tools/GameBuilder/ComponentWriters.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Tools/GameBuilder/ScriptValueReader.h"
#include "Tools/GameBuilder/TextWriters.h"
#include "Tools/GameBuilder/UIWriters.h"
#include "Runtime/Foundation/Math/Quaternion.h"

using namespace DescriptionReading;

namespace
{
using ScriptRecord = ScriptComponentDescription;
// Rows made with MemberField carry a pointer to the member they fill. Rows made with OwnField
// carry none, so their values are read by the callback that ReadScriptComponent passes to
// ReadFields. A new OwnField row therefore needs a branch of its own in that callback.
constexpr FieldTable kScriptComponentFields(
    "Script component", "\"type\": \"Script\"",
    {
        OwnField<ScriptRecord>("type", "string", "\"Script\""),
        OwnField<ScriptRecord>("class", "string", "the script's class, namespace included"),
        MemberField("enabled", "boolean", "starts enabled", &ScriptRecord::enabled),
        OwnField<ScriptRecord>("fields", "object", "values of the script's serialized fields"),
    });

// The transform's values are the game object's own.
using TransformRecord = GameObjectDescription;
// Position and scale go straight into the game object. The two rotation keys are OwnField rows
// because both end in the same four numbers, object.rotation, and need conversion or checking
// first.
constexpr FieldTable kTransformFields(
    "Transform component", "\"type\": \"Transform\"",
    {
        OwnField<TransformRecord>("type", "string", "\"Transform\""),
        MemberField("position", "[x, y, z]", "local position", &TransformRecord::position),
        OwnField<TransformRecord>("rotation", "[x, y, z, w]", "local rotation as a quaternion"),
        OwnField<TransformRecord>("eulerAngles", "[x, y, z]", "local rotation in degrees"),
        MemberField("scale", "[x, y, z]", "local scale", &TransformRecord::scale),
    });

// "near" may lie behind the camera when it is orthographic; "far" lies beyond "near".
using CameraRecord = CameraDescription;
// The numbers closing a MemberField row are its lowest and highest accepted values: fieldOfView
// stays above 0 and below the flat angle of 180. cullingMask takes 32 bits, one for each layer
// from 0 to 31, so layer 5 alone is 32. Near and far are OwnField rows because their limits depend
// on other settings of the same camera.
constexpr FieldTable kCameraFields(
    "Camera component", "\"type\": \"Camera\"",
    {
        OwnField<CameraRecord>("type", "string", "\"Camera\""),
        MemberField("enabled", "boolean", "starts enabled", &CameraRecord::enabled),
        OwnField<CameraRecord>("clearFlags", "one of \"skybox\", \"solidColor\", \"depthOnly\", \"nothing\"",
                               "what is cleared before drawing"),
        MemberField("backgroundColor", "[r, g, b, a]", "clear colour", &CameraRecord::backgroundColor),
        OwnField<CameraRecord>("viewport", "[x, y, w, h]", "viewport rectangle (0-1)"),
        OwnField<CameraRecord>("near", "number", "near clip plane"),
        OwnField<CameraRecord>("far", "number", "far clip plane"),
        MemberField("fieldOfView", "number", "vertical field of view in degrees", &CameraRecord::fieldOfView, 0.00001,
                    179),
        MemberField("orthographic", "boolean", "orthographic projection", &CameraRecord::orthographic),
        MemberField("orthographicSize", "number", "half height of an orthographic view",
                    &CameraRecord::orthographicSize, 0.00001, 1.0e6),
        MemberField("depth", "number", "drawing order among cameras", &CameraRecord::depth, -1.0e6, 1.0e6),
        MemberField("cullingMask", "integer", "layers drawn (bit mask)", &CameraRecord::cullingMask, 0, 0xFFFFFFFFll),
        MemberField("renderingPath", "integer", "rendering path (-1: the settings')", &CameraRecord::renderingPath, -1,
                    3),
        MemberField("targetDisplay", "integer", "display drawn to", &CameraRecord::targetDisplay, 0, 7),
        MemberField("hdr", "boolean", "draw in high dynamic range", &CameraRecord::hdr),
        MemberField("occlusionCulling", "boolean", "use occlusion culling", &CameraRecord::occlusionCulling),
        MemberField("stereoConvergence", "number", "stereo convergence distance", &CameraRecord::stereoConvergence, 0,
                    1.0e6),
        MemberField("stereoSeparation", "number", "stereo eye separation", &CameraRecord::stereoSeparation, 0, 1.0e6),
    });

// Fills one script entry. The class name is split into class and namespace, and each entry of
// "fields" is turned into a value by ReadScriptFieldValue. A component without "fields" leaves
// script.fields as it came in.
void ReadScriptComponent(const json& component, const Place& place, ScriptComponentDescription& script)
{
    ReadFields(component, place, kScriptComponentFields, script, [&](const std::string& key) {
        if (key == "class")
        {
            const std::string fullName = ReadString(component, "class", place, true);
            // The last dot separates class from namespace, so "Game.UI.Menu" gives class "Menu" in
            // namespace "Game.UI", while "Menu" gives an empty namespace.
            const size_t dot = fullName.rfind('.');
            script.className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
            script.nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
            // An empty namespace is accepted only when there was no dot at all. "Game." fails for
            // its empty class and ".Menu" for its empty namespace.
            if (script.className.empty() || (dot != std::string::npos && script.nameSpace.empty()))
                place.FailField("class", "must name a C# class (\"Class\" or \"Namespace.Class\")");
        }
        else if (const json* fields = Find(component, "fields"))
        {
            if (!fields->is_object())
                place.FailField("fields", "must be an object of field names and values");
            for (auto it = fields->begin(); it != fields->end(); ++it)
                script.fields.push_back(ReadScriptFieldValue(it.key(), it.value(), place));
        }
    });
}

// Writes the pose into the object itself. With neither "rotation" nor "eulerAngles" given,
// object.rotation keeps the value it had on entry. Also used for a RectTransform, once
// ReadComponent has removed the layout keys.
void ReadTransform(const json& component, const Place& place, GameObjectDescription& object)
{
    // Both keys are looked up before ReadFields runs, because the branch for one has to know
    // whether the other is present.
    const json* rotation = Find(component, "rotation");
    const json* euler = Find(component, "eulerAngles");
    ReadFields(component, place, kTransformFields, object, [&](const std::string& key) {
        if (key == "rotation")
        {
            if (rotation != nullptr && euler != nullptr)
                place.FailField("eulerAngles", "gives the rotation a second time: use \"rotation\" or \"eulerAngles\"");
            if (rotation == nullptr)
                return;
            // The shape is tested here rather than left to ReadNumbers, so that someone who wrote
            // three angles under "rotation" is pointed to "eulerAngles".
            if (!rotation->is_array() || rotation->size() != 4)
                place.FailField("rotation",
                                "must be a quaternion [x, y, z, w] (or use \"eulerAngles\": [x, y, z] in degrees)");
            ReadNumbers(*rotation, "rotation", place, object.rotation, 4);
            const float* q = object.rotation;
            // Compares the squared length with 1, which needs no square root. [0, 0, 0.7071,
            // 0.7071] sums to about 0.99998 and passes; [0, 0, 0.7, 0.7] sums to 0.98 and fails.
            // The numbers are stored as given, not normalized.
            if (std::fabs(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] - 1.0f) > 0.001f)
                place.FailField("rotation", "must be a unit quaternion [x, y, z, w]");
        }
        else if (euler != nullptr)
        {
            // Degrees about x, y and z, applied z first, then x, then y, as the engine turns objects.
            float degrees[3];
            ReadNumbers(*euler, "eulerAngles", place, degrees, 3);
            const float toRadians = 3.14159265358979323846f / 180.0f;
            // The conversion works in radians. [0, 90, 0] becomes about 1.5708 about y and ends as
            // roughly [0, 0.7071, 0, 0.7071]. Normalizing afterwards removes the rounding error,
            // so this path needs no unit length check.
            Quaternionf q =
                EulerToQuaternion(Vector3f(degrees[0] * toRadians, degrees[1] * toRadians, degrees[2] * toRadians));
            q = Normalize(q);
            object.rotation[0] = q.x;
            object.rotation[1] = q.y;
            object.rotation[2] = q.z;
            object.rotation[3] = q.w;
        }
    });
}

void ReadCamera(const json& component, const Place& place, CameraDescription& camera)
{
    // The last branch takes any key not named before it, which is how "far" is reached. A new
    // OwnField row in kCameraFields needs its branch ahead of that one, or it would be handled as
    // "far".
    ReadFields(component, place, kCameraFields, camera, [&](const std::string& key) {
        if (key == "clearFlags")
        {
            const json* flags = Find(component, "clearFlags");
            if (flags == nullptr)
                return;
            // The order of these names is part of the stored value, since clearFlags is the index
            // plus one: "skybox" gives 1 and "nothing" gives 4. Reordering or inserting names
            // would change what gets written.
            static const char* const kNames[] = {"skybox", "solidColor", "depthOnly", "nothing"};
            const std::vector<std::string> names(std::begin(kNames), std::end(kNames));
            // A value that is not a string becomes an empty name, which matches nothing in the
            // list, so it ends in the same message as a misspelt one.
            const std::string name = flags->is_string() ? flags->get<std::string>() : std::string();
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end())
                place.FailField("clearFlags", "must be \"skybox\", \"solidColor\", \"depthOnly\" or \"nothing\"" +
                                                  DidYouMean(name, names));
            // Relies on FailField not returning: with an unknown name, found would be the end of
            // the list and this would store 5.
            camera.clearFlags = uint32_t(found - names.begin()) + 1;
        }
        else if (key == "viewport")
        {
            const json* value = Find(component, "viewport");
            if (value == nullptr)
                return;
            ReadNumbers(*value, "viewport", place, camera.viewport, 4);
            if (camera.viewport[2] <= 0 || camera.viewport[3] <= 0)
                place.FailField("viewport", "must have a positive width and height ([x, y, width, height] in 0..1)");
        }
        else if (key == "near")
        {
            // The projection is read from the JSON here because the "orthographic" row comes after
            // "near" in the table, so camera.orthographic may still hold its default. A near of -5
            // is accepted for an orthographic camera and refused for a perspective one, which
            // starts at 0.01.
            const bool orthographic = ReadBool(component, "orthographic", place, camera.orthographic);
            camera.nearClip = ReadFloat(component, "near", place, camera.nearClip, orthographic ? -1.0e6 : 0.01, 1.0e6);
        }
        else
        {
            camera.farClip = ReadFloat(component, "far", place, camera.farClip, -1.0e6, 1.0e6);
            // Compares with the near plane already stored, so "near" must be handled before "far",
            // as the table lists them. With near at 0.3, a far of 0.305 fails and 0.5 passes.
            if (camera.farClip < camera.nearClip + 0.01f)
                place.FailField("far", "must be at least 0.01 beyond 'near'");
        }
    });
}

// The index of the object the "parent" key names among those read before (-1: a root).
int ReadParent(const json& given, const SceneDescription& scene, const Place& place)
{
    // A missing key and an explicit null mean the same: the object is a root.
    const json* parent = Find(given, "parent");
    if (parent == nullptr || parent->is_null())
        return -1;
    if (!parent->is_string())
        place.FailField("parent", "must be the name of an object listed before it, or null");
    const std::string parentName = parent->get<std::string>();
    // The search goes on after a match so that a second object of that name is noticed. With A, B,
    // A read before, parent "B" gives 1 and parent "A" fails. Repeated names are refused here only
    // when a child refers to them.
    int found = -1;
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        if (scene.objects[i].name != parentName)
            continue;
        if (found >= 0)
            place.FailField("parent", "names '" + parentName + "', which more than one object of the scene is called");
        found = int(i);
    }
    // Only objects already in the scene are searched, so an object cannot name itself or a later
    // one. Parents thus come before their children in the list, and no cycle can form.
    if (found < 0)
        place.FailField("parent", "names '" + parentName + "', which is not an object listed before it");
    return found;
}

// One entry of "components"; sawTransform tells whether the object's transform was read already.
void ReadComponent(const json& component, const GameDescription& game, const SceneDescription& scene,
                   const Place& place, bool& sawTransform, GameObjectDescription& object)
{
    const std::vector<ComponentWriter>& rows = ComponentWriters();
    if (!component.is_object())
        place.FailField("components", "must hold objects");
    // Counts the components read so far, each flag adding 0 or 1, to give a position to an entry
    // whose type is not known yet. After a transform and two scripts, the next one is reported as
    // component #4.
    const size_t read = object.scripts.size() + sawTransform + object.hasCamera + object.components.size();
    const std::string type =
        ReadString(component, "type", place.Inside("component #" + std::to_string(read + 1)), true);
    if (type == "Transform" || type == "RectTransform")
    {
        const Place componentPlace = place.Inside("component " + type);
        // Transform and RectTransform share the flag, so one of each is refused just like two of
        // the same.
        if (sawTransform)
            componentPlace.Fail("a game object has only one Transform");
        sawTransform = true;
        if (type == "RectTransform")
        {
            object.hasRectTransform = true;
            ReadRectLayout(component, componentPlace, object.rectLayout);
            // The pose keys are the Transform's.
            json pose = component;
            // The layout keys have no row in kTransformFields and would be reported as unknown
            // there, so they are taken out of a copy. A key added to the rect layout has to be
            // added to this list too.
            for (const char* key : {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"})
                pose.erase(key);
            ReadTransform(pose, componentPlace, object);
        }
        else
            ReadTransform(component, componentPlace, object);
    }
    else if (type == "Script")
    {
        ScriptComponentDescription script;
        const json* className = Find(component, "class");
        // Messages name the script by its class. When "class" is missing or is not a string, the
        // plain label stands in and ReadScriptComponent reports the fault.
        const std::string label =
            className != nullptr && className->is_string() ? className->get<std::string>() : "Script";
        ReadScriptComponent(component, place.Inside("component " + label), script);
        // Scripts are appended without a check for repeats, so one object may carry several, even
        // of the same class.
        object.scripts.push_back(script);
    }
    else if (type == "Camera")
    {
        const Place componentPlace = place.Inside("component Camera");
        if (object.hasCamera)
            componentPlace.Fail("a game object has at most one Camera");
        object.hasCamera = true;
        ReadCamera(component, componentPlace, object.camera);
    }
    else if (const int row = FindComponentWriter(type); row >= 0)
    {
        const ComponentWriter& writer = rows[size_t(row)];
        const Place componentPlace = place.Inside(std::string("component ") + writer.type);
        // Only rows marked single refuse a second component of their type; the others may repeat
        // on one object.
        if (writer.single && HasComponent(object, writer.type))
            componentPlace.Fail(std::string("a game object has at most one ") + writer.type);
        writer.read(component, componentPlace, ComponentReadContext{game, scene}, object);
    }
    else
    {
        // The types handled by the branches above are not taken from the table, so they are added
        // by hand. The full list serves both the spelling suggestion and the message.
        std::vector<std::string> known = {"Transform", "Camera", "Script"};
        for (const ComponentWriter& writer : rows)
            known.push_back(writer.type);
        known.push_back("RectTransform");
        std::string list;
        // Joins the names with commas and puts " or " before the last, as in "Transform, Camera,
        // Script or RectTransform" if the table had no rows.
        for (size_t i = 0; i < known.size(); ++i)
            list += (i == 0 ? "" : i + 1 == known.size() ? " or " : ", ") + known[i];
        place.Fail("component type '" + type + "' is not one the builder writes" + DidYouMean(type, known) +
                   "; it writes " + list);
    }
}

// A text mesh is drawn by its object's mesh renderer, whose first material slot, left empty,
// the text mesh fills with its font's material when it wakes. Without a renderer, or with one
// holding no slot, the text would draw nothing: the builder adds what is missing.
void AddTextMeshRenderer(GameObjectDescription& object)
{
    if (FindComponent<TextMeshDescription>(object) == nullptr)
        return;
    MeshRendererDescription* renderer = FindComponent<MeshRendererDescription>(object);
    if (renderer == nullptr)
        renderer = &AddComponent<MeshRendererDescription>(object, "MeshRenderer");
    // A renderer that already lists materials is left alone. Otherwise both lists get one default
    // entry, so the empty slot has its target at the same index.
    if (renderer->materials.empty())
    {
        renderer->materials.emplace_back();
        renderer->materialTargets.emplace_back();
    }
}
} // namespace

// Fills object from one entry of "objects". The scene is only read, for the parent search and the
// numbering, so adding the finished object to it is left to the caller.
void ReadGameObject(const json& given, const GameDescription& game, const SceneDescription& scene,
                    const Place& scenePlace, GameObjectDescription& object)
{
    RequireObject(given, scenePlace, "every entry of 'objects'");
    // Until the name is known, the object is reported by its position: with two objects in the
    // scene, this one is object #3. Later messages use the name.
    object.name =
        ReadString(given, "name", scenePlace.Inside("object #" + std::to_string(scene.objects.size() + 1)), true);
    const Place place = scenePlace.Inside("object '" + object.name + "'");
    CheckKeys(given, place, KeyTables::kGameObject);
    object.layer = uint32_t(ReadInteger(given, "layer", place, 0, 0, 31));
    object.tag = ReadString(given, "tag", place, false, "Untagged");
    // The default "Untagged" goes through the same lookup as a tag given in the description; a
    // negative number means the name is unknown.
    if (TagNumberForName(game, object.tag) < 0)
        place.FailField("tag", "names the unknown tag '" + object.tag + "' (add it to 'tags')");
    object.active = ReadBool(given, "active", place, true);
    object.parent = ReadParent(given, scene, place);
    if (const json* components = Find(given, "components"))
    {
        if (!components->is_array())
            place.FailField("components", "must be an array");
        // Lives outside the loop because it must carry over from one component to the next, and
        // starts afresh for each object.
        bool sawTransform = false;
        for (const json& component : *components)
            ReadComponent(component, game, scene, place, sawTransform, object);
    }
    // Runs after all components are read, since a MeshRenderer may be listed after the text mesh.
    // Run earlier, it could add a renderer that the description itself still goes on to give.
    AddTextMeshRenderer(object);
}

// The key lists are derived from the field tables, so a row added there is accepted as a key
// without a second edit. They are defined in this file because the tables are local to it.
const KeyTable KeyTables::kScriptComponent = kScriptComponentFields.Keys();
const KeyTable KeyTables::kTransform = kTransformFields.Keys();
const KeyTable KeyTables::kCamera = kCameraFields.Keys();
