/*
 * Reads the UI components of a game description into plain records and writes those records out as
 * stored objects. One field table per component drives its reader and also supplies the key table
 * published for it. Values that need more than a plain copy, such as a canvas's sorting layer, are
 * handled by a callback during reading. A canvas's camera is kept as a name when read, checked
 * against the scene's objects by a separate pass, and turned into a path ID on writing, so that
 * check has to come before the canvas is written. The writers emit fields in a fixed order with
 * explicit alignment, which is the stored layout itself.
 */
#include "Tools/GameBuilder/UIWriters.h"
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"

using namespace DescriptionReading;

namespace
{
// Flags for the link from a component back to its game object, shared by the canvas, canvas group
// and canvas renderer writers.
constexpr uint32_t kUIOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// The layout keys, listed with the pose keys the Transform's table reads.
using Layout = RectLayoutDescription;
// The pose keys have no member in the layout record. They are listed so that they count as keys of
// this component, while their values are left to the Transform's reading.
constexpr FieldTable kRectTransformFields(
    "RectTransform component", "\"type\": \"RectTransform\"",
    {
        OwnField<Layout>("type", "string", "\"RectTransform\""),
        OwnField<Layout>("position", "[x, y, z]", "local position (x and y follow from the layout)"),
        OwnField<Layout>("rotation", "[x, y, z, w]", "local rotation as a quaternion"),
        OwnField<Layout>("eulerAngles", "[x, y, z]", "local rotation in degrees"),
        OwnField<Layout>("scale", "[x, y, z]", "local scale"),
        MemberField("anchorMin", "[x, y]", "lower left anchor, normalised in the parent's rectangle",
                    &Layout::anchorMin),
        MemberField("anchorMax", "[x, y]", "upper right anchor, normalised in the parent's rectangle",
                    &Layout::anchorMax),
        MemberField("anchoredPosition", "[x, y]", "the pivot's place relative to the anchors",
                    &Layout::anchoredPosition),
        MemberField("sizeDelta", "[x, y]", "the size beyond the distance between the anchors", &Layout::sizeDelta),
        MemberField("pivot", "[x, y]", "the point of the rectangle it is placed around, normalised", &Layout::pivot),
    });

// The numbers are what the record holds and what is written as m_RenderMode.
constexpr FieldChoice kCanvasRenderModes[] = {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}};

// The sorting layer has no member entry because its name must also be resolved to an ID, which the
// reader's callback does. The limits of the sorting order are those of the 16-bit integer it is
// kept in.
constexpr FieldTable kCanvasFields(
    "Canvas component", "\"type\": \"Canvas\"",
    {
        OwnField<CanvasDescription>("type", "string", "\"Canvas\""),
        MemberField("enabled", "boolean", "starts enabled", &CanvasDescription::enabled),
        ChoiceField("renderMode", "string", "ScreenSpaceOverlay, ScreenSpaceCamera or WorldSpace",
                    &CanvasDescription::renderMode, kCanvasRenderModes),
        MemberField("camera", "string", "object whose Camera a screen-space camera canvas stands in front of",
                    &CanvasDescription::camera),
        MemberField("planeDistance", "number", "distance from the camera", &CanvasDescription::planeDistance, -1e6,
                    1e6),
        MemberField("pixelPerfect", "boolean", "snap elements to whole pixels", &CanvasDescription::pixelPerfect),
        MemberField("receivesEvents", "boolean", "takes part in the UI's events", &CanvasDescription::receivesEvents),
        MemberField("overrideSorting", "boolean", "a nested canvas sorts as a top-level one",
                    &CanvasDescription::overrideSorting),
        MemberField("overridePixelPerfect", "boolean", "a nested canvas takes its parent's pixel-perfect setting",
                    &CanvasDescription::overridePixelPerfect),
        OwnField<CanvasDescription>("sortingLayer", "string", "sorting layer name"),
        MemberField("sortingOrder", "integer", "order within the sorting layer", &CanvasDescription::sortingOrder,
                    -32768, 32767),
    });

using Group = CanvasGroupDescription;
// Apart from "type", every key maps straight to a member, so reading a group needs no callback.
constexpr FieldTable kCanvasGroupFields(
    "CanvasGroup component", "\"type\": \"CanvasGroup\"",
    {
        OwnField<Group>("type", "string", "\"CanvasGroup\""),
        MemberField("enabled", "boolean", "starts enabled", &Group::enabled),
        MemberField("alpha", "number", "opacity of everything below, 0 to 1", &Group::alpha, 0, 1),
        MemberField("interactable", "boolean", "the elements below take input", &Group::interactable),
        MemberField("blocksRaycasts", "boolean", "the elements below take part in hit tests", &Group::blocksRaycasts),
        MemberField("ignoreParentGroups", "boolean", "the groups above leave this one alone",
                    &Group::ignoreParentGroups),
    });

// An empty record, for a component that has no values of its own but still goes through a field
// table.
struct NoFields
{
};
constexpr FieldTable kCanvasRendererFields("CanvasRenderer component", "\"type\": \"CanvasRenderer\"",
                                           {
                                               OwnField<NoFields>("type", "string", "\"CanvasRenderer\""),
                                           });

// The index of the first object with the name, or the number of objects when there is none. When
// several objects share a name, the earliest one in the scene is meant, both in the camera check
// and in the writing.
size_t ObjectNamed(const SceneDescription& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
            return i;
    return scene.objects.size();
}
} // namespace

// Taken from the same tables the readers use, so a key added to a table above is published here
// without a second list to maintain.
const KeyTable KeyTables::kRectTransform = kRectTransformFields.Keys();
const KeyTable KeyTables::kCanvas = kCanvasFields.Keys();
const KeyTable KeyTables::kCanvasGroup = kCanvasGroupFields.Keys();
const KeyTable KeyTables::kCanvasRenderer = kCanvasRendererFields.Keys();

// The callback does nothing on purpose: the keys without a member here are the type and the pose.
void ReadRectLayout(const json& component, const Place& place, RectLayoutDescription& layout)
{
    ReadFields(component, place, kRectTransformFields, layout, [](const std::string&) {});
}

// The order of these calls is the order in the stored object, and they come after the Transform's
// fields.
void WriteRectLayout(const RectLayoutDescription& layout, ObjectDataBuilder& out)
{
    out.Vector2("m_AnchorMin", layout.anchorMin);
    out.Vector2("m_AnchorMax", layout.anchorMax);
    out.Vector2("m_AnchoredPosition", layout.anchoredPosition);
    out.Vector2("m_SizeDelta", layout.sizeDelta);
    out.Vector2("m_Pivot", layout.pivot);
}

void ReadCanvasComponent(const json& component, const Place& place, const GameDescription& game,
                         CanvasDescription& canvas)
{
    // Kept because the camera's name can be checked only once the scene's objects are known; a
    // fault found then can still point at this component.
    canvas.place = place;
    ReadFields(component, place, kCanvasFields, canvas, [&](const std::string& key) {
        if (key != "sortingLayer")
            return;
        canvas.sortingLayer = ReadString(component, "sortingLayer", place, false);
        // An empty name means the default layer, ID 0, without a lookup. A canvas without the key
        // keeps the same ID from the record's default.
        canvas.sortingLayerID = canvas.sortingLayer.empty() ? 0 : SortingLayerUniqueID(game, canvas.sortingLayer);
        // A negative ID marks a name that is not among the game's sorting layers; the message then
        // suggests a similar known name.
        if (canvas.sortingLayerID < 0)
        {
            const std::vector<std::string> known = SortingLayerNames(game);
            place.FailField("sortingLayer", "names '" + canvas.sortingLayer +
                                                "', which is not one of the sorting layers" +
                                                DidYouMean(canvas.sortingLayer, known));
        }
    });
}

// Checks any camera name given, whatever the render mode. A canvas without a name passes, even in
// ScreenSpaceCamera mode, and is written with a null camera link.
void CheckCanvasCameras(const SceneDescription& scene)
{
    for (const GameObjectDescription& object : scene.objects)
    {
        const CanvasDescription* canvas = FindComponent<CanvasDescription>(object);
        if (canvas == nullptr || canvas->camera.empty())
            continue;
        const size_t found = ObjectNamed(scene, canvas->camera);
        // The next test uses the index found, so it relies on this failure not returning.
        if (found == scene.objects.size())
            canvas->place.FailField("camera", "names '" + canvas->camera + "', which is no game object of the scene");
        if (!scene.objects[found].hasCamera)
            canvas->place.FailField("camera", "names '" + canvas->camera + "', which has no Camera");
    }
}

// Expects a scene that has passed CheckCanvasCameras, since the camera's name is looked up again
// here without testing for a miss.
void WriteCanvasComponent(const CanvasDescription& canvas, const SceneDescription& scene, const SceneLayout& layout,
                          int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The layout's camera path IDs are indexed like the scene's objects, so the object's index
    // picks its Camera component. Path ID 0 stands for no camera.
    const int64_t camera = canvas.camera.empty() ? 0 : layout.cameras[ObjectNamed(scene, canvas.camera)];
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kUIOwnerLinkFlags);
    // The enabled state is a single byte flagged as a boolean; the alignment after it puts the
    // render mode back on an aligned offset.
    out.UInt8("m_Enabled", canvas.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Int("m_RenderMode", canvas.renderMode);
    out.PPtr("Camera", "m_Camera", 0, camera);
    out.Float("m_PlaneDistance", canvas.planeDistance);
    out.Bool("m_PixelPerfect", canvas.pixelPerfect);
    out.Bool("m_ReceivesEvents", canvas.receivesEvents);
    out.Bool("m_OverrideSorting", canvas.overrideSorting);
    out.Bool("m_OverridePixelPerfect", canvas.overridePixelPerfect);
    // Closes the run of booleans so that the layer ID starts aligned. Adding or removing a flag
    // above changes the stored layout.
    out.Align();
    out.Int("m_SortingLayerID", canvas.sortingLayerID);
    const int16_t order = canvas.sortingOrder;
    // Written as a raw leaf with its type name and size, so that it takes two bytes and not the
    // four of an Int.
    out.Leaf("SInt16", "m_SortingOrder", &order, sizeof(order));
}

// Keys that are not given leave the record's defaults: enabled, fully opaque, interactable,
// blocking raycasts and subject to the groups above.
void ReadCanvasGroupComponent(const json& component, const Place& place, CanvasGroupDescription& group)
{
    ReadFields(component, place, kCanvasGroupFields, group);
}

// Starts like a canvas, with owner link, enabled byte and alignment, then the group's own values.
// The last alignment pads the three booleans at the end of the object.
void WriteCanvasGroupComponent(const CanvasGroupDescription& group, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kUIOwnerLinkFlags);
    out.UInt8("m_Enabled", group.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Float("m_Alpha", group.alpha);
    out.Bool("m_Interactable", group.interactable);
    out.Bool("m_BlocksRaycasts", group.blocksRaycasts);
    out.Bool("m_IgnoreParentGroups", group.ignoreParentGroups);
    out.Align();
}

// The record is thrown away afterwards. Going through ReadFields treats the component's keys as
// those of the other components are treated, though nothing is kept.
void ReadCanvasRendererComponent(const json& component, const Place& place)
{
    NoFields none;
    ReadFields(component, place, kCanvasRendererFields, none);
}

// The owner link is the whole stored object; unlike a canvas or a group it has no enabled byte.
void WriteCanvasRendererComponent(int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kUIOwnerLinkFlags);
}
