/*
 * Reads a scene's render settings and its projector components from the JSON description into
 * plain records, and writes those records out in their stored layout. Render settings are read key
 * by key against a hand-written key list, while projectors go through a field table that also
 * yields their key list. Materials take two ways: a projector's material name is resolved as part
 * of reading, whereas the sky material is only kept by name here and reaches WriteRenderSettings
 * as a file index and path ID supplied by the caller.
 */
#include "Tools/GameBuilder/RenderSettingsWriters.h"
#include <iterator>

#include <string>
#include <utility>
#include <vector>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/MaterialAssets.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kProjectorOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// rgba must point at four floats that already hold the default, because without the key nothing is
// written to them.
void ReadColour(const json& object, const char* key, const Place& place, float* rgba)
{
    if (const json* value = Find(object, key))
        ReadNumbers(*value, key, place, rgba, 4);
}

void WriteNullPPtr(ObjectDataBuilder& out, const char* className, const char* name) { out.PPtr(className, name, 0, 0); }
} // namespace

void ReadRenderSettings(const json& given, const Place& scenePlace, RenderSettingsDescription& settings)
{
    // Faults in the fields are reported against this nested place. RequireObject gets the scene's
    // place instead, since it tests the object as a whole, and it comes before any key is looked
    // up.
    const Place place = scenePlace.Inside("renderSettings");
    RequireObject(given, scenePlace, "'renderSettings'");
    CheckKeys(given, place, KeyTables::kRenderSettings);
    // The numbers skip 2 between "trilight" and "flat", so they can't be derived from the order of
    // the names.
    settings.ambientMode = ReadNamedChoice(given, "ambientMode", place, settings.ambientMode,
                                           {{"skybox", 0}, {"trilight", 1}, {"flat", 3}});
    ReadColour(given, "ambientSkyColor", place, settings.ambientSkyColor);
    ReadColour(given, "ambientEquatorColor", place, settings.ambientEquatorColor);
    ReadColour(given, "ambientGroundColor", place, settings.ambientGroundColor);
    settings.ambientIntensity = ReadFloat(given, "ambientIntensity", place, settings.ambientIntensity, 0, 8);
    settings.fog = ReadBool(given, "fog", place, settings.fog);
    settings.fogMode = ReadNamedChoice(given, "fogMode", place, settings.fogMode,
                                       {{"linear", 1}, {"exponential", 2}, {"exponentialSquared", 3}});
    ReadColour(given, "fogColor", place, settings.fogColor);
    settings.fogDensity = ReadFloat(given, "fogDensity", place, settings.fogDensity, 0, 1);
    settings.fogStart = ReadFloat(given, "fogStart", place, settings.fogStart, -1.0e6, 1.0e6);
    settings.fogEnd = ReadFloat(given, "fogEnd", place, settings.fogEnd, -1.0e6, 1.0e6);
    // This is tested whatever the fog mode is, and even with fog off. Giving only a fogStart of
    // 400 leaves fogEnd at its default of 300, which is less than 400.01 and so a fault.
    if (settings.fogEnd < settings.fogStart + 0.01f)
        place.FailField("fogEnd", "must be at least 0.01 beyond 'fogStart'");
    // Without the key the name stays as it was, null clears it, and a non-empty string is kept. An
    // empty string is a fault, because an empty name is how the record says there is no sky
    // material. Whether such a material exists is not tested here.
    if (const json* skybox = Find(given, "skybox"))
    {
        if (!skybox->is_null() && (!skybox->is_string() || skybox->get<std::string>().empty()))
            place.FailField("skybox", "must be a material's name or null");
        settings.skybox = skybox->is_null() ? std::string() : skybox->get<std::string>();
    }
}

namespace
{
using Projector = ProjectorComponentDescription;
// OwnField entries are left to the callback in ReadProjectorComponent, so a new one needs a branch
// there for its value to reach the record. 'near' has to precede 'far', whose check uses the near
// value, and 'orthographic' is read together with 'near'.
constexpr FieldTable kProjectorFields(
    "Projector component", "\"type\": \"Projector\"",
    {
        OwnField<Projector>("type", "string", "\"Projector\""),
        MemberField("enabled", "boolean", "starts enabled", &Projector::enabled),
        OwnField<Projector>("near", "number", "near clip plane"),
        OwnField<Projector>("far", "number", "far clip plane"),
        MemberField("fieldOfView", "number", "field of view in degrees", &Projector::fieldOfView, 0.00001, 179),
        MemberField("aspectRatio", "number", "width over height", &Projector::aspectRatio, 0.00001, 1.0e6),
        OwnField<Projector>("orthographic", "boolean", "orthographic projection"),
        MemberField("orthographicSize", "number", "half height of an orthographic projection",
                    &Projector::orthographicSize, 0.00001, 1.0e6),
        MemberField("ignoreLayers", "integer", "layers not projected on (bit mask)", &Projector::ignoreLayers, 0,
                    0xFFFFFFFF),
        OwnField<Projector>("material", "string", "the projected material's resource path"),
    });
} // namespace

// Derived from the field table, so a key added to the table is listed without a second edit.
const KeyTable KeyTables::kProjector = kProjectorFields.Keys();

void ReadProjectorComponent(const json& component, const Place& place, const GameDescription& game,
                            ProjectorComponentDescription& projector)
{
    // The near plane's range depends on the projection, which is read with it.
    ReadFields(component, place, kProjectorFields, projector, [&](const std::string& key) {
        if (key == "near")
        {
            // The projection has to be known before the near plane is read, as it picks the lower
            // limit: a near plane of -5 is accepted for an orthographic projector, but a
            // perspective one needs at least 0.01.
            projector.orthographic = ReadBool(component, "orthographic", place, projector.orthographic);
            projector.nearClip =
                ReadFloat(component, "near", place, projector.nearClip, projector.orthographic ? -1.0e6 : 0.01, 1.0e6);
        }
        else if (key == "far")
        {
            // The wide range lets an orthographic projector have both planes behind it, such as
            // near -5 and far -1. For a perspective projector the comparison below sets the real
            // limit: with the default near plane of 0.1, far must reach about 0.11.
            projector.farClip = ReadFloat(component, "far", place, projector.farClip, -1.0e6, 1.0e6);
            if (projector.farClip < projector.nearClip + 0.01f)
                place.FailField("far", "must be at least 0.01 beyond 'near'");
        }
        else if (key == "material")
        {
            if (const json* material = Find(component, "material"))
            {
                if (!material->is_null() && (!material->is_string() || material->get<std::string>().empty()))
                    place.FailField("material", "must be a material's name or null");
                projector.material = material->is_null() ? std::string() : material->get<std::string>();
            }
        }
    });
    // Resolved only after all fields are read, when the name is final. An empty name skips the
    // lookup and leaves materialTarget as it was, which by default means no material. Otherwise
    // ResolveMaterialReference fills the target that WriteProjectorComponent later stores.
    if (!projector.material.empty() && !ResolveMaterialReference(game, projector.material, projector.materialTarget))
    {
        // The list serves only the spelling suggestion, so it is built only once the lookup has
        // failed. Built-in materials are known by name and the game's own by path, so both kinds
        // are offered.
        std::vector<std::string> known;
        for (const BuiltinMaterial& builtin : BuiltinMaterials())
            known.emplace_back(builtin.name);
        for (const MaterialAssetDescription& material : game.materials)
            known.push_back(material.path);
        place.FailField("material", "names '" + projector.material +
                                        "', which is neither a built-in material nor the path of one of the game's "
                                        "materials" +
                                        DidYouMean(projector.material, known));
    }
}

// The order of the calls is the stored order of the fields. settings.skybox is not used here: the
// caller passes the reference that name stands for, with path ID 0 for no sky.
void WriteRenderSettings(const RenderSettingsDescription& settings, int32_t skyboxFileIndex, int64_t skyboxPathID,
                         ObjectDataBuilder& out)
{
    out.Version(6);
    out.Bool("m_Fog", settings.fog);
    out.Align();
    out.Color("m_FogColor", settings.fogColor);
    out.Int("m_FogMode", settings.fogMode);
    out.Float("m_FogDensity", settings.fogDensity);
    out.Float("m_LinearFogStart", settings.fogStart);
    out.Float("m_LinearFogEnd", settings.fogEnd);
    out.Color("m_AmbientSkyColor", settings.ambientSkyColor);
    out.Color("m_AmbientEquatorColor", settings.ambientEquatorColor);
    out.Color("m_AmbientGroundColor", settings.ambientGroundColor);
    out.Float("m_AmbientIntensity", settings.ambientIntensity);
    out.Int("m_AmbientMode", settings.ambientMode);
    out.Align();
    // The file index counts only with a path ID. For file index 2 and path ID 0, both are written
    // as 0, so a missing sky is a plain null reference.
    out.PPtr("Material", "m_SkyboxMaterial", skyboxPathID != 0 ? skyboxFileIndex : 0, skyboxPathID);
    // From here to m_CustomReflection the values are fixed, as the description has no keys for
    // halos, flares or default reflections.
    out.Float("m_HaloStrength", 0.5f);
    out.Float("m_FlareStrength", 1.0f);
    out.Float("m_FlareFadeSpeed", 3.0f);
    WriteNullPPtr(out, "Texture2D", "m_HaloTexture");
    WriteNullPPtr(out, "Texture2D", "m_SpotCookie");
    out.Int("m_DefaultReflectionMode", 0);
    out.Int("m_DefaultReflectionResolution", 128);
    out.Int("m_ReflectionBounces", 1);
    out.Float("m_ReflectionIntensity", 1.0f);
    WriteNullPPtr(out, "Cubemap", "m_CustomReflection");
    // One name for each float of a probe, shared by both probes below. The array length, the count
    // of 27 passed to Floats and the size of the record's arrays have to agree.
    static const char* const kNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]",
                                           "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
                                           "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
                                           "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    out.Floats("SphericalHarmonicsL2", "m_AmbientProbe", kNames, settings.ambientProbe, 27);
    out.Floats("SphericalHarmonicsL2", "m_AmbientProbeInGamma", kNames, settings.ambientProbeInGamma, 27);
    WriteNullPPtr(out, "Cubemap", "m_GeneratedSkyboxReflection");
    WriteNullPPtr(out, "Object", "m_Sun");
}

void WriteProjectorComponent(const ProjectorComponentDescription& projector, int32_t materialFileIndex,
                             int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kProjectorOwnerLinkFlags);
    out.UInt8("m_Enabled", projector.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Version(2);
    out.Float("m_NearClipPlane", projector.nearClip);
    out.Float("m_FarClipPlane", projector.farClip);
    out.Float("m_FieldOfView", projector.fieldOfView);
    out.Float("m_AspectRatio", projector.aspectRatio);
    out.Bool("m_Orthographic", projector.orthographic);
    out.Align();
    out.Float("m_OrthographicSize", projector.orthographicSize);
    // The path ID comes from the resolved target but the file index from the caller, and the index
    // is dropped to 0 when there is no material, as for the sky.
    const int64_t materialPathID = projector.materialTarget.pathID;
    out.PPtr("Material", "m_Material", materialPathID != 0 ? materialFileIndex : 0, materialPathID);
    out.Begin("BitField", "m_IgnoreLayers");
    out.Version(2);
    out.UInt("m_Bits", projector.ignoreLayers, kMetaBitField | kMetaInnerField);
    out.End();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Kept by hand, unlike the projector's keys: ReadRenderSettings passes this table to CheckKeys
// before reading, so a key added to the reader must be added here too.
constexpr KeyInfo kRenderSettingsList[] = {
    {"ambientMode", "one of \"skybox\", \"trilight\", \"flat\"", "where ambient light comes from"},
    {"ambientSkyColor", "[r, g, b, a]", "ambient sky colour"},
    {"ambientEquatorColor", "[r, g, b, a]", "ambient horizon colour"},
    {"ambientGroundColor", "[r, g, b, a]", "ambient ground colour"},
    {"ambientIntensity", "number", "ambient brightness"},
    {"fog", "boolean", "fog on"},
    {"fogMode", "one of \"linear\", \"exponential\", \"exponentialSquared\"", "how fog thickens with distance"},
    {"fogColor", "[r, g, b, a]", "fog colour"},
    {"fogDensity", "number", "density of exponential fog"},
    {"fogStart", "number", "start of linear fog"},
    {"fogEnd", "number", "end of linear fog"},
    {"skybox", "string", "skybox material's resource path"},
};
} // namespace
// std::size takes the count from the list itself, so adding an entry needs no change here.
const KeyTable KeyTables::kRenderSettings = {"render settings", "a scene's \"renderSettings\"", kRenderSettingsList,
                                             std::size(kRenderSettingsList)};
