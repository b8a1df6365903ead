// Asset bundles in the real kavri-player: the game builder writes an uncompressed and a
// compressed bundle into the game's StreamingAssets, and a script loads the first from its file,
// the second from its bytes in the background (reading a texture in the background) and again
// over HTTP from a server of the test's own on 127.0.0.1, and reads a picture from the server
// into textures. A bundle with a texture and a prefab is downloaded into the download cache, its
// assets loaded in the background and the prefab instantiated; a scene bundle's scene is loaded
// by name. A second run, with the server gone, loads the cached bundle again. The script logs
// what it finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/LocalHTTPServer.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kRunBound(90);
} // namespace

TEST(PlayerAssetBundles, AScriptLoadsBundlesFromAFileFromBytesAndOverHTTP)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Bundles-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Bundles");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/Bundles.json",
                              (folder / "Bundles_Data").string(), output))
        << output;

    // The download cache lives in a folder of the test's own.
    const ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", (folder / "cache").c_str());
    // The compressed bundle, served as the builder wrote it.
    std::unique_ptr<LocalHTTPServer> owned = std::make_unique<LocalHTTPServer>();
    LocalHTTPServer& server = *owned;
    ASSERT_TRUE(server.Started());
    server.Set("/art.bundle",
               LocalHTTPServer::Response(
                   "200 OK", TemporaryFolder::ReadFile((folder / "Bundles_Data/StreamingAssets/art.bundle").string())));
    const ScopedEnvironmentVariable url("KAVRI_TEST_BUNDLE_URL", server.Url("/art.bundle").c_str());
    server.Set("/props.bundle", LocalHTTPServer::Response(
                                    "200 OK", TemporaryFolder::ReadFile(
                                                  (folder / "Bundles_Data/StreamingAssets/props.bundle").string())));
    const ScopedEnvironmentVariable propsUrl("KAVRI_TEST_PROPS_URL", server.Url("/props.bundle").c_str());
    server.Set("/orange.png", LocalHTTPServer::Response(
                                  "200 OK", TemporaryFolder::ReadFile(KAVRI_END_TO_END_GAMES "/Art/FlatOrange.png")));
    const ScopedEnvironmentVariable imageUrl("KAVRI_TEST_IMAGE_URL", server.Url("/orange.png").c_str());

    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    EXPECT_EQ(0, process.WaitForExit(kRunBound)) << process.Output();
    output = process.Output();
    // FlatOrange.png is (200, 100, 50, 255) in every texel.
    const char* const kInOrder[] = {
        "[Bundles] file bundle loaded: True, names notes/welcome, contains NOTES/welcome True",
        "[Bundles] text 'Welcome to the bundle.', main asset 'Welcome'",
        "[Bundles] as a texture: none",
        "[Bundles] obsolete Load gives null: True",
        "[Bundles] kept after Unload(false): 'Welcome to the bundle.'",
        "[Bundles] memory bundle loaded: True, progress 1",
        "can't be loaded because another AssetBundle with the same files are already loaded",
        "[Bundles] a second copy while loaded: refused",
        "[Bundles] texture Orange 8x8 texel 0.784 0.392 0.196 1.000",
        "[Bundles] all assets: 2",
        "[Bundles] texture destroyed by Unload(true): True",
        "[Bundles] manifest: bundles arena,art,notes,props, art depends on notes (all: notes), notes on ''",
        "[Bundles] hashes: art ",
        "[Bundles] downloaded bundle loaded: True, text 'Welcome to the bundle.'",
        "[Bundles] downloaded image 8x8 texel 0.784 0.392 0.196, loaded into a texture of 8x8",
        "[Bundles] first run: cached before False, other version False",
        "starting www download: http://127.0.0.1:",
        "/props.bundle cached to ",
        "[Bundles] first run: cached bundle loaded: True, error ''",
        "[Bundles] first run: texture 8x8 texel 0.784 0.392 0.196, prefab Crate with 1 child, active in the scene "
        "False, "
        "label 'wooden'",
        "[Bundles] crate 'wooden' started at 1,2,3 with child Lid at height 3",
        "[Bundles] first run: instance active True, label 'wooden'",
        "[Bundles] first run: cached now True, bytes in cache True, cleaned while loaded False",
        "WWWCached data can only be accessed using the assetBundle property!",
        "[Bundles] first run: bytes of a cached download: null",
        "[Bundles] scene bundle loaded: True, scenes assets/arena.scene, assets 0, Arena can load True",
        "[Bundles] arena marker 'welcome' started in level 'Arena' (index -1)",
        "[Bundles] level now 'Arena', marker found True, probe kept True",
        "[Bundles] done",
    };
    size_t at = 0;
    for (const char* line : kInOrder)
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << output;
        at = found;
    }
    // The art bundle's hash is its serialized file's, so not zero; a name the manifest does not
    // know (the case differs) has the zero hash.
    EXPECT_EQ(std::string::npos, output.find("hashes: art 00000000000000000000000000000000")) << output;
    EXPECT_NE(std::string::npos, output.find(", unknown 00000000000000000000000000000000")) << output;
    for (const char* absent : {"AddressSanitizer", "runtime error", "Exception"})
        EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;
    EXPECT_NE(std::string::npos, server.LastRequest().find("GET /props.bundle")) << server.LastRequest();

    // With the server gone, the next run loads the bundle from the cache.
    const std::string cacheFolder = (folder / "cache/Kavri/GamePlayer/Cache/Kavri Tests_Bundles").string();
    ASSERT_TRUE(fs::is_directory(cacheFolder)) << cacheFolder;
    owned.reset();
    const ScopedEnvironmentVariable cacheOnly("KAVRI_TEST_CACHE_ONLY", "1");
    PlayerProcess again;
    ASSERT_TRUE(again.Start(player, {"-batchmode", "-nolog"})) << again.Output();
    EXPECT_EQ(0, again.WaitForExit(kRunBound)) << again.Output();
    const std::string second = again.Output();
    at = 0;
    for (const char* line :
         {"[Bundles] again run: cached before True, other version False",
          "[Bundles] again run: cached bundle loaded: True, error ''",
          "[Bundles] again run: texture 8x8 texel 0.784 0.392 0.196, prefab Crate with 1 child",
          "[Bundles] crate 'wooden' started at 1,2,3 with child Lid at height 3",
          "[Bundles] again run: instance active True, label 'wooden'",
          "[Bundles] again run: cached now True, bytes in cache True, cleaned while loaded False", "[Bundles] done"})
    {
        const size_t found = second.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << second;
        at = found;
    }
    EXPECT_EQ(std::string::npos, second.find("starting www download")) << second;
    for (const char* absent : {"AddressSanitizer", "runtime error", "Exception"})
        EXPECT_EQ(std::string::npos, second.find(absent)) << absent << "\n" << second;
    if (!HasFailure())
        fs::remove_all(folder);
}
