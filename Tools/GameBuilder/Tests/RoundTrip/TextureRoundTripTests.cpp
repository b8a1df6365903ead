// A PNG file named in a game's description, written as a texture by kavri-game-builder and read
// by a script of the real kavri-player through Resources.Load: its size, format, settings and
// pixels arrive as the file holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
// A 4 x 2 RGBA PNG (top row first in the file): pixel (x, y), counted from the bottom row, has red
// 40 x, green 100 y, blue 7 and alpha 200.
const unsigned char kTilesPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xA8, 0x7D, 0x63, 0x00, 0x00, 0x00,
    0x20, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0x48, 0x61, 0x3F, 0xA1, 0x01, 0xC4, 0x01, 0x40, 0x5C,
    0x01, 0xC4, 0x0C, 0x0C, 0x0C, 0x40, 0x01, 0x20, 0x0E, 0x00, 0xE2, 0x0A, 0x20, 0x06, 0x00, 0xA9, 0xAE, 0x09,
    0xE9, 0xFC, 0xAF, 0xCB, 0xD6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
} // namespace

TEST(GameBuilderRoundTrip, APngFileIsATextureScriptsLoadAndReadThePixelsOf)
{
    const fs::path folder = fs::path(KAVRI_ROUND_TRIP_WORK_FOLDER) / ("texture-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path source = folder / "Source";
    fs::create_directories(source);
    for (const char* file : {"TextureProbe.json", "TextureProbe.cs"})
        fs::copy_file(fs::path(KAVRI_TEXTURE_GAME).parent_path() / file, source / file);
    std::ofstream(source / "tiles.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(kTilesPng), sizeof(kTilesPng));
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Probe");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, (source / "TextureProbe.json").string(),
                              (folder / "Probe_Data").string(), output))
        << output;

    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-batchmode", "-nolog"})) << process.Output();
    EXPECT_EQ(0, process.WaitForExit(std::chrono::seconds(60))) << process.Output();
    const std::string printed = process.Output();
    EXPECT_NE(std::string::npos,
              printed.find("[Texture] Tiles 4x2 ARGB32 Point Clamp mips 3 | (3, 0) 120,0,7,200 | (0, 1) green 0.392"))
        << printed;
    EXPECT_EQ(std::string::npos, printed.find("Exception")) << printed;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}
