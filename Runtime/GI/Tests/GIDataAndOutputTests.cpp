// The GI data files (their paths, the engine's two formats with their checks), the worker thread
// count, the RGBM texels of the atlases, and the runtime manager end to end: a scene's GI data
// loaded from beside it, a light sent to the kit, and the atlas texture holding the kit's solve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <chrono>
#include <thread>
#include <pthread.h>
#include <unistd.h>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/GIEnvironment.h"
#include "Runtime/GI/GILightInputs.h"
#include "Runtime/GI/GITextures.h"
#include "Runtime/Foundation/Modules/IEnlighten.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GI/GIWorkerThreadGroup.h"
#include "Runtime/GI/GIWorkers.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/ConsoleCapture.h"

namespace fs = std::filesystem;

namespace
{
// Writes each value as four bytes, lowest first, whatever the byte order of the machine. The cast
// to unsigned comes before the shift, so -1 becomes four bytes of 0xFF and 0x40000000 becomes 00
// 00 00 40.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> bytes;
    for (const int32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return bytes;
}
} // namespace

TEST(GIDataFiles, AFilesPathIsItsHashsFolderAndDigits)
{
    // The folder is the first two hex digits of the hash, here "0f", and the file name is all 32
    // digits followed by the extension. For "iws" the platform extension adds ".sse", as the
    // second path shows.
    const Hash128 hash = Hash128FromString("0f112233445566778899aabbccddeeff", 32);
    EXPECT_EQ("0f/0f112233445566778899aabbccddeeff.rsc", std::string(GetGIDataFilePath(hash, "rsc").c_str()));
    EXPECT_EQ("0f/0f112233445566778899aabbccddeeff.iws.sse",
              std::string(GetGIDataFilePath(hash, GetGIPlatformExtension("iws")).c_str()));
}

TEST(GIDataFiles, DirectionalityAndEcmSizesAreCheckedForSignOverflowAndLength)
{
    // Both formats are a width and a height of four bytes each, then width x height values of four
    // bytes: 2 x 1 needs 8 + 4 x 2 = 16 bytes. They differ on an empty size, 0 x 5, which is valid
    // "ecm" data but no directionality texture. In the overflow row the product is 2^60; a 32-bit
    // product would wrap to 0 and ask for just 8 bytes.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool rnt, ecm; // read by each
        const char* message;
    } cases[] = {
        {"two by one", Ints({2, 1, 7, 8}), true, true, nullptr},
        {"empty ecm", Ints({0, 5}), false, true, "is negative or empty"},
        {"no size", {1, 2, 3}, false, false, "3 bytes, too short for its size"},
        {"negative width", Ints({-1, 1, 7}), false, false, "size -1 x 1 is negative"},
        {"negative height", Ints({1, -4}), false, false, "size 1 x -4 is negative"},
        {"a product beyond 32 bits", Ints({0x40000000, 0x40000000, 1}), false, false, "values need 8 + 4 x"},
        {"a value short", Ints({2, 2, 1, 2, 3}), false, false, "20 bytes, but 2 x 2 values need 8 + 4 x 4"},
        {"a byte more",
         [] {
             // A 1 x 1 file needs 12 bytes and this one has 13. The length has to match exactly; a
             // file with bytes left over is refused like a short one.
             auto b = Ints({1, 1, 9});
             b.push_back(0);
             return b;
         }(),
         false, false, "13 bytes"},
    };
    for (const auto& c : cases)
    {
        GIDirectionalityTexture texture;
        GIEcmData ecm;
        std::string rntError, ecmError;
        EXPECT_EQ(c.rnt, ParseDirectionalityTexture(c.bytes.data(), c.bytes.size(), texture, rntError)) << c.what;
        EXPECT_EQ(c.ecm, ParseEcmData(c.bytes.data(), c.bytes.size(), ecm, ecmError)) << c.what;
        // Looks at the directionality reader's error when that reader refused the bytes, else at
        // the other's. Where both refuse, it is the first one's text that is checked.
        if (c.message != nullptr)
            EXPECT_NE(std::string::npos, (c.rnt ? ecmError : rntError).find(c.message))
                << c.what << ": " << rntError << " / " << ecmError;
        // A refused file must leave the output as it was: a width without its texels would mislead
        // whoever reads the texture next.
        if (!c.rnt)
            EXPECT_TRUE(texture.texels.empty() && texture.width == 0) << c.what << ": unchanged";
    }
    GIEcmData empty;
    std::string error;
    // The temporary byte vector lives until the end of the whole expression, which is long enough
    // for the call; 8 is its size, the two numbers of the header without values.
    ASSERT_TRUE(ParseEcmData(Ints({0, 5}).data(), 8, empty, error));
    EXPECT_TRUE(empty.values.empty());
    // A round trip: what the writer makes of this texture, the reader must take back unchanged.
    GIDirectionalityTexture texture{2, 1, {0x11223344u, 0x55667788u}}, read;
    const std::vector<uint8_t> bytes = WriteDirectionalityTexture(texture);
    ASSERT_TRUE(ParseDirectionalityTexture(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(texture.texels, read.texels);
}

TEST(GIWorkers, TheThreadCountIsTheUsedShareOfTheProcessors)
{
    // The percentage is limited to 0 to 100, the share is rounded down, and at least one thread
    // remains. So 50% of 3 is 1.5 and gives 1, 25% of 1 gives 0 and is raised to 1, and 150% of 8
    // is taken as 100% and gives 8.
    const struct
    {
        int percent, processors, threads;
    } cases[] = {{25, 8, 2}, {25, 1, 1}, {0, 8, 1}, {100, 8, 8}, {150, 8, 8}, {-20, 4, 1}, {50, 3, 1}, {75, 16, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(c.threads, ComputeGIWorkerThreadCount(c.percent, c.processors))
            << c.percent << "% of " << c.processors;
}

TEST(GITextures, RGBMTexelsDecodeToTheirColourInEitherColourSpace)
{
    const GIKit::Rgb colours[] = {{0, 0, 0}, {1, 0, 0}, {0.25f, 0.5f, 0.125f}, {4.9f, 2, 0.01f}, {0.02f, 0.02f, 0.02f}};
    // 0.45454547 is 1 / 2.2. The same exponent must go into encoding and decoding, since it shapes
    // the multiplier held in the texel's top byte.
    for (const float exponent : {1.0f, 0.45454547f})
        for (const GIKit::Rgb& c : colours)
        {
            const uint32_t texel = EncodeGIRGBM(c, exponent);
            const GIKit::Rgb back = DecodeGIRGBM(texel, exponent);
            // Half a step of the colour bytes at the texel's multiplier.
            const float step = 0.5f * kGIRGBMRange * std::pow(float(texel >> 24) / 255.0f, exponent) / 255.0f + 1e-6f;
            EXPECT_NEAR(c.r, back.r, step) << exponent;
            EXPECT_NEAR(c.g, back.g, step) << exponent;
            EXPECT_NEAR(c.b, back.b, step) << exponent;
        }
    // The whole texel is 0, multiplier byte included, so neither the negative channel nor the NaN
    // leaves a trace in the bytes.
    EXPECT_EQ(0u, EncodeGIRGBM({-1, NAN, 0}, 1.0f)) << "negative and non-finite channels are black";
    // A red of 50 cannot be stored. It has to come back as the range itself, not wrapped round to
    // some small byte.
    const GIKit::Rgb clamped = DecodeGIRGBM(EncodeGIRGBM({50, 0, 0}, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(kGIRGBMRange, clamped.r) << "beyond the range, the largest value it holds";
}

TEST(GITextures, AGICubemapHasSixZeroFacesOfEveryLevel)
{
    GITests::EnsureGIClassesRegistered();
    const struct
    {
        bool mipmaps;
        // An edge of 8 halves to 4, 2 and 1, which makes 4 levels; without mipmaps there is the
        // first alone.
        int levels; // of an 8-texel cube
    } cases[] = {{true, 4}, {false, 1}};
    for (const auto& c : cases)
    {
        Cubemap* cube = CreateGICubemap(8, 4, 2, c.mipmaps);
        ASSERT_NE(nullptr, cube);
        EXPECT_EQ(6, cube->GetImageCount());
        EXPECT_EQ(c.levels, cube->CountDataMipmaps()) << c.mipmaps;
        EXPECT_EQ(std::string("Kavri GI cubemap"), cube->GetName());
        EXPECT_EQ(2, cube->GetFilterMode());
        EXPECT_EQ(2, cube->GetUsageMode());
        EXPECT_EQ(61, cube->GetHideFlags());
        for (int face = 0; face < 6; ++face)
        {
            // The 64 texels are one 8 x 8 face at level 0. Joining the four channels with "or"
            // gives 0 just when all of them are 0, so one comparison covers a texel.
            ColorRGBA32 texels[64];
            ASSERT_TRUE(cube->GetPixels(0, 0, 8, 8, 0, texels, face)) << face;
            for (const ColorRGBA32& t : texels)
                ASSERT_EQ(0, t.r | t.g | t.b | t.a) << "face " << face;
            // With mipmaps the level asked for is 4 - 1 = 3, which is a single texel. Without them
            // it is level 0, and the read takes one corner texel of it.
            ColorRGBA32 smallest[1];
            ASSERT_TRUE(cube->GetPixels(0, 0, 1, 1, c.levels - 1, smallest, face));
            EXPECT_EQ(0, smallest[0].a) << "the last level is cleared too";
        }
        DestroySingleObject(cube);
    }
}

namespace
{
// A white wall facing +X at x = 0 and a red wall facing -X at x = 1, one patch each, side by side
// in a 2 x 1 atlas.
GIKit::SystemData FacingWalls()
{
    // The order of the patches matters to the tests below: index 0 is the white wall and index 1
    // the red one, in the kit's output, its albedo and its emission. The white patch keeps the
    // default position and texel column, while the red one is put at x = 1 and in column 1.
    GIKit::SystemData system;
    system.atlasWidth = 2;
    system.atlasHeight = 1;
    GIKit::Patch white;
    white.normal = {1, 0, 0};
    white.area = 0.5f;
    white.albedo = {1, 1, 1};
    GIKit::Patch red;
    red.position = {1, 0, 0};
    red.normal = {-1, 0, 0};
    red.area = 0.5f;
    red.albedo = {0.9f, 0.1f, 0.1f};
    red.texelX = 1;
    system.patches = {white, red};
    return system;
}

// A scene's lightmap settings (one system in one 4 x 4 atlas at offset (1, 2)) and the system's
// GI files beside a fake scene in a temporary folder, with a recording device and the GI module.
class GIRuntimeManagerTest : public ::testing::Test
{
protected:
    // Puts the test's own device and lightmap settings where the engine looks for them, then makes
    // sure that the runtime manager exists and starts empty. What was there before is kept for
    // TearDown.
    void SetUp() override
    {
        GITests::EnsureGIClassesRegistered();
        if (!IsFileSystemCreated())
            CreateFileSystem();
        // Remembered so that TearDown can put it back: the recording device is a member of the
        // fixture and goes with it, so the engine must not keep pointing at it.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        // The process ID keeps test processes that run at the same time out of each other's files.
        // Two tests and WriteProbeSetCore build the same path again, so a change here has to be
        // made there too.
        m_Folder = fs::temp_directory_path() / ("kavri-gi-" + std::to_string(getpid()));
        fs::create_directories(m_Folder);
        settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        GISystemInformation system;
        // The two hashes have different tasks. The input hash is the GUID by which the manager and
        // the kit know the system; the radiosity hash names its data files and is the key in the
        // data store.
        system.inputSystemHash = kGuid;
        system.radiositySystemHash = kDataHash;
        system.atlasOffsetX = 1;
        system.atlasOffsetY = 2;
        GISystemAtlasInformation atlas;
        atlas.atlasSize = 4;
        atlas.atlasHash = Hash128(77, 0);
        settings->GetSceneMapping().m_Systems = {system};
        settings->GetSceneMapping().m_SystemAtlases = {atlas};
        // The manager outlives a single test, so it may still hold the state of the one before.
        // The reset after this gives each test an empty one.
        CreateEnlightenRuntimeManager();
        ASSERT_NE(nullptr, GetEnlightenRuntimeManager());
        GetGIManagerList()->ResetAll();
    }
    void TearDown() override
    {
        // The managers are reset while the test's settings and device are still in place. The
        // saved settings go back into the context before the test's own are destroyed, so the
        // context does not point at a destroyed object.
        GetGIManagerList()->ResetAll();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_SavedSettings);
        DestroySingleObject(settings);
        fs::remove_all(m_Folder);
        SetGfxDevice(m_PreviousDevice);
    }

    void WriteFile(const std::string& extension, const std::vector<uint8_t>& bytes)
    {
        WriteFileOf(kDataHash, extension, bytes);
    }
    void WriteFileOf(const Hash128& dataHash, const std::string& extension, const std::vector<uint8_t>& bytes)
    {
        // "Lightmaps" is the folder beside the scene path that LoadScene passes. The hash's
        // two-digit folder is made on demand. An existing file is truncated on opening, which lets
        // a test write good files first and then replace one with damaged bytes.
        const fs::path path = m_Folder / "Lightmaps" / GetGIDataFilePath(dataHash, extension.c_str()).c_str();
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    // Every file of the system: the kit's (input workspace: one instance a patch, kInstance0 then
    // kInstance1; full visibility; each patch's own texel as its material texel) and the engine's.
    void WriteSystemFiles(const GIKit::SystemData& system) { WriteSystemFilesOf(system, kGuid, kDataHash); }
    void WriteSystemFilesOf(const GIKit::SystemData& system, const Hash128& guid, const Hash128& dataHash)
    {
        // Binds the data hash, so that all six files land under the same name and differ in their
        // extensions. The core and the input workspace carry the platform's extra ".sse", the
        // other four do not.
        const auto write = [&](const std::string& extension, const std::vector<uint8_t>& bytes) {
            WriteFileOf(dataHash, extension, bytes);
        };
        // The GUID goes into the core file itself, while the data hash only shows in the file's
        // path. The two must agree with the input hash and the radiosity hash of the scene
        // mapping.
        write("rsc.sse", GIKit::WriteSystemCoreFile({guid.hashData.u64[0], guid.hashData.u64[1]}, system));
        // One directionality texel for each of the system's 2 x 1 output texels. The two values
        // are unlike each other so that a test can tell where each of them ends up.
        write("rnt", WriteDirectionalityTexture({2, 1, {0x11223344u, 0x55667788u}}));
        // A size of 0 x 0 without values is valid "ecm" data, so the system still counts as
        // loaded.
        write("ecm", WriteEcmData({0, 0, {}}));
        GIKit::InputWorkspace workspace;
        workspace.systemPatchCount = uint32_t(system.patches.size());
        // Stops at two because the fixture has two instance GUIDs. Patch 0 goes to kInstance0 and
        // patch 1 to kInstance1, one patch each.
        for (uint32_t i = 0; i < workspace.systemPatchCount && i < 2; ++i)
            workspace.instances.push_back({i == 0 ? kInstance0 : kInstance1, i, 1});
        write("iws.sse", GIKit::WriteInputWorkspaceFile(workspace));
        write("vis", GIKit::WriteVisibilityFile(GIKit::MakeFullVisibility(system)));
        write("taw", GIKit::WriteAlbedoMaterialFile(GIKit::MakeAlbedoMaterialData(system)));
    }
    // The scene file "level0" does not exist; its path serves to find the folder with the GI data
    // beside it. The files must be written before this call, since this is where they are read.
    void LoadScene() { GetGIManagerList()->NotifySceneDataLoaded((m_Folder / "level0").string().c_str()); }
    KavriStr LightmapsDirectory() const { return (m_Folder / "Lightmaps").string().c_str(); }

    // The decoded atlas texel of the system's texel (x, y).
    GIKit::Rgb AtlasTexel(int x, int y)
    {
        // Without an atlas texture each channel is -1, a value that no RGBM texel decodes to, so
        // it cannot pass for a stored colour.
        Texture2D* texture = GetEnlightenRuntimeManager()->GetSystemTexture(kGuid);
        if (texture == nullptr)
            return {-1, -1, -1};
        ColorRGBA32 texels[16];
        EXPECT_TRUE(texture->GetPixels32(0, texels, 16));
        // The system lies at offset (1, 2) in an atlas of 4 texels a row. Its texel (0, 0) is
        // index 2 x 4 + 1 = 9 and its texel (1, 0) is index 10.
        const ColorRGBA32 t = texels[(2 + y) * 4 + 1 + x];
        // Puts red in the lowest byte and alpha in the highest, where the decoder expects the
        // multiplier.
        const uint32_t packed = uint32_t(t.r) | uint32_t(t.g) << 8 | uint32_t(t.b) << 16 | uint32_t(t.a) << 24;
        return DecodeGIRGBM(packed, LightmapSettings::GetDynamicLightmapDecodeValues().y);
    }

    // The GUIDs of the two instances in the input workspace. A renderer record whose instance hash
    // is made of kInstance1's two halves stands for the red wall's patch.
    const GIKit::Guid kInstance0{0x10, 0x20}, kInstance1{0x30, 0x40};
    // The data hash starts with "0f", so the files lie in the folder "0f", and the messages that
    // the tests look for contain these digits.
    const Hash128 kGuid = Hash128(0x1111, 0x2222),
                  kDataHash = Hash128FromString("0f00000000000000000000000000abcd", 32);
    LightmapSettings* settings = nullptr;
    RecordingGfxDevice& Device() { return m_Device; }

private:
    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    Object* m_SavedSettings = nullptr;
    fs::path m_Folder;
};
} // namespace

TEST_F(GIRuntimeManagerTest, ALightsBounceReachesTheAtlasAsTheKitSolvesIt)
{
    WriteSystemFiles(FacingWalls());
    LoadScene();
    EXPECT_EQ(1u, GetEnlightenRuntimeManager()->GetDataStore().GetLoadedSystems().Size());

    LightingTests::ScopedLamp lamp; // a directional light shining along +X onto the red wall
    lamp.light().SetType(1);
    lamp.light().SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    Transform& transform = *lamp.gameObject().QueryComponent<Transform>();
    // The angles are in radians. A quarter turn about Y takes the light's forward axis from +Z to
    // +X.
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    // One update goes the whole way: it notices the lamp, hands it to the kit, solves and writes
    // the atlas. The texel can therefore be read straight after it.
    GetGIManagerList()->Update();

    // The white wall's texel as the kit solves it for the lamp as it now is.
    const auto solve = [&lamp] {
        // A kit of its own, given the same walls and the same converted light, says what the atlas
        // should hold. Its GUIDs differ from the engine's because they only have to be unique
        // within one kit. The texel is returned by value, as the kit ends with the call.
        GIKit::Runtime kit;
        EXPECT_TRUE(kit.AddSystem({1, 2}, FacingWalls()));
        GIKit::Light light;
        EXPECT_TRUE(BuildGIKitLight(lamp.light(), light));
        kit.SetLight({3, 4}, light);
        kit.Update();
        return (*kit.GetSystemOutput({1, 2}))[0];
    };
    const auto expectTexel = [this](const GIKit::Rgb& expected, const char* what) {
        const GIKit::Rgb texel = AtlasTexel(0, 0);
        // The three channels of an RGBM texel share one multiplier, so the error follows the
        // brightest channel, not the channel compared. For a brightest value of 1 the tolerance is
        // 0.01 + 0.02 = 0.03.
        const float tolerance = std::max(expected.r, std::max(expected.g, expected.b)) / 100.0f + 0.02f;
        EXPECT_NEAR(expected.r, texel.r, tolerance) << what;
        EXPECT_NEAR(expected.g, texel.g, tolerance) << what;
        EXPECT_NEAR(expected.b, texel.b, tolerance) << what;
        return texel;
    };
    const GIKit::Rgb lit = solve();
    ASSERT_GT(lit.r, 0.1f) << "the white wall takes the red wall's light";
    const GIKit::Rgb white = expectTexel(lit, "lighting the red wall");
    // The red wall reflects 0.9 of the red and 0.1 of the green, and the lamp's red is twice its
    // green. The real ratio is thus far above the 4 asked for here.
    EXPECT_GT(white.r, 4 * white.g) << "and it is red";

    // The light turns onto the white wall: it sees only what comes back from the red wall, less.
    transform.SetRotation(EulerToQuaternion(Vector3f(0, -1.5707964f, 0)));
    // Turning the lamp changes its hash and with it its key. To the light state this is one light
    // gone and one come, and if the old key stayed, the last check would count 2.
    GetGIManagerList()->Update();
    const GIKit::Rgb turned = solve();
    EXPECT_LT(turned.r, lit.r / 2);
    expectTexel(turned, "lighting the white wall");
    EXPECT_EQ(1u, GetEnlightenRuntimeManager()->GetLightState().Size()) << "the old light state went";
}

TEST_F(GIRuntimeManagerTest, ASpotLightsBounceReachesTheAtlasWhileItsConeHoldsTheWall)
{
    WriteSystemFiles(FacingWalls());
    LoadScene();
    // A green spot of 60 degrees between the walls, pointing +X at the red wall's centre.
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(0);
    lamp.light().SetSpotAngle(60);
    lamp.light().SetColor(ColorRGBAf(0, 1, 0, 1));
    Transform& transform = *lamp.gameObject().QueryComponent<Transform>();
    // Halfway between the walls, half a unit from each. The 60 degrees are the full angle, so the
    // cone reaches 30 degrees to each side of its axis.
    transform.SetPosition(Vector3f(0.5f, 0, 0));
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();

    // The kit alone solves for the light as the engine converts it. The comparison thus covers the
    // way through the manager and the atlas, not the conversion itself.
    GIKit::Runtime kit;
    ASSERT_TRUE(kit.AddSystem({1, 2}, FacingWalls()));
    GIKit::Light light;
    ASSERT_TRUE(BuildGIKitLight(lamp.light(), light));
    ASSERT_TRUE(kit.SetLight({3, 4}, light));
    kit.Update();
    const GIKit::Rgb expected = (*kit.GetSystemOutput({1, 2}))[0];
    ASSERT_GT(expected.g, 0.01f) << "the white wall takes the red wall's green";
    // The lamp is pure green, so green is the channel worth comparing, with the same kind of
    // tolerance as in the test before.
    EXPECT_NEAR(expected.g, AtlasTexel(0, 0).g, expected.g / 100.0f + 0.02f);

    // Pointing up, the cone holds neither wall: no light to bounce.
    transform.SetRotation(EulerToQuaternion(Vector3f(-1.5707964f, 0, 0)));
    // The quarter turn about X was negative and takes +Z to +Y. Both wall centres are now 90
    // degrees off the axis, well outside the 30 degrees of the cone.
    GetGIManagerList()->Update();
    EXPECT_NEAR(0.0f, AtlasTexel(0, 0).g, 0.01f);
}

TEST(GILightInputs, EachLightTypeBecomesTheKitsLight)
{
    const float pi = 3.1415927f;
    // The expected angles are full angles in radians. The inner one narrows the tangent of half
    // the outer angle by 0.71875: for 60 degrees, 0.71875 x 0.577 = 0.415, which gives about 45
    // degrees. Because the factor works on the tangent, the inner cone stays below the outer even
    // at 170 degrees, where it is about 166.
    const struct
    {
        const char* what;
        int type;
        float spotAngle;
        bool converted;
        GIKit::LightType kitType;
        GIKit::Vec3 position, direction;
        float angle, inner;
        // Zero for a light without a range, the directional one. The falloff table is then not
        // compared.
        float range = 0;
    } cases[] = {
        {"a spot light",
         0,
         60,
         true,
         GIKit::LightType::kSpot,
         {1, 2, 3},
         {0, -1, 0},
         1.0471976f,
         2 * std::atan(0.71875f * std::tan(0.5235988f)),
         7},
        {"a wide spot light",
         0,
         170,
         true,
         GIKit::LightType::kSpot,
         {1, 2, 3},
         {0, -1, 0},
         170 * pi / 180,
         2 * std::atan(0.71875f * std::tan(85 * pi / 180)),
         7},
        {"a directional light", 1, 60, true, GIKit::LightType::kDirectional, {0, 0, 0}, {0, -1, 0}, 0, 0},
        {"a point light sends no direction", 2, 60, true, GIKit::LightType::kPoint, {1, 2, 3}, {0, 0, 0}, 0, 0, 7},
        {"an area light is not converted", 3, 60, false, GIKit::LightType::kPoint, {}, {}, 0, 0},
    };
    for (const auto& c : cases)
    {
        LightingTests::ScopedLamp lamp;
        lamp.light().SetType(c.type);
        lamp.light().SetSpotAngle(c.spotAngle);
        lamp.light().SetColor(ColorRGBAf(1, 1, 1, 1));
        lamp.light().SetRange(7);
        Transform& transform = *lamp.gameObject().QueryComponent<Transform>();
        transform.SetPosition(Vector3f(1, 2, 3));
        transform.SetRotation(EulerToQuaternion(Vector3f(1.5707964f, 0, 0))); // +Z turned to -Y
        GIKit::Light light;
        ASSERT_EQ(c.converted, BuildGIKitLight(lamp.light(), light)) << c.what;
        // A light that was not converted leaves nothing to compare, and the kit is not offered
        // one.
        if (!c.converted)
            continue;
        EXPECT_EQ(c.kitType, light.type) << c.what;
        EXPECT_NEAR(c.position.y, light.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.position.z, light.position.z, 1e-5f) << c.what;
        EXPECT_NEAR(c.direction.y, light.direction.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.direction.z, light.direction.z, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(c.angle, light.spotAngle) << c.what;
        EXPECT_FLOAT_EQ(c.inner, light.innerSpotAngle) << c.what;
        EXPECT_EQ(c.range, light.range) << c.what;
        if (c.range > 0)
            EXPECT_EQ(GIKitFalloffTable(), light.falloff) << c.what;
        // The kit checks a light before it takes it, so a converted light that it refuses would be
        // lost. A fresh runtime is enough to ask.
        EXPECT_TRUE(GIKit::Runtime().SetLight({1, 1}, light)) << c.what << ": the kit takes it";
    }

    // The falloff: the engine's attenuation at twelfths of the range, its first two entries 0.
    const auto& table = GIKitFalloffTable();
    // Entry 2 + k holds the attenuation at k twelfths of the range. Entry 2 is the light itself,
    // entry 8 is halfway and entry 14 the range.
    EXPECT_EQ(0.0f, table[0]);
    EXPECT_EQ(0.0f, table[1]);
    EXPECT_EQ(1.0f, table[2]) << "at the light";
    // The value is 1 / 7.25, about 0.138.
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * 0.25f), table[2 + 6]) << "halfway: 1 / (1 + 25 x 0.5^2)";
    // The formula alone would still give 1 / 26 here. The table ends at 0, so the light does not
    // break off visibly at its range.
    EXPECT_EQ(0.0f, table[14]) << "at the range";

    // A point light of no range lights nothing and is not converted.
    LightingTests::ScopedLamp lamp;
    // Type 2 is the point light. With a range of 0 there is no distance to spread the falloff
    // over, and the conversion answers false.
    lamp.light().SetType(2);
    lamp.light().SetRange(0);
    GIKit::Light light;
    EXPECT_FALSE(BuildGIKitLight(lamp.light(), light));
}

TEST_F(GIRuntimeManagerTest, TheKitWritesIntoTheAtlasAtTheSystemsOffsetOnlyWhereItFits)
{
    settings->SetLightmapsMode(0); // not directional: the kit asks for the irradiance alone
    WriteSystemFiles(FacingWalls());
    LoadScene();
    GetGIManagerList()->Update();
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    Texture2D* texture = manager.GetSystemTexture(kGuid);
    ASSERT_NE(nullptr, texture);
    // Stands where the kit's output interface would be used during a solve, so the test can ask
    // for the addresses itself.
    AtlasedSystem system(manager, kGuid);
    uint8_t* address = system.PrepareOutput(0);
    ASSERT_NE(nullptr, address);
    // A texel has 4 bytes and an atlas row 16, so the system starts 1 x 4 + 2 x 16 = 36 bytes into
    // the texture.
    EXPECT_EQ(texture->GetWriteTextureData() + 1 * 4 + 2 * 16, address) << "offset (1, 2) of a 4 x 4 atlas";
    // The pitch is that of the atlas row, 4 texels of 4 bytes, and not the 8 bytes of the system's
    // own two texels. The kit has to step over its neighbours to reach the next row.
    EXPECT_EQ(16, system.GetOutputRowPitch(0));
    EXPECT_EQ(nullptr, system.PrepareOutput(7)) << "no such kind";

    // The directional output: a texture of its own (slot 1) at the same offset, and the system's
    // directionality data ("rnt") copied into the atlas's directionality texture (slot 2), again
    // each time.
    EXPECT_EQ(nullptr, manager.GetSystemTexture(kGuid, 1)) << "made only when asked for";
    // Asking for the directional output is what makes slots 1 and 2; the check above found slot 1
    // still empty.
    uint8_t* directional = system.PrepareOutput(1);
    Texture2D* directionalTexture = manager.GetSystemTexture(kGuid, 1);
    ASSERT_NE(nullptr, directionalTexture);
    EXPECT_NE(texture, directionalTexture);
    EXPECT_EQ(directionalTexture->GetWriteTextureData() + 1 * 4 + 2 * 16, directional);
    EXPECT_EQ(16, system.GetOutputRowPitch(1));
    Texture2D* directionality = manager.GetSystemTexture(kGuid, 2);
    ASSERT_NE(nullptr, directionality);
    EXPECT_EQ(std::string("Kavri GI SystemTex Directionality"), directionality->GetName());
    uint32_t* pixels = reinterpret_cast<uint32_t*>(directionality->GetWriteTextureData());
    // Row 2, columns 1 and 2: the system's rectangle again. Column 3 lies outside it and must keep
    // its cleared value.
    EXPECT_EQ(0x11223344u, pixels[2 * 4 + 1]);
    EXPECT_EQ(0x55667788u, pixels[2 * 4 + 2]);
    EXPECT_EQ(0u, pixels[2 * 4 + 3]) << "beside the system's rectangle";
    // Wipes one copied texel by hand. If the data were copied just once, when the texture is made,
    // the next PrepareOutput would leave the 0 in place.
    pixels[2 * 4 + 1] = 0;
    system.PrepareOutput(1);
    EXPECT_EQ(0x11223344u, pixels[2 * 4 + 1]) << "copied again";
    EXPECT_EQ(nullptr, manager.GetSystemTexture(kGuid, 3)) << "three slots";
    const int version = manager.GetOutputTextureVersion();
    system.CommitWrittenOutputs(); // nothing written
    // The version tells readers that the textures have new contents, so a commit without a write
    // must not raise it.
    EXPECT_EQ(version, manager.GetOutputTextureVersion());

    // The system (2 texels wide) moved to offset 3 of the 4-texel atlas would write past its row.
    settings->GetSceneMapping().m_Systems[0].atlasOffsetX = 3;
    // 3 + 2 = 5 is more than the 4 texels of a row, so the second texel would land at the start of
    // the next row, in another system's place. No address and a pitch of 0 tell the kit to write
    // nothing.
    EXPECT_EQ(nullptr, system.PrepareOutput(0));
    EXPECT_EQ(0, manager.GetSystemOutputRowPitch(kGuid));
    GetGIManagerList()->Update(); // the kit writes nowhere, and nothing breaks
    settings->GetSceneMapping().m_Systems[0].atlasOffsetX = 1;
}

TEST_F(GIRuntimeManagerTest, TheDebugViewDrawsTheBoxThePanelAndTheCoordinates)
{
    // The debug shaders, by the names the view looks for, in the script mapper.
    LightingTests::ScopedObject<ScriptMapper> mapper;
    // Kept to be put back at the end: the test's mapper lives in this function and must not stay
    // in the context after it.
    Object* savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &*mapper);
    std::vector<Kavri::Material*> made;
    // Makes one small shader under each name and registers it. The materials own nothing here that
    // frees itself, so they are collected for the clean-up at the end.
    for (const char* name : {"Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions"})
    {
        const std::string text = std::string("Shader \"") + name + "\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";
        made.push_back(Kavri::Material::CreateMaterial(text.c_str(), 0, false));
        mapper->AddShader(*made.back()->GetShader());
    }
    Device().SetConventions(true, false); // viewports as given, not flipped
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    // The viewport numbers expected below follow from this window of 200 x 100, whatever size the
    // real one has. The old rectangle is put back at the end.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
    Kavri::GameObject& object = CreateGameObject("Shown", "MeshRenderer", nullptr);
    Renderer* renderer = object.QueryComponent<Renderer>();
    Texture2D* texture = CreateGITexture2D(8, 4, 4, 0, "preview"); // aspect 1/2

    GIDebugVisualisation view;
    Device().TakeCalls();
    view.DrawInstance(renderer, nullptr, 3);
    EXPECT_TRUE(Device().CallsOf({"ImmediateBegin"}).empty()) << "no texture: nothing drawn, not even the box";
    view.DrawInstance(renderer, texture, 3);
    // The panel: 200 - 10 wide at half that height is 95 rows, more than the 90 the window's
    // height leaves: 90 rows, 180 columns, 5 pixels in; the frame one pixel around it.
    const std::vector<std::string> expected = {"ImmediateBegin 3",
                                               "ImmediateBegin 3",
                                               "ImmediateBegin 3",
                                               "ImmediateBegin 3",
                                               "ImmediateBegin 3",
                                               "ImmediateBegin 3",
                                               "SetViewport (4 4 182 92)",
                                               "ImmediateBegin 2",
                                               "SetViewport (5 5 180 90)",
                                               "ImmediateBegin 2",
                                               "SetWireframe true",
                                               "SetWireframe false",
                                               "SetViewport"};
    // Just these three kinds of call are compared; other calls that the view makes may change
    // without breaking the test.
    const std::vector<std::string> calls = Device().CallsOf({"ImmediateBegin", "SetViewport", "SetWireframe"});
    ASSERT_EQ(expected.size(), calls.size()) << ::testing::PrintToString(calls);
    // Searching backwards from position 0 finds the expected text at the start of the call or not
    // at all. Further arguments after it are ignored, so the last entry, "SetViewport", accepts
    // any rectangle.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(0u, calls[i].rfind(expected[i], 0)) << i << ": " << calls[i];

    DestroySingleObject(texture);
    DestroyObjectHighLevel(&object);
    GetRenderManager().SetWindowRect(savedWindow);
    for (Kavri::Material* material : made)
    {
        // Fetched before the material is destroyed, since it cannot be asked for afterwards. The
        // shader is an object of its own and needs its own destruction.
        Shader* shader = material->GetShader();
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
    SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);
}

TEST_F(GIRuntimeManagerTest, NothingRunsWhileRealtimeLightmapsAreOff)
{
    WriteSystemFiles(FacingWalls());
    // Switched off before the load, because the setting already decides whether the load reads the
    // GI files.
    settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    LoadScene();
    EXPECT_EQ(0u, GetEnlightenRuntimeManager()->GetDataStore().GetLoadedSystems().Size()) << "nothing loaded";
    // An empty mask means that the manager asks for no updates. The update that follows must
    // accordingly make no atlas.
    EXPECT_EQ(0u, GetEnlightenRuntimeManager()->GetUpdateMask());
    GetGIManagerList()->Update();
    EXPECT_EQ(nullptr, GetEnlightenRuntimeManager()->GetSystemTexture(kGuid));
    EXPECT_NE(nullptr, GetEnlightenRuntimeManager()) << "the manager stays";
}

TEST_F(GIRuntimeManagerTest, DamagedOrMissingFilesLeaveTheSystemOutWithAMessage)
{
    // A row damages one file and leaves the rest good. Empty bytes mean that the file is removed.
    // The core of 16 bytes has room for its GUID and nothing after it, and the 1000 x 1000 texture
    // would need 4,000,008 bytes but has 12.
    const struct
    {
        const char* what;
        const char* extension; // the file written damaged (null: left out)
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"no core", "rsc.sse", {}, "Failed opening GI file: '0f/0f00000000000000000000000000abcd.rsc.sse'."},
        {"a core without its system", "rsc.sse", std::vector<uint8_t>(16, 1), "not a system file"},
        {"a directionality texture longer than its file", "rnt", Ints({1000, 1000, 0}), "values need"},
        {"an ecm of negative size", "ecm", Ints({-3, 2}), "size -3 x 2 is negative"},
    };
    for (const auto& c : cases)
    {
        // Forgets what the row before loaded. Writing the full set of files again then repairs
        // that row's damage, so the message can only come from this row's file.
        GetGIManagerList()->ResetAll();
        WriteSystemFiles(FacingWalls());
        // The fixture's folder is private to it, so its path is put together again here.
        if (c.bytes.empty())
            std::filesystem::remove(std::filesystem::path(
                (std::filesystem::temp_directory_path() / ("kavri-gi-" + std::to_string(getpid())) / "Lightmaps" /
                 GetGIDataFilePath(kDataHash, c.extension).c_str())));
        else
            WriteFile(c.extension, c.bytes);
        // Starts after the files are written and before the load, so that it holds the messages of
        // this load.
        LightingTests::LogCapture log;
        LoadScene();
        EXPECT_EQ(0u, GetEnlightenRuntimeManager()->GetDataStore().GetLoadedSystems().Size()) << c.what;
        EXPECT_NE(std::string::npos, log.GetText().find(c.message)) << c.what << ": " << log.GetText();
        EXPECT_NE(std::string::npos, log.GetText().find("Failed loading system data for hash: 0x0f00")) << c.what;
        // A system left out must also stay out of the next frame: no atlas is made for it.
        GetGIManagerList()->Update();
        EXPECT_EQ(nullptr, GetEnlightenRuntimeManager()->GetSystemTexture(kGuid)) << c.what;
    }
}

TEST_F(GIRuntimeManagerTest, TheKitsFurtherFilesAreReadWithTheirCountsChecked)
{
    const GIKit::Visibility fullVisibility = GIKit::MakeFullVisibility(FacingWalls());
    GIKit::Visibility halfVisibility = fullVisibility;
    // 51 of 255 is a fifth, in spite of the variable's name. It dims the bounce between the walls
    // clearly without removing it.
    std::fill(halfVisibility.visible.begin(), halfVisibility.visible.end(), uint8_t(51));
    // The handmade files are cut short on purpose. The input workspace names 2 patches and then 3
    // instances. The visibility states a count of 0x7FFFFFFF and ends there, so a reader that
    // allocated first would ask for some 2 billion entries before it noticed.
    const struct
    {
        const char* what;
        const char* extension; // the file written damaged (null bytes: left out)
        std::vector<uint8_t> bytes;
        const char* message; // null: none
        bool loaded;         // the system stays in the loaded set
    } cases[] = {
        {"all files", "vis", GIKit::WriteVisibilityFile(fullVisibility), nullptr, true},
        {"no input workspace",
         "iws.sse",
         {},
         "Failed opening GI file: '0f/0f00000000000000000000000000abcd.iws.sse'.",
         true},
        {"an input workspace of more instances than patches", "iws.sse",
         std::vector<uint8_t>{'G', 'I', 'K', 'I', 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
         "instance count 3 is outside 0..2", true},
        {"a visibility of a huge count", "vis",
         std::vector<uint8_t>{'G', 'I', 'K', 'V', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
         "Failed reading from: '0f/0f00000000000000000000000000abcd.vis'.", true},
        {"no albedo material data",
         "taw",
         {},
         "Failed opening GI file: '0f/0f00000000000000000000000000abcd.taw'.",
         true},
        {"no directionality texture", "rnt", {}, "Failed opening GI file", false},
    };
    for (const auto& c : cases)
    {
        GetGIManagerList()->ResetAll();
        WriteSystemFiles(FacingWalls());
        if (c.bytes.empty())
            std::filesystem::remove(std::filesystem::path(
                (std::filesystem::temp_directory_path() / ("kavri-gi-" + std::to_string(getpid())) / "Lightmaps" /
                 GetGIDataFilePath(kDataHash, c.extension).c_str())));
        else
            WriteFile(c.extension, c.bytes);
        LightingTests::LogCapture log;
        LoadScene();
        RadiosityDataStore& store = GetEnlightenRuntimeManager()->GetDataStore();
        // The input workspace, visibility and albedo material data are optional, so the system
        // stays loaded without them. The directionality texture is not.
        EXPECT_EQ(c.loaded ? 1u : 0u, store.GetLoadedSystems().Size()) << c.what;
        if (c.message == nullptr)
            EXPECT_EQ(std::string::npos, log.GetText().find("Failed")) << c.what << ": " << log.GetText();
        else
        {
            EXPECT_NE(std::string::npos, log.GetText().find(c.message)) << c.what << ": " << log.GetText();
            EXPECT_NE(std::string::npos, log.GetText().find("Failed loading system data for hash: 0x0f00")) << c.what;
        }
        // An entry is found even for the dropped system: its albedo material data is read after
        // the drop and stored under the same hash. Membership in the loaded set, not this pointer,
        // says whether a system can be used.
        const RadiosityData* data = store.FindSystem(kDataHash);
        ASSERT_NE(nullptr, data) << c.what;
        // The albedo material data is missing in one row alone, the one that removes the "taw"
        // file.
        EXPECT_EQ(std::string(c.extension) != "taw" || !c.bytes.empty(), data->albedoMaterial != nullptr)
            << c.what << ": read after the system's other files";
        if (!c.loaded)
            EXPECT_TRUE(data->inputWorkspace == nullptr && data->visibility == nullptr && !data->hasCore)
                << c.what << ": the rest went with the directionality texture";
    }

    // A visibility of a fifth between the walls: the bounce is the kit's with that visibility.
    GetGIManagerList()->ResetAll();
    // Restores the good files first, since the last row left the system without its directionality
    // texture.
    WriteSystemFiles(FacingWalls());
    WriteFile("vis", GIKit::WriteVisibilityFile(halfVisibility));
    LoadScene();
    LightingTests::ScopedLamp lamp; // along +X onto the red wall
    lamp.light().SetType(1);
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();
    GIKit::Runtime kit;
    ASSERT_TRUE(kit.AddSystem({1, 2}, FacingWalls()));
    // The same visibility goes to the comparison kit by hand. Had the engine read the file but not
    // passed it on, its bounce would be that of full visibility and too bright.
    ASSERT_TRUE(kit.SetSystemVisibility({1, 2}, halfVisibility));
    GIKit::Light light;
    ASSERT_TRUE(BuildGIKitLight(lamp.light(), light));
    kit.SetLight({3, 4}, light);
    kit.Update();
    const GIKit::Rgb expected = (*kit.GetSystemOutput({1, 2}))[0];
    ASSERT_GT(expected.r, 0.01f);
    EXPECT_NEAR(expected.r, AtlasTexel(0, 0).r, expected.r / 100.0f + 0.02f);
}

TEST_F(GIRuntimeManagerTest, SetEmissiveLightsTheRenderersInstanceWhereTheSystemNamesIt)
{
    // The renderer's rectangle covers the white wall, but its instance is the red wall's patch:
    // the input workspace decides; without one, the rectangle does.
    Kavri::GameObject& object = CreateGameObject("Glow", "MeshRenderer", nullptr);
    Renderer* renderer = object.QueryComponent<Renderer>();
    GIRendererInformation record;
    record.renderer = PPtr<Object>(renderer->GetInstanceID());
    // Scale (0.5, 1) and offset (0, 0): the left half of the system, which is the white wall's
    // texel.
    record.dynamicLightmapSTInSystem = Vector4f(0.5f, 1.0f, 0.0f, 0.0f);
    record.instanceHash = Hash128(kInstance1.a, kInstance1.b);
    settings->GetSceneMapping().m_Renderers = {record};
    // The system's share of the renderer list is a start index and a count, so the count must
    // cover the new record.
    settings->GetSceneMapping().m_Systems[0].rendererSize = 1;
    // Needed after the records are changed by hand, since renderers are found through this lookup.
    settings->GetSceneMapping().RebuildRendererLookup();
    const GIKit::Guid guid{kGuid.hashData.u64[0], kGuid.hashData.u64[1]};
    for (const bool withWorkspace : {true, false})
    {
        GetGIManagerList()->ResetAll();
        WriteSystemFiles(FacingWalls());
        // The file is valid but names no instance for its 2 patches. The record's instance hash
        // then finds nothing, and the rectangle has to decide.
        if (!withWorkspace)
            WriteFile("iws.sse", GIKit::WriteInputWorkspaceFile({2, {}}));
        LoadScene();
        // Gives the loaded system to the kit, so that there is a system whose emission can be set.
        GetGIManagerList()->Update();
        ASSERT_TRUE(GetEnlightenRuntimeManager()->SetEmissive(renderer->GetInstanceID(), ColorRGBAf(1, 1, 1, 1)));
        // Read without another update in between: SetEmissive changes the kit's emission at once.
        const std::vector<GIKit::Rgb>& emission = *GetEnlightenRuntimeManager()->GetKit()->GetSystemEmission(guid);
        ASSERT_EQ(2u, emission.size());
        EXPECT_EQ(withWorkspace ? 0.0f : 1.0f, emission[0].r) << "the white wall, with workspace " << withWorkspace;
        EXPECT_EQ(withWorkspace ? 1.0f : 0.0f, emission[1].r) << "the red wall, with workspace " << withWorkspace;
    }
    DestroyObjectHighLevel(&object);
}

TEST_F(GIRuntimeManagerTest, TheModuleInterfaceIsTheManagerWhileItLivesAndNullWithoutIt)
{
    EXPECT_EQ(static_cast<IEnlighten*>(GetEnlightenRuntimeManager()), GetIEnlighten());
    // The published pointer must go with the manager, or other modules would call into a destroyed
    // object. The manager is made again below and published afresh.
    DestroyEnlightenRuntimeManager();
    EXPECT_EQ(nullptr, GetIEnlighten()) << "the module gone";
    CreateEnlightenRuntimeManager();
    ASSERT_NE(nullptr, GetEnlightenRuntimeManager());
    EXPECT_EQ(static_cast<IEnlighten*>(GetEnlightenRuntimeManager()), GetIEnlighten()) << "made again";
}

namespace
{
// A probe set's precomputed core under its hash in the scene's GI data folder.
void WriteProbeSetCore(const Hash128& hash, const GIKit::ProbeSetCore& core)
{
    // Builds the fixture's folder path on its own, as this function is not a member. The core lies
    // beside the systems' files, under its hash and the platform's "rpc" extension.
    const fs::path path = fs::temp_directory_path() / ("kavri-gi-" + std::to_string(getpid())) / "Lightmaps" /
                          GetGIDataFilePath(hash, GetGIPlatformExtension("rpc")).c_str();
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const std::vector<uint8_t> bytes = GIKit::WriteProbeSetCoreFile(core);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

TEST_F(GIRuntimeManagerTest, AProbeSetsCoreGivesItsProbesPositions)
{
    const Hash128 setHash(0x5E7, 1);
    // The core's GUID (1, 1) differs from the hash on purpose, so that the checks at the end can
    // tell which of the two the kit was given.
    WriteProbeSetCore(setHash, {{1, 1}, {{0.5f, 0, 0}}});
    LightingTests::ScopedObject<LightProbes> probes;
    LightProbeData data;
    data.m_Positions.push_back(Vector3f(7, 7, 7)); // far from the walls; the core puts the probe between them
    ProbeSetIndex set;
    set.m_Hash = setHash;
    set.m_Size = 1;
    data.m_ProbeSets.push_back(set);
    probes->SetData(data);
    // Done before the scene is loaded, because the load reads the cores of the probe sets that
    // these light probes name.
    settings->SetLightProbes(&*probes);
    WriteSystemFiles(FacingWalls());
    LoadScene();
    const GIKit::ProbeSetCore* core = GetEnlightenRuntimeManager()->GetDataStore().FindProbeSet(setHash);
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(0.5f, core->positions[0].x);
    EXPECT_EQ(1u, GetEnlightenRuntimeManager()->GetDataStore().GetLoadedProbeSets().Size());

    LightingTests::ScopedLamp lamp; // along +X onto the red wall
    lamp.light().SetType(1);
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();
    // A probe has 12 floats, 4 for each of the 3 colour channels. The first is the constant term
    // of red.
    ASSERT_EQ(12u, GetEnlightenRuntimeManager()->GetProbeOutput().size());
    EXPECT_GT(GetEnlightenRuntimeManager()->GetProbeOutput()[0], 0.01f) << "the probe between the walls is lit";
    // The kit knows the set by its core's GUID, not by the hash the engine stores it under.
    EXPECT_TRUE(GetEnlightenRuntimeManager()->GetKit()->HoldsProbeSet({1, 1}));
    EXPECT_FALSE(
        GetEnlightenRuntimeManager()->GetKit()->HoldsProbeSet({setHash.hashData.u64[0], setHash.hashData.u64[1]}));
    // The light probes end with this function while the settings live until TearDown, so the
    // settings have to let go of them first.
    settings->SetLightProbes(nullptr);
}

TEST_F(GIRuntimeManagerTest, AProbeSetWithoutPrecomputedDataIsRefused)
{
    LightingTests::ScopedObject<LightProbes> probes;
    LightProbeData data;
    data.m_Positions.push_back(Vector3f(0.5f, 0, 0));
    ProbeSetIndex set;
    // The position and the size are fine, so the missing core is the reason for the refusal. A set
    // is not solved from the engine's own positions instead.
    set.m_Hash = Hash128(0xC0FE, 1); // no core file under this hash
    set.m_Size = 1;
    data.m_ProbeSets.push_back(set);
    probes->SetData(data);
    settings->SetLightProbes(&*probes);
    WriteSystemFiles(FacingWalls());
    LightingTests::LogCapture log;
    LoadScene();
    GetGIManagerList()->Update();
    EXPECT_TRUE(log.Contains("Error adding probeSet: No precomputed data present.")) << log.GetText();
    EXPECT_EQ(0u, GetEnlightenRuntimeManager()->GetKit()->GetProbeSetCount());
    settings->SetLightProbes(nullptr);
}

// Two probe sets whose cores carry one GUID (a set's data replaced under a new hash): the kit holds
// one of them, the one added last, which alone writes records; letting the other go leaves it
// in the kit.
TEST_F(GIRuntimeManagerTest, ASetTakingAnotherSetsGUIDReplacesItAndOutlivesItsRemoval)
{
    const Hash128 older(0x5E7, 1), newer(0x5E8, 1);
    for (const Hash128& hash : {older, newer})
        WriteProbeSetCore(hash, {{9, 9}, {{0.5f, 0, 0}}});
    LightingTests::ScopedObject<LightProbes> probes;
    LightProbeData data;
    // Two probes at one place. They would receive the same light, so a difference between their
    // records shows which set the kit really holds.
    data.m_Positions = {Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 0)};
    ProbeSetIndex first, second;
    first.m_Hash = older;
    first.m_Size = 1;
    second.m_Hash = newer;
    second.m_Offset = 1;
    second.m_Size = 1;
    data.m_ProbeSets = {first, second};
    probes->SetData(data);
    settings->SetLightProbes(&*probes);
    WriteSystemFiles(FacingWalls());
    LoadScene();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(1);
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    EXPECT_EQ(1u, manager.GetKit()->GetProbeSetCount());
    // Room for both probes, 2 x 12 floats, although the kit holds one set. The record of probe 0
    // stays at 0, and the second set's offset of 1 puts its record at float 12.
    ASSERT_EQ(24u, manager.GetProbeOutput().size());
    EXPECT_EQ(0.0f, manager.GetProbeOutput()[0]) << "the older set's probe: its GUID went to the newer";
    EXPECT_GT(manager.GetProbeOutput()[12], 0.01f) << "the newer set's probe";

    // Names the newer set alone, which makes the older one the set to remove. Removing it from the
    // kit by its GUID would take the newer set out too, since both carry (9, 9).
    data.m_ProbeSets = {second};
    probes->SetData(data);
    GetGIManagerList()->Update();
    EXPECT_TRUE(manager.GetKit()->HoldsProbeSet({9, 9})) << "letting the older set go keeps the newer";
    // The positions are still two, so the records keep their places and the newer set's probe is
    // still found at float 12.
    ASSERT_EQ(24u, manager.GetProbeOutput().size());
    EXPECT_GT(manager.GetProbeOutput()[12], 0.01f);
    settings->SetLightProbes(nullptr);
}

TEST_F(GIRuntimeManagerTest, EachRenderersMaterialColoursThePatchesOfItsRectangle)
{
    // The red wall's renderer covers the right half of the system (its texel); the white wall has
    // no renderer record, so its patch keeps the albedo it was precomputed with.
    Kavri::GameObject& object = CreateGameObject("Red", "MeshRenderer", nullptr);
    Renderer* renderer = object.QueryComponent<Renderer>();
    ASSERT_NE(nullptr, renderer);
    LightingTests::ScopedObject<Kavri::Material> material;
    // The three channels test different things: 0.2 and 0.7 must arrive as they are, and 3 must be
    // clamped to 1.
    material->GetSavedProperties().m_Colors[Tintral::FastPropertyName("_Color")] = ColorRGBAf(0.2f, 0.7f, 3.0f, 1);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(&*material, 0);
    GIRendererInformation record;
    record.renderer = PPtr<Object>(renderer->GetInstanceID());
    // Scale (0.5, 1) and offset (0.5, 0): the right half of the system, where the red wall's texel
    // lies.
    record.dynamicLightmapSTInSystem = Vector4f(0.5f, 1.0f, 0.5f, 0.0f);
    settings->GetSceneMapping().m_Renderers = {record};
    settings->GetSceneMapping().m_Systems[0].rendererSize = 1;
    settings->GetSceneMapping().RebuildRendererLookup();
    WriteSystemFiles(FacingWalls());
    LoadScene();
    GetGIManagerList()->Update();

    const GIKit::Guid guid{kGuid.hashData.u64[0], kGuid.hashData.u64[1]};
    // The same pointer is read again after later updates. This works because a change of albedo
    // alters the system in place and does not add it anew.
    const GIKit::SystemData* data = GetEnlightenRuntimeManager()->GetKit()->GetSystemData(guid);
    ASSERT_NE(nullptr, data);
    EXPECT_FLOAT_EQ(1.0f, data->patches[0].albedo.g) << "the white wall, of no renderer, keeps its albedo";
    EXPECT_FLOAT_EQ(0.2f, data->patches[1].albedo.r) << "the red wall takes its material's colour";
    EXPECT_FLOAT_EQ(0.7f, data->patches[1].albedo.g);
    EXPECT_FLOAT_EQ(1.0f, data->patches[1].albedo.b) << "clamped to 1";

    // Other subsystems ask through the published module interface, which is the manager.
    IEnlighten* gi = GetIEnlighten();
    ASSERT_EQ(static_cast<IEnlighten*>(GetEnlightenRuntimeManager()), gi);

    // A changed material reaches the kit once the renderer's materials are asked for again.
    material->GetSavedProperties().m_Colors[Tintral::FastPropertyName("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    // Materials are not compared in every frame. A changed one goes unnoticed until someone asks
    // for the renderer, so the kit must still hold 0.7.
    GetGIManagerList()->Update();
    EXPECT_FLOAT_EQ(0.7f, data->patches[1].albedo.g) << "not before it is asked for";
    EXPECT_TRUE(gi->UpdateMaterialsForRenderer(renderer->GetInstanceID()));
    EXPECT_FALSE(gi->UpdateMaterialsForRenderer(renderer->GetInstanceID() + 2)) << "a renderer of no GI system";
    // The request above only queues the system; this update reads the material again and passes
    // its colour on.
    GetGIManagerList()->Update();
    EXPECT_FLOAT_EQ(0.5f, data->patches[1].albedo.g);

    // Emission: the red wall's patch glows, in linear space, and the white wall takes its light.
    Kavri::GameObject& unmapped = CreateGameObject("Dark", "MeshRenderer", nullptr);
    EXPECT_FALSE(gi->SetEmissive(*unmapped.QueryComponent<Renderer>(), ColorRGBAf(1, 1, 1, 1)))
        << "a renderer of no GI system";
    DestroyObjectHighLevel(&unmapped);
    // The colour is given in gamma space. Red 0.5 becomes about 0.214 in the kit, while blue 1
    // stays 1.
    ASSERT_TRUE(gi->SetEmissive(*renderer, ColorRGBAf(0.5f, 0, 1, 1)));
    const std::vector<GIKit::Rgb>& emission = *GetEnlightenRuntimeManager()->GetKit()->GetSystemEmission(guid);
    ASSERT_EQ(2u, emission.size());
    EXPECT_EQ(0.0f, emission[0].r) << "the white wall emits nothing";
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), emission[1].r);
    EXPECT_FLOAT_EQ(1.0f, emission[1].b);
    GetGIManagerList()->Update();
    EXPECT_GT(AtlasTexel(0, 0).b, 0.01f) << "the glow bounces onto the white wall";
    // The emission debug texture: each patch's emission as RGBM of range 97.
    Texture2D* glow = GetEnlightenRuntimeManager()->CreateDebugTexture(kGuid, 2);
    ASSERT_NE(nullptr, glow);
    ColorRGBA32 glowTexels[2];
    ASSERT_TRUE(glow->GetPixels32(0, glowTexels, 2));
    EXPECT_EQ(0, glowTexels[0].a) << "the white wall emits nothing";
    // A texel's value is its alpha's share of 97 times the channel's share. One step of alpha is
    // 97 / 255, about 0.38, so the comparisons allow half of it, about 0.19.
    const float multiplier = 97.0f * glowTexels[1].a / 255.0f;
    EXPECT_NEAR(1.0f, multiplier * glowTexels[1].b / 255.0f, 97.0f / 255.0f / 2);
    EXPECT_NEAR(GammaToLinearSpace(0.5f), multiplier * glowTexels[1].r / 255.0f, 97.0f / 255.0f / 2);
    DestroySingleObject(glow);
    DestroyObjectHighLevel(&object);
}

TEST_F(GIRuntimeManagerTest, ATerrainAsksForTheChunksItsRectangleTouchesRowByRow)
{
    // A terrain of 3 x 2 chunk systems (1 to 6, after the fixture's system 0).
    GISceneMapping& mapping = settings->GetSceneMapping();
    mapping.m_Renderers.clear();
    for (int j = 0; j < 6; ++j)
    {
        GIRendererInformation record;
        // 900 belongs to no live object. The requests go by instance ID, so the records are
        // enough. All six chunks carry the same ID, as they are parts of one terrain.
        record.renderer = PPtr<Object>(900);
        record.systemId = 1 + j;
        mapping.m_Renderers.push_back(record);
        GISystemInformation chunk;
        // Each chunk system has one record of its own, and its input hash, 100 to 105, is what the
        // expected lists name.
        chunk.rendererIndex = uint32_t(j);
        chunk.rendererSize = 1;
        chunk.inputSystemHash = Hash128(100 + uint64_t(j), 0);
        mapping.m_Systems.push_back(chunk);
    }
    // The chunks start at system 1, with 3 in x and 2 in y, so chunk (x, y) is system 1 + x + 3 y.
    mapping.m_TerrainChunks = {{1, 3, 2}};
    mapping.RebuildRendererLookup();
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    // The rectangle is given in shares of the terrain. The corner runs from 0.7 to 0.8 in x, which
    // times 3 is 2.1 to 2.4 and so column 2, and from 0.6 to 0.7 in y, which times 2 is row 1:
    // chunk 2 + 3 x 1 = 5, hash 105. The clamped row covers x from 0 to 1 and y from 0 to 0.3, so
    // all of row 0 and nothing of row 1.
    const struct
    {
        const char* what;
        float x, y, width, height;
        std::vector<uint64_t> chunks;
    } cases[] = {
        {"the whole terrain", 0, 0, 1, 1, {100, 101, 102, 103, 104, 105}},
        {"a corner", 0.7f, 0.6f, 0.1f, 0.1f, {105}},
        {"across a chunk edge", 0.3f, 0.2f, 0.1f, 0.1f, {100, 101}},
        {"beyond the terrain, clamped", -1, -1, 5, 1.3f, {100, 101, 102}},
        {"outside it", 2, 2, 1, 1, {}},
    };
    for (const auto& c : cases)
    {
        // Empties the queue, so that a row sees its own requests. The answer is true even for the
        // rectangle outside the terrain, because the terrain itself is known.
        manager.Reset();
        ASSERT_TRUE(manager.UpdateMaterialsForTerrain(900, c.x, c.y, c.width, c.height)) << c.what;
        std::vector<uint64_t> queued;
        for (const Hash128& hash : manager.GetMaterialRequests())
            queued.push_back(hash.hashData.u64[0]);
        EXPECT_EQ(c.chunks, queued) << c.what;
    }
    // No record and no chunks carry 901, so there is nothing to queue and the answer is false.
    EXPECT_FALSE(manager.UpdateMaterialsForTerrain(901, 0, 0, 1, 1)) << "no chunks and no GI system";
}

TEST_F(GIRuntimeManagerTest, TheScenesLightProbesTakeTheKitsBounceAtTheirPositions)
{
    // Two probes between the walls, one set; and the walls lit as in the first test.
    LightingTests::ScopedObject<LightProbes> probes;
    LightProbeData data;
    data.m_Positions.push_back(Vector3f(0.5f, 0, 0));
    data.m_Positions.push_back(Vector3f(0.5f, 0, 3));
    ProbeSetIndex set;
    set.m_Hash = Hash128(0xB0B, 1);
    set.m_Size = 2;
    data.m_ProbeSets.push_back(set);
    // The core repeats the positions of the light probes and has one for each of the set's two
    // probes. Here its GUID equals the hash, as this test is not about telling them apart.
    WriteProbeSetCore(set.m_Hash, {{0xB0B, 1}, {{0.5f, 0, 0}, {0.5f, 0, 3}}});
    probes->SetData(data);
    settings->SetLightProbes(&*probes);
    WriteSystemFiles(FacingWalls());
    LoadScene();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(1);
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();

    GIKit::Runtime kit;
    ASSERT_TRUE(kit.AddSystem({1, 2}, FacingWalls()));
    ASSERT_TRUE(kit.AddProbeSet({5, 6}, {{0.5f, 0, 0}, {0.5f, 0, 3}}));
    GIKit::Light light;
    ASSERT_TRUE(BuildGIKitLight(lamp.light(), light));
    kit.SetLight({3, 4}, light);
    kit.Update();
    const std::vector<GIKit::ProbeSH>& expected = *kit.GetProbeOutput({5, 6});
    const std::vector<float>& records = GetEnlightenRuntimeManager()->GetProbeOutput();
    ASSERT_EQ(24u, records.size()) << "12 floats a probe";
    // The records are the kit's floats copied without packing, 12 a probe. The comparison can
    // therefore be far tighter than for the atlas texels.
    for (size_t probe = 0; probe < 2; ++probe)
        for (size_t i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(expected[probe].values[i], records[probe * 12 + i]) << probe << ", float " << i;
    // Per channel: constant, x, y, z. Between the walls the lit red wall (+X) outshines the white
    // one (-X); 3 units in front of them their light comes from -Z.
    EXPECT_GT(records[0], 0.01f);
    EXPECT_GT(records[1], 0.001f) << "red arrives from +X, the lit wall";
    EXPECT_EQ(0.0f, records[2]) << "nothing from above or below";
    // Float 12 + 3 is the z term of red for the second probe. That probe stands at z = 3 and both
    // walls at z = 0, so the term has to be negative.
    EXPECT_LT(records[12 + 3], -0.0001f) << "the far probe's light comes from -Z";
    EXPECT_GT(records[0], records[12] * 2) << "the probe between the walls takes more";
    // The light probes read them as coefficients 0, 3, 1, 2 of each channel, scaled by the GI
    // settings' indirect scale, and evaluate them for a normal as constant + x n.x + y n.y + z n.z.
    SphericalHarmonicsL2 coefficients;
    // The scale of 0.5 is applied while reading: the records themselves stay as the kit wrote
    // them, which is why they are halved in the comparison.
    ASSERT_TRUE(probes->GetProbeCoefficients(0, 0.5f, coefficients));
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_FLOAT_EQ(records[size_t(c) * 4 + 0] * 0.5f, coefficients.GetCoefficient(c, 0)) << c;
        EXPECT_FLOAT_EQ(records[size_t(c) * 4 + 1] * 0.5f, coefficients.GetCoefficient(c, 3)) << c;
        EXPECT_FLOAT_EQ(records[size_t(c) * 4 + 2] * 0.5f, coefficients.GetCoefficient(c, 1)) << c;
        EXPECT_FLOAT_EQ(records[size_t(c) * 4 + 3] * 0.5f, coefficients.GetCoefficient(c, 2)) << c;
    }
    // With a scale of 1 the values are the plain records.
    ASSERT_TRUE(probes->GetProbeCoefficients(1, 1.0f, coefficients));
    EXPECT_FLOAT_EQ(records[12 + 3], coefficients.GetCoefficient(0, 2)) << "the far probe's z term";

    // A set reaching past the probes is refused with a message; the probes are let go.
    data.m_ProbeSets[0].m_Hash = Hash128(0xBAD, 1);
    // Three probes from offset 0 reach to probe 2, but there are just probes 0 and 1. The check
    // must catch this before a record is written past the end.
    data.m_ProbeSets[0].m_Size = 3;
    probes->SetData(data);
    LightingTests::LogCapture log;
    GetGIManagerList()->Update();
    EXPECT_NE(std::string::npos,
              log.GetText().find("Error adding probe set: probes 0 to 2 lie outside the 2 light probes."))
        << log.GetText();
    EXPECT_TRUE(GetEnlightenRuntimeManager()->GetProbeOutput().empty());
    // The probe can still be read; without realtime records its coefficients are 0 and not those
    // of the last good set.
    ASSERT_TRUE(probes->GetProbeCoefficients(0, 1.0f, coefficients));
    EXPECT_EQ(0.0f, coefficients.GetCoefficient(0, 0)) << "no realtime records attached";
    settings->SetLightProbes(nullptr);
}

TEST_F(GIRuntimeManagerTest, TheAmbientLightIsTheKitsEnvironmentAndBounces)
{
    LightingTests::ScopedObject<RenderSettings> renderSettings;
    Object* saved = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    // The manager finds the ambient light through the context, so the test's render settings have
    // to stand there. The saved ones are put back at the end, before the test's own are destroyed.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, &*renderSettings);
    renderSettings->SetAmbientMode(3);
    renderSettings->SetAmbientIntensity(1.0f);
    renderSettings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    WriteSystemFiles(FacingWalls());
    LoadScene();
    GetGIManagerList()->Update();

    // Flat ambient light: every texel of the 8 x 8 cube the same linear colour.
    const float linear = GammaToLinearSpace(0.5f);
    const GIKit::EnvironmentCube& sky = GetEnlightenRuntimeManager()->GetKit()->GetEnvironment();
    ASSERT_EQ(8, sky.resolution);
    // 6 faces of 8 x 8 texels make 384.
    ASSERT_EQ(384u, sky.radiance.size());
    for (const GIKit::Rgb& texel : sky.radiance)
        ASSERT_FLOAT_EQ(linear, texel.g);
    GIKit::Runtime kit;
    ASSERT_TRUE(kit.AddSystem({1, 2}, FacingWalls()));
    // A single colour serves as the environment here, which equals a cube whose texels are all
    // alike.
    kit.SetEnvironment({linear, linear, linear});
    kit.Update();
    const GIKit::Rgb expected = (*kit.GetSystemOutput({1, 2}))[0];
    ASSERT_GT(expected.r, 0.01f) << "the red wall bounces the ambient light onto the white one";
    const GIKit::Rgb texel = AtlasTexel(0, 0);
    EXPECT_NEAR(expected.r, texel.r, expected.r / 50 + 0.01f);
    // Green is allowed the error of red, since red is the brighter channel and sets the texel's
    // shared multiplier.
    EXPECT_NEAR(expected.g, texel.g, expected.r / 50 + 0.01f);

    // A black ambient light is no environment.
    renderSettings->SetAmbientSkyColor(ColorRGBAf(0, 0, 0, 1));
    GetGIManagerList()->Update();
    // A resolution of 0 is how the kit stands without an environment. The bounce has to go with
    // it.
    EXPECT_EQ(0, GetEnlightenRuntimeManager()->GetKit()->GetEnvironment().resolution);
    EXPECT_LT(AtlasTexel(0, 0).r, 0.01f);

    // The light from a sky the recording device cannot draw: the environment goes, never a stale
    // one.
    renderSettings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    // Puts an environment back first. Without one in the kit, the failed drawing below would have
    // nothing stale to leave behind.
    GetGIManagerList()->Update();
    ASSERT_EQ(8, GetEnlightenRuntimeManager()->GetKit()->GetEnvironment().resolution);
    LightingTests::ScopedObject<Kavri::Material> skyMaterial;
    renderSettings->SetSkyboxMaterial(&*skyMaterial);
    renderSettings->SetAmbientMode(0);
    // Mode 0 takes its light from the sky, and here it cannot be drawn. The test wants the flat
    // colour's cube gone, since it no longer matches the scene.
    GetGIManagerList()->Update();
    EXPECT_EQ(0, GetEnlightenRuntimeManager()->GetKit()->GetEnvironment().resolution);
    // Let go before the function ends, as the material is destroyed ahead of the render settings
    // that refer to it.
    renderSettings->SetSkyboxMaterial(nullptr);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, saved);
}

TEST(GIEnvironment, ASkyFaceBecomesLinearTexelsTimesTheIntensity)
{
    // One 2 x 2 face, its texels (as read back) 0.5, 0.2, 1 and 2 in every channel (bytes:
    // 128, 51, 255 and 255), made linear unless floats read in linear space, times the linear
    // intensity. GammaToLinearSpace: c / 12.92 up to 0.04045, ((c + 0.055) / 1.055)^2.4 below 1,
    // c^2.2 from 1 on.
    const auto toLinear = [](float c) {
        return c <= 0.04045f ? c / 12.92f : c < 1.0f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : std::pow(c, 2.2f);
    };
    const float values[4] = {0.5f, 0.2f, 1.0f, 2.0f};
    // Bytes are not quite the floats above: 128 / 255 is about 0.502, so that row expects the
    // value of 128 / 255 and not of 0.5. 51 / 255 is exactly 0.2, and the 2.0 is cut to 255 like
    // the 1.0.
    const uint8_t bytes[4] = {128, 51, 255, 255};
    // The intensity is made linear in each row, whatever the texels are: an intensity of 2
    // multiplies by 2^2.2, about 4.59, and one of 0.5 by about 0.214. Float texels read in linear
    // space are the one case taken as they are.
    const struct
    {
        const char* what;
        bool floats, linearColorSpace;
        float intensity;
        float expected[4];
    } cases[] = {
        {"floats in linear space as read", true, true, 1.0f, {0.5f, 0.2f, 1.0f, 2.0f}},
        {"floats in linear space, intensity 2",
         true,
         true,
         2.0f,
         {0.5f * toLinear(2.0f), 0.2f * toLinear(2.0f), toLinear(2.0f), 2.0f * toLinear(2.0f)}},
        {"floats in gamma space made linear",
         true,
         false,
         1.0f,
         {toLinear(0.5f), toLinear(0.2f), 1.0f, toLinear(2.0f)}},
        {"bytes made linear, intensity 0.5",
         false,
         true,
         0.5f,
         {toLinear(128 / 255.0f) * toLinear(0.5f), toLinear(0.2f) * toLinear(0.5f), toLinear(0.5f), toLinear(0.5f)}},
    };
    for (const auto& c : cases)
    {
        // 16 floats are the four texels of the float format. The byte format needs 16 bytes, so
        // the same buffer serves both.
        std::vector<float> pixels(16);
        for (int t = 0; t < 4; ++t)
            if (c.floats)
                for (int k = 0; k < 4; ++k)
                    pixels[size_t(t * 4 + k)] = k < 3 ? values[t] : 1.0f;
            else
            {
                // The byte format starts a texel with alpha, and the three colours follow. A
                // reader that took the first byte for red would find 255 in each texel and fail.
                uint8_t* texel = reinterpret_cast<uint8_t*>(pixels.data()) + t * 4;
                texel[0] = 255, texel[1] = texel[2] = texel[3] = bytes[t];
            }
        // The third argument is the length of a row in bytes: 2 texels of 16 bytes are 32, 2
        // texels of 4 bytes are 8.
        const ImageReference face(2, 2, c.floats ? 32 : 8, c.floats ? kTexFormatRGBAFloat : kTexFormatARGB32,
                                  pixels.data());
        GIKit::Rgb texels[4];
        ASSERT_TRUE(CopySkyFaceToGIEnvironment(face, 2, c.linearColorSpace, c.intensity, texels)) << c.what;
        for (int t = 0; t < 4; ++t)
        {
            EXPECT_NEAR(c.expected[t], texels[t].r, 1e-5f) << c.what << ", texel " << t;
            // The channels went in equal, so they must come out exactly equal, without a
            // tolerance.
            EXPECT_EQ(texels[t].r, texels[t].b) << c.what;
        }
    }
    // Both refusals come back as false: a format that is neither of the two read above, and a 2 x
    // 2 face where 4 x 4 is asked for, which would read past the pixels.
    std::vector<float> pixels(16);
    GIKit::Rgb texels[4];
    EXPECT_FALSE(
        CopySkyFaceToGIEnvironment(ImageReference(2, 2, 8, kTexFormatRGB24, pixels.data()), 2, true, 1, texels))
        << "another format";
    EXPECT_FALSE(
        CopySkyFaceToGIEnvironment(ImageReference(2, 2, 32, kTexFormatRGBAFloat, pixels.data()), 4, true, 1, texels))
        << "another size";
}

TEST(GIWorkers, PersistentThreadsRunEachTaskOnANamedWorkerOfTheirOwn)
{
    // Must exist before the group, whose constructor prints the message looked for below.
    ConsoleCapture console;
    GIWorkerThreadGroup group(3);
    ASSERT_EQ(3, group.GetThreadCount());
    EXPECT_TRUE(console.Contains("Setting up 3 worker threads for Enlighten.\n")) << console.Text();
    // Sized before the threads start, so each task writes to its own element and no lock is
    // needed. The names are written again in the second run.
    std::vector<std::thread::id> firstRun(3), secondRun(3);
    std::vector<std::string> names(3);
    // RunOnAllThreads returns once the three tasks are done. The task refers to local variables,
    // and they are read right after the loop, so an earlier return would break both.
    for (std::vector<std::thread::id>* run : {&firstRun, &secondRun})
        group.RunOnAllThreads([&](int i) {
            (*run)[size_t(i)] = std::this_thread::get_id();
            // A thread name holds 15 characters and the closing zero. "EnlightenWorker" has
            // exactly 15, so it fits without being cut.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            names[size_t(i)] = name;
        });
    EXPECT_EQ(6, group.GetFinishedTaskCount()) << "each run waits for all three";
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(std::this_thread::get_id(), firstRun[i]) << i << ": not on the caller";
        EXPECT_EQ(firstRun[i], secondRun[i]) << i << ": the same thread both times";
        EXPECT_EQ("EnlightenWorker", names[i]) << i;
        for (size_t j = i + 1; j < 3; ++j)
            EXPECT_NE(firstRun[i], firstRun[j]) << i << " and " << j;
    }
    // Each thread reports itself once it runs, at below-normal priority (1).
    for (int tries = 0; tries < 200 && console.Count("priority: 1 \n") < 3; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The threads print these lines themselves, at a time the group does not wait for. The loop
    // above therefore polls for up to 200 x 5 milliseconds, one second, before the counts are
    // final.
    EXPECT_EQ(3, console.Count("  Thread -> id: ")) << console.Text();
    EXPECT_EQ(3, console.Count("priority: 1 \n")) << console.Text();
}

TEST_F(GIRuntimeManagerTest, WorkerPropertiesGoToTheKitWhenTheSettingsChangeOrTheKitIsMade)
{
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    GetGIManagerList()->Update();
    // The version counts how often properties were applied, so later steps are checked against
    // this number and not against a fixed one.
    const int applied = manager.GetWorkerPropertiesVersion();
    ASSERT_GT(applied, 0) << "applied when the kit was made";
    GetGIManagerList()->Update();
    EXPECT_EQ(applied, manager.GetWorkerPropertiesVersion()) << "unchanged settings are not sent again";
    settings->GetGISettings().m_BounceScale = 0.5f;
    GetGIManagerList()->Update();
    EXPECT_EQ(applied + 1, manager.GetWorkerPropertiesVersion());
    EXPECT_EQ(0.5f, manager.GetKit()->GetBounceScale());

    // A negative scale is not accepted by the kit. The log is captured in a block of its own, so
    // that it covers this one update.
    settings->GetGISettings().m_BounceScale = -1.0f;
    {
        LightingTests::LogCapture log;
        GetGIManagerList()->Update();
        EXPECT_NE(std::string::npos, log.GetText().find("EnlightenRuntimeManager: Failed to set worker properties."))
            << log.GetText();
    }
    EXPECT_EQ(0.5f, manager.GetKit()->GetBounceScale()) << "the kit keeps the last scale it took";
    // Back to a valid scale before the count is taken, so that the refused setting does not
    // disturb the next comparison.
    settings->GetGISettings().m_BounceScale = 0.5f;
    GetGIManagerList()->Update();
    const int beforeRemake = manager.GetWorkerPropertiesVersion();
    // Goes to whichever end the usage is not at. 0 gives one thread and 100 one for each
    // processor, so with two processors or more the count differs and the kit is made anew.
    settings->SetRuntimeCPUUsage(settings->GetRuntimeCPUUsage() == 100 ? 0 : 100);
    GetGIManagerList()->Update();
    if (GetPlatformServices().GetProcessorCount() > 1) // else both usages give one thread: no new kit
        EXPECT_EQ(beforeRemake + 1, manager.GetWorkerPropertiesVersion()) << "a new kit takes them, forced";
    // A new kit starts with its own scale, so 0.5 shows that the settings were sent to it although
    // they had not changed.
    EXPECT_EQ(0.5f, manager.GetKit()->GetBounceScale());
}

TEST_F(GIRuntimeManagerTest, AChangedCPUUsageRemakesTheKitWithItsThreadCountAndTheLightsComeBack)
{
    WriteSystemFiles(FacingWalls());
    LoadScene();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(1);
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    const int processors = GetPlatformServices().GetProcessorCount();
    // From all processors to a single thread and then to a quarter of them. On a small machine
    // neighbouring steps may give the same count, and the expectations hold for that too.
    for (const int percent : {100, 0, 25})
    {
        settings->SetRuntimeCPUUsage(percent);
        GetGIManagerList()->Update();
        EXPECT_EQ(ComputeGIWorkerThreadCount(percent, processors), manager.GetWorkerThreadCount()) << percent;
        EXPECT_EQ(manager.GetWorkerThreadCount(), manager.GetKit()->GetWorkerCount()) << percent;
        ASSERT_NE(nullptr, manager.GetKit()->GetThreadGroup()) << percent;
        EXPECT_EQ(manager.GetWorkerThreadCount(), manager.GetKit()->GetThreadGroup()->GetThreadCount())
            << percent << "%: the kit solves on that many persistent threads";
        // The lamp has not changed since the kit before, so comparing it with the old light state
        // alone would find nothing to send. The light in the atlas shows that the new kit received
        // it all the same.
        GetGIManagerList()->Update();
        EXPECT_GT(AtlasTexel(0, 0).r, 0.1f) << percent << "%: the light is sent again to the new kit";
    }
    manager.SetSynchronousMode(true);
    // In synchronous mode a frame must end with the final result, and the count shows that the kit
    // needs a single update for it.
    const uint64_t before = manager.GetKit()->GetUpdateCount();
    GetGIManagerList()->Update();
    EXPECT_EQ(before + 1, manager.GetKit()->GetUpdateCount()) << "one update gives the final result";
    manager.SetSynchronousMode(false); // the manager outlives the test
}

TEST_F(GIRuntimeManagerTest, AFrameSolvesOnlyWhatChangedAndTheRepairsAndPropertiesSolveEverythingAgain)
{
    // One system and one probe set under a lamp. After each change, the next frame solves what the
    // row says (the kit's count of the last update), and the frame after it nothing again.
    LightingTests::ScopedObject<LightProbes> probes;
    LightProbeData data;
    // Two probes, but the first set covers one of them. The second is left for the set that a
    // later row adds at offset 1.
    data.m_Positions = {Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 3)};
    ProbeSetIndex set;
    set.m_Hash = Hash128(0xB0B, 1);
    set.m_Size = 1;
    data.m_ProbeSets.push_back(set);
    WriteProbeSetCore(set.m_Hash, {{0xB0B, 1}, {{0.5f, 0, 0}}});
    // Written now and read later: no probe set names this core yet, so the load does not touch it.
    WriteProbeSetCore(Hash128(0xB0B, 2), {{0xB0B, 2}, {{0.5f, 0, 3}}});
    probes->SetData(data);
    settings->SetLightProbes(&*probes);
    WriteSystemFiles(FacingWalls());
    LoadScene();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(1);
    Transform& transform = *lamp.gameObject().QueryComponent<Transform>();
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    GetGIManagerList()->Update();
    // Asks the manager for its kit at each call and reads the count of that kit's last update,
    // which is the frame just run.
    const auto solved = [&manager] { return manager.GetKit()->GetLastUpdateStatistics().systemsSolved; };
    // The first frame solves the system, since nothing was solved before. The rows start from that
    // settled state.
    ASSERT_EQ(1u, solved());
    const Hash128 unknown(0xDEAD, 0xBEEF), otherData = Hash128FromString("0e00000000000000000000000000abcd", 32);
    // A second system's files under another hash. The scene mapping does not name it, so the load
    // leaves it alone until a row loads it by hand.
    WriteSystemFilesOf(FacingWalls(), Hash128(0x5555, 0x6666), otherData);
    LightProbeData more = data;
    ProbeSetIndex second;
    second.m_Hash = Hash128(0xB0B, 2);
    second.m_Offset = 1;
    second.m_Size = 1;
    more.m_ProbeSets.push_back(second);
    // The rows build on each other: the lamp stays turned, and "the same GUID again" is the same
    // only because the row before set it. Moving or removing a row can change what the next ones
    // have to expect.
    const struct
    {
        const char* what;
        std::function<void()> change;
        size_t systemsSolved;
    } rows[] = {
        {"nothing", [] {}, 0},
        {"the lamp turned", [&] { transform.SetRotation(EulerToQuaternion(Vector3f(0, -1.5707964f, 0))); }, 1},
        {"worker properties, forced", [&] { EXPECT_TRUE(manager.SetWorkerProperties(true)); }, 1},
        {"worker properties as they were", [&] { EXPECT_TRUE(manager.SetWorkerProperties(false)); }, 0},
        {"a loaded system the scene mapping does not name (the set changed)",
         [&] { manager.GetDataStore().LoadSystemData(LightmapsDirectory(), {otherData}); }, 1},
        {"a probe set more (the probe sets changed)",
         [&] {
             // Loading puts the set among the newly loaded ones, and merging moves it to the
             // loaded ones. The light probes name it last, when its core is in place.
             manager.GetDataStore().LoadProbeSetData(LightmapsDirectory(), second.m_Hash);
             manager.GetDataStore().MergeNewlyLoadedProbeSets();
             probes->SetData(more);
         },
         1},
        {"a new environment GUID run on the system",
         [&] { manager.RunOnSystem(kGuid, &GIKit::BaseSystem::SetEnvironmentGuid, Hash128(1, 2)); }, 1},
        {"the same GUID again",
         [&] { manager.RunOnSystem(kGuid, &GIKit::BaseSystem::SetEnvironmentGuid, Hash128(1, 2)); }, 0},
        {"a GUID run on an unknown system",
         [&] { manager.RunOnSystem(unknown, &GIKit::BaseSystem::SetEnvironmentGuid, Hash128(3, 4)); }, 0},
        {"synchronous mode", [&] { manager.SetSynchronousMode(true); }, 1},
        {"a probe set reaching past the probes, refused again every frame",
         [&] {
             // 1 + 5 reaches past the two probes. The set is refused again in each frame, and that
             // repeated attempt must not make the system solve again.
             LightProbeData bad = more;
             bad.m_ProbeSets.push_back({Hash128(0xBAD, 3), 1, 5});
             probes->SetData(bad);
         },
         0},
    };
    LightingTests::LogCapture log;
    for (const auto& row : rows)
    {
        row.change();
        GetGIManagerList()->Update();
        EXPECT_EQ(row.systemsSolved, solved()) << row.what;
        // Ends the synchronous mode for the row that began it and does nothing in the others. As
        // the next count is 0, leaving the mode does not cause a solve.
        manager.SetSynchronousMode(false);
        GetGIManagerList()->Update();
        EXPECT_EQ(0u, solved()) << row.what << ", then nothing";
    }
    // The refused third set did not get in, and the two good ones were not lost over it.
    EXPECT_EQ(2u, manager.GetKit()->GetProbeSetCount());
    EXPECT_NE(std::string::npos,
              log.GetText().find("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes."))
        << log.GetText();
    // A reset empties the kit of its systems and probe sets but leaves the kit itself, which is
    // why it can be asked for its counts afterwards.
    manager.Reset();
    EXPECT_EQ(Hash128(~uint64_t(0), ~uint64_t(0)), manager.GetEnvironmentGuid()) << "all bits after a reset";
    EXPECT_EQ(0u, manager.GetKit()->GetSystemCount());
    EXPECT_EQ(0u, manager.GetKit()->GetProbeSetCount());
    settings->SetLightProbes(nullptr);
}

TEST_F(GIRuntimeManagerTest, ATerrainsFirstChunkShowsAllItsChunksSideBySide)
{
    // A terrain of 2 x 1 chunk systems of 2 x 1 texels, side by side at the top of the fixture's
    // 4 x 4 atlas: chunk 0 the fixture's system (white and red walls), chunk 1 a blue pair.
    GIKit::SystemData blue = FacingWalls();
    // Blue albedos tell this chunk's texels from those of the first, which has the same shape.
    blue.patches[0].albedo = {0, 0, 1};
    blue.patches[1].albedo = {0, 0, 0.5f};
    const Hash128 guid1(0x3333, 0x4444), data1(0x5555, 0x6666);
    WriteSystemFiles(FacingWalls());
    WriteSystemFilesOf(blue, guid1, data1);
    GISceneMapping& mapping = settings->GetSceneMapping();
    mapping.m_Systems[0].atlasOffsetX = 0;
    mapping.m_Systems[0].atlasOffsetY = 0;
    // Copied after the first chunk was moved to (0, 0), so it inherits that row. The offset of 2
    // puts it right behind the first chunk's two texels.
    GISystemInformation chunk1 = mapping.m_Systems[0];
    chunk1.inputSystemHash = guid1;
    chunk1.radiositySystemHash = data1;
    chunk1.atlasOffsetX = 2;
    mapping.m_Systems.push_back(chunk1);
    GITerrainChunksInformation chunks;
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    mapping.m_TerrainChunks = {chunks};
    LoadScene();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(1);
    lamp.light().SetColor(ColorRGBAf(1, 1, 1, 1));
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();

    Texture2D* albedo = manager.CreateDebugTexture(kGuid, 1);
    ASSERT_NE(nullptr, albedo);
    // The picture asked for with the first chunk's GUID is 2 chunks x 2 texels wide and 1 high, so
    // it covers the whole terrain.
    EXPECT_EQ(std::string("Kavri GI textype:1 (4x1)"), albedo->GetName());
    ColorRGBA32 texels[4];
    ASSERT_TRUE(albedo->GetPixels32(0, texels, 4));
    // A channel is scaled by 255 and rounded: 0.1 gives 25.5 and so 26, 0.5 gives 127.5 and so
    // 128, and the red wall's 0.9 gives 230.
    const uint8_t blues[4] = {255, 26, 255, 128}; // white, red (0.1), blue, half blue
    const uint8_t reds[4] = {255, 230, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(reds[i], texels[i].r) << i;
        EXPECT_EQ(blues[i], texels[i].b) << i;
    }
    DestroySingleObject(albedo);
    // The irradiance: the atlas's rectangle under both chunks, each chunk's texels where the kit
    // wrote them.
    Texture2D* irradiance = manager.CreateDebugTexture(kGuid, 3);
    ASSERT_NE(nullptr, irradiance);
    EXPECT_EQ(4, irradiance->GetDataWidth());
    Texture2D* atlas = manager.GetSystemTexture(kGuid);
    ASSERT_NE(nullptr, atlas);
    // The chunks fill the first atlas row from column 0, so the same x serves for both textures.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(atlas->GetPixel(0, x, 0).b, irradiance->GetPixel(0, x, 0).b) << x;
    // Column 2 is the blue chunk's first wall. It is turned towards the second wall and takes the
    // blue that comes back from it.
    EXPECT_GT(irradiance->GetPixel(0, 2, 0).b, 0.0f) << "the blue chunk's bounce, beside the first chunk's";
    DestroySingleObject(irradiance);
    // Just the first chunk stands for the terrain. Asked for by its own GUID, the second one gives
    // its own 2 texels.
    Texture2D* second = manager.CreateDebugTexture(guid1, 1);
    ASSERT_NE(nullptr, second) << "a later chunk shows itself alone";
    EXPECT_EQ(2, second->GetDataWidth());
    DestroySingleObject(second);
}

TEST_F(GIRuntimeManagerTest, DebugTexturesShowASystemsInputsAndOutputs)
{
    settings->SetLightmapsMode(0); // not directional until the directional output is looked at
    WriteSystemFiles(FacingWalls());
    LoadScene();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(1);
    lamp.light().SetColor(ColorRGBAf(1, 1, 1, 1));
    lamp.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    GetGIManagerList()->Update();
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();

    Texture2D* irradiance = manager.CreateDebugTexture(kGuid, 3);
    ASSERT_NE(nullptr, irradiance);
    // The atlas is 4 x 4, but the picture is cut to the system's 2 x 1 rectangle. Its texel (0, 0)
    // is therefore the atlas texel (1, 2).
    EXPECT_EQ(2, irradiance->GetDataWidth()) << "the system's own rectangle of the atlas";
    EXPECT_EQ(1, irradiance->GetDataHeight());
    EXPECT_EQ(std::string("Kavri GI textype:3 (2x1)"), irradiance->GetName());
    ColorRGBA32 texels[2];
    ASSERT_TRUE(irradiance->GetPixels32(0, texels, 2));
    Texture2D* atlas = manager.GetSystemTexture(kGuid);
    EXPECT_EQ(atlas->GetPixel(0, 1, 2).r, irradiance->GetPixel(0, 0, 0).r) << "the texel at the system's offset";
    DestroySingleObject(irradiance);

    Texture2D* albedo = manager.CreateDebugTexture(kGuid, 1);
    ASSERT_NE(nullptr, albedo);
    ASSERT_TRUE(albedo->GetPixels32(0, texels, 2));
    EXPECT_EQ(255, texels[0].g) << "the white wall";
    EXPECT_EQ(26, texels[1].g) << "the red wall's 0.1";
    DestroySingleObject(albedo);

    // Input lighting: one texel a patch (2: 1 x 3 texels), the white wall (facing along the light)
    // unlit, the red wall taking the white light whole; the last texel empty.
    Texture2D* input = manager.CreateDebugTexture(kGuid, 7);
    ASSERT_NE(nullptr, input);
    EXPECT_EQ(std::string("Kavri GI textype:7 (1x3)"), input->GetName());
    ColorRGBA32 inputTexels[3];
    ASSERT_TRUE(input->GetPixels32(0, inputTexels, 3));
    EXPECT_EQ(0, inputTexels[0].r);
    // Alpha marks the texels that belong to a patch. The unlit white wall is black with alpha 255,
    // while the spare third texel is black with alpha 0.
    EXPECT_EQ(255, inputTexels[0].a);
    EXPECT_EQ(255, inputTexels[1].r);
    EXPECT_EQ(255, inputTexels[1].b);
    EXPECT_EQ(0, inputTexels[2].a);
    DestroySingleObject(input);

    // Directional irradiance, in a directional lightmap mode: each wall's bounce comes from the
    // other, along +X onto the white wall and -X onto the red one: (0.5 + 0.5 d) as bytes, the
    // directionality 1 in alpha.
    EXPECT_EQ(nullptr, manager.CreateDebugTexture(kGuid, 4)) << "no directional output outside those modes";
    settings->SetLightmapsMode(1);
    // The directional output is made by a solve in the new mode, so a frame has to pass before the
    // picture exists.
    GetGIManagerList()->Update();
    Texture2D* directions = manager.CreateDebugTexture(kGuid, 4);
    ASSERT_NE(nullptr, directions);
    // A direction of +X is stored as 0.5 + 0.5 x 1, or 255. Its 0 in y and z becomes 127.5,
    // rounded to 128, and the -X of the other wall becomes 0.
    ASSERT_TRUE(directions->GetPixels32(0, texels, 2));
    EXPECT_EQ(255, texels[0].r);
    EXPECT_EQ(128, texels[0].g);
    EXPECT_EQ(255, texels[0].a);
    EXPECT_EQ(0, texels[1].r);
    EXPECT_EQ(128, texels[1].b);
    DestroySingleObject(directions);
    EXPECT_EQ(nullptr, manager.CreateDebugTexture(kGuid, 5)) << "no such type";

    // The hash tells a viewer whether a picture is out of date, so it must stay the same over a
    // frame that solves nothing.
    const Hash128 before = manager.GetDebugTextureHash(kGuid, 3);
    GetGIManagerList()->Update();
    EXPECT_EQ(before, manager.GetDebugTextureHash(kGuid, 3)) << "nothing changed: nothing solved or uploaded";
    // The settings as they were, applied again: everything is solved and uploaded.
    EXPECT_TRUE(manager.SetWorkerProperties(true));
    GetGIManagerList()->Update();
    EXPECT_NE(before, manager.GetDebugTextureHash(kGuid, 3)) << "each upload is a new output version";
}
