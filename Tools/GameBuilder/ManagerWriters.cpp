/*
 * Writes the fields of a game's global managers into an ObjectDataBuilder, one call for each
 * field, so the order of the calls is the stored order of the fields. The values come from the
 * game description or from tables built beforehand, mixed with constants for what a description
 * can't set. The writers share no state and can run in any order. What they have in common is the
 * element callback of out.Array, which may also be run with an index past the last element, to
 * describe the element's layout. A callback that reads a list must then make the same calls with
 * default values.
 */
#include "Tools/GameBuilder/ManagerWriters.h"
#include <algorithm>
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Runtime/Input/KeyCodes.h"

#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RunOnLoadMethods.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"

namespace
{
// The index guard answers the describing call with an empty string, so an empty list still gives
// the type of its elements. metaFlags goes to the array as a whole, not to the strings inside it.
void StringVector(ObjectDataBuilder& out, const char* name, const std::vector<std::string>& values,
                  uint32_t metaFlags = 0)
{
    out.Array(
        "vector", name, values.size(),
        [&](size_t i) { out.String("data", i < values.size() ? values[i] : std::string()); }, metaFlags);
}
} // namespace

// A scene named "Main" is listed as "Assets/Main.scene". The name goes in unchanged, so a slash in
// it becomes a folder of the path.
std::string ScenePathInBuildSettings(const std::string& sceneName) { return "Assets/" + sceneName + ".scene"; }

// Only the values read from s, the two names and the cursor depend on the description; the rest is
// the same for every game. An Align closes a run of bools so that the next field begins at an
// aligned offset. A bool added to a run has to go in front of the Align that ends it, or the
// fields behind it shift.
void WritePlayerSettings(const GameDescription& game, int32_t resourcesFile, ObjectDataBuilder& out)
{
    const GameSettings& s = game.settings;
    out.Version(6);
    out.Bool("AndroidProfiler", false);
    out.Align();
    out.Int("defaultScreenOrientation", 4);
    out.Int("targetDevice", 2);
    out.Int("targetGlesGraphics", -1);
    out.Int("targetIOSGraphics", -1);
    out.Int("targetResolution", 0);
    out.Int("accelerometerFrequency", 60);
    out.Align();
    out.String("companyName", game.companyName);
    out.String("productName", game.productName);
    out.String("cloudProjectId", std::string());
    // The reference needs both a texture that is found and a file to point into. With
    // resourcesFile 0 the path ID would refer to an object of "mainData" itself, so either one
    // missing stores the null pair 0, 0.
    const int cursor = s.defaultCursor.empty() ? -1 : FindTextureIndex(game, s.defaultCursor);
    if (cursor >= 0 && resourcesFile != 0)
        out.PPtr("Texture2D", "defaultCursor", resourcesFile, TextureAssetPathID(game, size_t(cursor)));
    else
        out.PPtr("Texture2D", "defaultCursor", 0, 0);
    out.Vector2("cursorHotspot", s.cursorHotspot);
    out.Int("defaultScreenWidth", s.defaultScreenWidth);
    out.Int("defaultScreenHeight", s.defaultScreenHeight);
    out.Int("defaultScreenWidthWeb", 960);
    out.Int("defaultScreenHeightWeb", 600);
    out.Int("m_RenderingPath", s.renderingPath);
    out.Int("m_MobileRenderingPath", 1);
    out.Int("m_ActiveColorSpace", s.colorSpace);
    out.Bool("m_MTRendering", true);
    out.Bool("m_MobileMTRendering", false);
    out.Bool("m_UseDX11", true);
    out.Bool("m_Stereoscopic3D", false);
    out.Align();
    out.Int("iosShowActivityIndicatorOnLoading", -1);
    out.Int("androidShowActivityIndicatorOnLoading", -1);
    out.Int("iosAppInBackgroundBehavior", 0);
    out.Int("displayResolutionDialog", s.displayResolutionDialog);
    // Six bools in stored order, with landscape right before landscape left.
    // disableDepthAndStencilBuffers is the seventh of the run, and only then comes the Align.
    for (const char* autorotation :
         {"allowedAutorotateToPortrait", "allowedAutorotateToPortraitUpsideDown", "allowedAutorotateToLandscapeRight",
          "allowedAutorotateToLandscapeLeft", "useOSAutorotation", "use32BitDisplayBuffer"})
        out.Bool(autorotation, true);
    out.Bool("disableDepthAndStencilBuffers", false);
    out.Align();
    out.Bool("defaultIsFullScreen", s.defaultIsFullScreen);
    out.Bool("defaultIsNativeResolution", true);
    out.Bool("runInBackground", s.runInBackground);
    out.Bool("captureSingleScreen", false);
    out.Bool("Override IPod Music", false);
    out.Bool("Prepare IOS For Recording", false);
    out.Bool("submitAnalytics", false);
    out.Bool("usePlayerLog", s.usePlayerLog);
    out.Bool("bakeCollisionMeshes", false);
    out.Bool("forceSingleInstance", s.forceSingleInstance);
    out.Bool("resizableWindow", s.resizableWindow);
    out.Bool("gpuSkinning", s.gpuSkinning);
    // These five continue the run of bools that began at defaultIsFullScreen and ends with
    // visibleInBackground, so no Align may come between.
    for (const char* console : {"xboxPIXTextureCapture", "xboxEnableAvatar", "xboxEnableKinect",
                                "xboxEnableKinectAutoTracking", "xboxEnableFitness"})
        out.Bool(console, false);
    out.Bool("visibleInBackground", false);
    out.Align();
    out.Int("macFullscreenMode", 2);
    out.Int("d3d9FullscreenMode", 1);
    out.Int("d3d11FullscreenMode", 1);
    out.Align();
    out.UInt("xboxSpeechDB", 0);
    out.Bool("xboxEnableHeadOrientation", false);
    out.Bool("xboxEnableGuest", false);
    out.Align();
    out.Int("xboxOneResolution", 0);
    out.Align();
    out.PPtr("Texture2D", "ps3SplashScreen", 0, 0);
    out.Int("videoMemoryForVertexBuffers", 0);
    out.Int("psp2PowerMode", 0);
    out.Bool("psp2AcquireBGM", true);
    out.Align();
    // The ratios are bools inside a structure of their own. The Align stands before End, so the
    // padding is part of that structure.
    out.Begin("AspectRatios", "m_SupportedAspectRatios");
    for (const char* ratio : {"4:3", "5:4", "16:10", "16:9", "Others"})
        out.Bool(ratio, true);
    out.Align();
    out.End();
    // A fixed text, not put together from companyName and productName.
    out.String("bundleIdentifier", "com.Company.ProductName");
    out.String("bundleVersion", "1.0");
    // Stored with no elements; the callback is there to give the element's type, a null object
    // reference.
    out.Array("vector", "preloadedAssets", 0, [&](size_t) { out.PPtr("Object", "data", 0, 0); });
    out.Bool("metroEnableIndependentInputSource", false);
    out.Bool("metroEnableLowLatencyPresentationAPI", false);
    out.Bool("xboxOneDisableKinectGpuReservation", false);
    out.Align();
}

void WriteTimeManager(const GameSettings& settings, ObjectDataBuilder& out)
{
    out.Float("Fixed Timestep", settings.fixedTimestep, kMetaStoredHint);
    out.Float("Maximum Allowed Timestep", settings.maximumAllowedTimestep, kMetaStoredHint);
    out.Float("m_TimeScale", settings.timeScale, kMetaStoredHint);
}

// prefabs is taken by value because it is sorted here, which leaves the caller's list in its own
// order.
void WriteNetworkManager(const GameSettings& settings, int32_t resourcesFile, std::vector<NetworkPrefab> prefabs,
                         ObjectDataBuilder& out)
{
    out.Int("m_DebugLevel", settings.networkDebugLevel);
    out.Float("m_Sendrate", settings.networkSendRate);
    // Every network prefab under its GUID (the map is stored ordered by the GUID's words).
    std::sort(prefabs.begin(), prefabs.end(),
              [](const NetworkPrefab& a, const NetworkPrefab& b) { return a.guid < b.guid; });
    out.Array(
        "map", "m_AssetToPrefab", prefabs.size(),
        [&](size_t i) {
            // The describing index is no position in prefabs, so the zeros have to be chosen
            // before prefabs[i] is touched. The layout written is the same in both cases.
            const bool described = i == ObjectDataBuilder::kDescribeElement;
            out.Begin("pair", "data");
            out.Begin("GUID", "first");
            const char* const words[] = {"data[0]", "data[1]", "data[2]", "data[3]"};
            for (size_t w = 0; w < 4; ++w)
                out.UInt(words[w], described ? 0 : prefabs[i].guid[w]);
            out.End();
            // The prefabs lie in the resources' file and not beside this manager, so a path ID
            // needs resourcesFile next to it to mean the right object.
            out.PPtr("GameObject", "second", described ? 0 : resourcesFile, described ? 0 : prefabs[i].pathID);
            out.End();
        },
        kMetaInnerField);
}

// levels is written in the order given, which is the build order, so it must not be sorted on the
// way. The four bools after the lists form one run, closed by a single Align.
void WriteBuildSettings(const GameSettings& settings, const std::vector<std::string>& levels, ObjectDataBuilder& out)
{
    out.Version(2);
    StringVector(out, "levels", levels);
    StringVector(out, "preloadedPlugins", settings.preloadedPlugins);
    out.Bool("enableDynamicBatching", settings.enableDynamicBatching);
    out.Bool("isDebugBuild", settings.isDebugBuild);
    out.Bool("usesOnMouseEvents", true);
    out.Bool("hasClusterRendering", false);
    out.Align();
    out.String("m_Version", settings.version);
    out.String("m_AuthToken", std::string());
    // Both hash maps are stored without entries, and their callbacks give only the layout of a
    // pair: a number and a hash here, two hashes in the map below.
    out.Array("map", "runtimeClassHashes", 0, [&](size_t) {
        out.Begin("pair", "data");
        out.Int("first", 0);
        out.Hash128Zero("second");
        out.End();
    });
    out.Array("map", "scriptHashes", 0, [&](size_t) {
        out.Begin("pair", "data");
        out.Hash128Zero("first");
        out.Hash128Zero("second");
        out.End();
    });
}

// Writes three lists: the tags, the layers and the sorting layers. The layer list has 32 entries
// whatever the game describes, while the other two are as long as the game makes them.
void WriteTagManager(const GameDescription& game, ObjectDataBuilder& out)
{
    out.Version(2);
    StringVector(out, "tags", game.tags, kMetaStoredHint);
    // The built-in layers are named by the player itself; the game names none of its own.
    StringVector(out, "layers", std::vector<std::string>(32), kMetaStoredHint);
    // There has to be at least one sorting layer, since the describing call borrows the first name
    // of the list.
    const std::vector<std::string> layers = SortingLayerNames(game);
    out.Array("vector", "m_SortingLayers", layers.size(), [&](size_t i) {
        const std::string& name = i < layers.size() ? layers[i] : layers.front(); // the described element
        out.Begin("SortingLayerEntry", "data");
        out.String("name", name);
        // The ID is asked for by name and not by index, so the describing call, which holds the
        // borrowed name, gets an ID as well.
        out.UInt("uniqueID", uint32_t(SortingLayerUniqueID(game, name)));
        out.End();
    });
}

// The scripts are in "mainData" like this manager, hence file index 0 beside their path IDs. An
// assembly is known by its position, so assemblies must keep its order and its empty entry:
// dropping that one would move every later assembly down by one.
void WriteMonoManager(const std::vector<int64_t>& scriptPathIDs, const std::vector<std::string>& assemblies,
                      ObjectDataBuilder& out)
{
    out.Version(2);
    out.Array("set", "m_Scripts", scriptPathIDs.size(),
              [&](size_t i) { out.PPtr("MonoScript", "data", 0, i < scriptPathIDs.size() ? scriptPathIDs[i] : 0); });
    StringVector(out, "m_AssemblyNames", assemblies);
}

// The tables point at one another by index. A class gives the positions of its assembly and its
// namespace in the two string lists and the range of its methods, and a method gives the position
// of its class. A class with firstMethod 3 and methodCount 2, for example, owns methods 3 and 4.
// Sorting or filtering one list here would break the links from the others.
void WriteRuntimeInitializeOnLoadManager(const RunOnLoadTables& tables, ObjectDataBuilder& out)
{
    StringVector(out, "m_AssemblyNames", tables.assemblyNames);
    StringVector(out, "m_NamespaceNames", tables.namespaceNames);
    out.Align();
    // The default entry for the describing call. It is a named object outside the callback, so
    // that the reference taken inside can bind to it or to a list element without a copy.
    const RunOnLoadTables::Class noClass;
    out.Array("vector", "m_ClassInfos", tables.classes.size(), [&](size_t i) {
        const RunOnLoadTables::Class& entry = i < tables.classes.size() ? tables.classes[i] : noClass;
        out.Begin("ClassInfo", "data");
        out.Int("m_AssemblyNameIndex", entry.assemblyIndex);
        out.Int("m_NamespaceIndex", entry.namespaceIndex);
        out.Align();
        out.String("m_ClassName", entry.name);
        out.Align();
        out.Int("m_NumOfMethods", entry.methodCount);
        out.Int("m_MethodIndex", entry.firstMethod);
        out.Align();
        out.Bool("m_IsKavriClass", entry.isEngine);
        out.Align();
        out.End();
    });
    out.Align();
    // The same for methods: the default entry must exist for as long as the callback can run.
    const RunOnLoadTables::Method noMethod;
    out.Array("vector", "m_ClassMethodInfos", tables.methods.size(), [&](size_t i) {
        const RunOnLoadTables::Method& method = i < tables.methods.size() ? tables.methods[i] : noMethod;
        out.Begin("ClassMethodInfo", "data");
        out.Int("m_ClassIndex", method.classIndex);
        out.String("m_MethodName", method.name);
        out.Align();
        out.Int("m_OrderNumber", method.orderNumber);
        out.Align();
        out.End();
    });
    out.Align();
    // The two order lists differ only in name and source, so one loop writes both, the engine's
    // first. The pairs hold pointers, which spares copying the lists.
    for (const auto& field : {std::make_pair("m_KavriMethodExecutionOrders", &tables.engineOrder),
                              std::make_pair("m_MethodExecutionOrders", &tables.gameOrder)})
    {
        const auto* order = field.second;
        out.Array("vector", field.first, order->size(),
                  [&](size_t i) { out.Int("data", i < order->size() ? (*order)[i] : 0); });
    }
    out.Align();
}

void WriteQualitySettings(const QualityDescription& quality, ObjectDataBuilder& out)
{
    out.Version(5);
    // Written as it stands, so its range has to be settled before this call.
    out.Int("m_CurrentQuality", quality.current);
    out.Array("vector", "m_QualitySettings", quality.levels.size(), [&](size_t i) {
        // One side of the choice is a list element and the other a temporary, so level is a copy
        // and stays valid through the callback.
        const QualityLevelDescription level = i < quality.levels.size() ? quality.levels[i] : QualityLevelDescription();
        out.Begin("QualitySetting", "data");
        // This version belongs to the single quality level; the 5 above belongs to the settings as
        // a whole.
        out.Version(2);
        out.String("name", level.name);
        out.Int("pixelLightCount", level.pixelLightCount);
        out.Int("shadows", level.shadows);
        out.Int("shadowResolution", level.shadowResolution);
        out.Int("shadowProjection", level.shadowProjection);
        out.Int("shadowCascades", level.shadowCascades);
        out.Float("shadowDistance", level.shadowDistance);
        out.Float("shadowCascade2Split", level.shadowCascade2Split);
        out.Vector3("shadowCascade4Split", level.shadowCascade4Split);
        out.Int("blendWeights", level.blendWeights);
        out.Int("textureQuality", level.textureQuality);
        out.Int("anisotropicTextures", level.anisotropicTextures);
        out.Int("antiAliasing", level.antiAliasing);
        out.Bool("softParticles", level.softParticles);
        out.Bool("softVegetation", level.softVegetation);
        out.Bool("realtimeReflectionProbes", level.realtimeReflectionProbes);
        out.Bool("billboardsFaceCameraPosition", level.billboardsFaceCameraPosition);
        out.Align();
        out.Int("vSyncCount", level.vSyncCount);
        out.Float("lodBias", level.lodBias);
        out.Int("maximumLODLevel", level.maximumLODLevel);
        out.Int("particleRaycastBudget", level.particleRaycastBudget);
        out.Align();
        out.End();
    });
    out.Int("m_StrippedMaximumLODLevel", 0);
}

// The axes are written in the order of the description, and axes that share a name are not merged.
void WriteInputManager(const GameDescription& game, ObjectDataBuilder& out)
{
    out.Version(2);
    out.Array(
        "vector", "m_Axes", game.inputAxes.size(),
        [&](size_t i) {
            const InputAxis axis = i < game.inputAxes.size() ? game.inputAxes[i] : InputAxis();
            out.Begin("InputAxis", "data");
            out.Version(3);
            out.String("m_Name", axis.m_Name.c_str());
            out.String("descriptiveName", axis.descriptiveName.c_str());
            out.String("descriptiveNegativeName", axis.descriptiveNegativeName.c_str());
            // An axis holds its keys as codes, while the stored form is text, so all four go
            // through KeyToString. Whatever reads them back has to turn the names into codes
            // again.
            out.String("negativeButton", KeyToString(axis.negativeButton), kMetaStoredHint);
            out.String("positiveButton", KeyToString(axis.positiveButton), kMetaStoredHint);
            out.String("altNegativeButton", KeyToString(axis.altNegativeButton), kMetaStoredHint);
            out.String("altPositiveButton", KeyToString(axis.altPositiveButton), kMetaStoredHint);
            out.Float("gravity", axis.gravity);
            out.Float("dead", axis.dead);
            out.Float("sensitivity", axis.sensitivity, kMetaStoredHint);
            out.Bool("snap", axis.snap);
            out.Bool("invert", axis.invert);
            out.Align();
            out.Int("type", axis.type, kMetaStoredHint);
            out.Int("axis", axis.axis);
            out.Int("joyNum", axis.joyNum);
            out.End();
        },
        kMetaStoredHint);
}

void WriteGraphicsSettings(int32_t builtinFile, ObjectDataBuilder& out)
{
    out.Version(3);
    // A shader name that the built-in table lacks is not reported: the mode is still written as 1,
    // with a null reference 0, 0 beside it. File index and identifier are chosen by the same test,
    // so one can't be set without the other.
    const auto writeChoice = [&](const char* field, const char* shaderName) {
        const BuiltinShaderFile* shader = FindBuiltinShaderByName(shaderName);
        out.Begin("BuiltinShaderSettings", field);
        out.Int("m_Mode", 1);
        out.PPtr("Shader", "m_Shader", shader != nullptr ? builtinFile : 0,
                 shader != nullptr ? shader->localIdentifier : 0);
        out.End();
    };
    writeChoice("m_Deferred", "Hidden/Internal-DeferredShading");
    writeChoice("m_LegacyDeferred", "Hidden/Internal-PrePassLighting");
    // Both lists are stored empty, and the callbacks differ only in the type of reference they
    // describe.
    out.Array("vector", "m_AlwaysIncludedShaders", 0, [&](size_t) { out.PPtr("Shader", "data", 0, 0); });
    out.Array("vector", "m_PreloadedShaders", 0, [&](size_t) { out.PPtr("ShaderVariantCollection", "data", 0, 0); });
}
