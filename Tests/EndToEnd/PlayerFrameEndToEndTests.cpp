// A frame of a game the builder wrote, rendered by the real kavri-player in a window on a
// virtual X server (the OpenGL device, in software on Mesa's llvmpipe), written by the player's
// "-screenshot" option and compared with a reference image kept in the tree.
#include <gtest/gtest.h>

#include <png.h>
#include <ostream>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kStartBound(120);
constexpr std::chrono::seconds kExitBound(60);

// A channel may differ from the reference by this much (software rasterisers of other versions
// round edges and lighting slightly differently) ...
constexpr int kChannelTolerance = 8; // of 255
// ... and at most this fraction of the pixels may differ by more (edge pixels that flip).
constexpr double kPixelsBeyondTolerance = 0.005;

struct RGBImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top-down
};

bool ReadPNG(const std::string& path, RGBImage& image)
{
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str()))
        return false;
    header.format = PNG_FORMAT_RGB;
    image.width = int(header.width);
    image.height = int(header.height);
    image.rgb.resize(PNG_IMAGE_SIZE(header));
    if (!png_image_finish_read(&header, nullptr, image.rgb.data(), 0, nullptr))
    {
        png_image_free(&header);
        return false;
    }
    return true;
}

// The pixels (of width x height) where some channel differs by more than the tolerance.
size_t CountPixelsBeyondTolerance(const RGBImage& actual, const RGBImage& expected, int& largest)
{
    size_t beyond = 0;
    largest = 0;
    for (size_t pixel = 0; pixel < actual.rgb.size() / 3; ++pixel)
    {
        int worst = 0;
        for (size_t channel = 0; channel < 3; ++channel)
            worst = std::max(worst, std::abs(int(actual.rgb[pixel * 3 + channel]) - expected.rgb[pixel * 3 + channel]));
        largest = std::max(largest, worst);
        beyond += worst > kChannelTolerance ? 1 : 0;
    }
    return beyond;
}
} // namespace

// One frame of a game: the game's description in Games/, its reference image in References/ and
// the frame the player keeps (a few frames into the run, so the window has taken its start-up
// size). What each reference shows is said beside its case.
struct FrameCase
{
    const char* game;      // Games/<game>.json
    const char* reference; // References/<reference>.png
    int frame;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.game << " frame " << c.frame; }

class PlayerFrame : public testing::TestWithParam<FrameCase>
{
};

TEST_P(PlayerFrame, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    const FrameCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const fs::path folder =
        fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string("Frame-") + c.reference + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), c.game);
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE,
                              std::string(KAVRI_END_TO_END_GAMES) + "/" + c.game + ".json",
                              (folder / (std::string(c.game) + "_Data")).string(), output))
        << output;

    VirtualXServer server(640, 480);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    const fs::path frame = folder / "frame.png";
    const std::string frameNumber = std::to_string(c.frame);
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen", "0",
                                       "-screenshot", frame.string(), frameNumber, "-nolog"}))
        << process.Output();
    const bool rendered = process.WaitForOutput("Screenshot of frame " + frameNumber + " taken", kStartBound);
    // The player finishes writing the screenshot before it exits.
    process.Signal(SIGTERM);
    const int exitCode = process.WaitForExit(kExitBound);
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(rendered) << process.Output();
    ASSERT_EQ(0, exitCode) << process.Output();

    RGBImage actual, expected;
    ASSERT_TRUE(ReadPNG(frame.string(), actual)) << "no readable frame at " << frame << "\n" << process.Output();
    // A failing frame stays beside the build's output for a look.
    const fs::path kept = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string(c.reference) + "-actual.png");
    const std::string reference = std::string(KAVRI_END_TO_END_REFERENCES) + "/" + c.reference + ".png";
    if (!ReadPNG(reference, expected))
    {
        fs::copy_file(frame, kept, fs::copy_options::overwrite_existing);
        FAIL() << "no readable reference image " << reference << "; the frame is kept as " << kept;
    }
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    int largest = 0;
    const size_t beyond = CountPixelsBeyondTolerance(actual, expected, largest);
    const size_t allowed = size_t(kPixelsBeyondTolerance * double(actual.width * actual.height));
    if (beyond > allowed)
        fs::copy_file(frame, kept, fs::copy_options::overwrite_existing);
    EXPECT_LE(beyond, allowed) << beyond << " pixels differ by more than " << kChannelTolerance
                               << "/255 in some channel (largest difference " << largest << "); the frame is kept as "
                               << kept;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Games, PlayerFrame,
                         testing::Values(
                             // Games/Shapes.json: a camera clearing to dark blue looks at a cube turned towards it on
                             // the left, drawn with the built-in default diffuse material, and at an amber quad (the
                             // game's own unlit-colour material) facing it on the right. The reference shows the
                             // third frame at 320 x 240: the blue background, the cube as a dark grey hexagonal
                             // outline (the scene has no light, so every face gets the same unlit shade) left of the
                             // centre, and the flat amber square right of it, both vertically centred.
                             FrameCase{"Shapes", "Shapes", 3},
                             // Games/TexturedSky.json: a camera clearing with the scene's six-sided sky
                             // (Art/SkySide.png on the four sides: deep blue at the top fading to pale at the horizon,
                             // brown ground below it; Art/SkyUp.png deep blue above, Art/SkyDown.png brown below),
                             // turned 40 degrees to the right and 20 degrees up, looks at a quad of the unlit-texture
                             // material facing it, whose texture (Art/Checker.png, 8 x 8, point-filtered) is a checker
                             // of orange and cream cells with one blue cell at its top-left corner. The reference
                             // (third frame) shows the sky from deep blue at the top, where the corner of the cube's up
                             // face meets its sides, to pale blue near the bottom, the brown ground below the horizon a
                             // fifth of the height above the bottom edge, and the checker square in the centre, blue
                             // cell top-left (so the texture and the sky faces are upright).
                             FrameCase{"TexturedSky", "TexturedSky", 3},
                             // Games/Lights.json: a cube of the built-in diffuse material on the left and a sphere of
                             // the built-in specular shader on the right, a warm directional light shining down from
                             // the upper right in front and a blue point light below right of the sphere, on a flat
                             // dark ambient. The reference (third frame) shows the cube's top face brightest, its
                             // right face mid grey and its front-left face dark; the sphere lit from the upper right
                             // with its highlight above and right of its centre, blue light on its lower right, and
                             // its left side in the dark ambient shade. Without the lights both would be flat dark.
                             FrameCase{"Lights", "Lights", 3},
                             // Games/Skinned.json: a two-bone arm (a strip 0.4 wide and 2 long, its lower half on
                             // the shoulder bone, its upper half on the elbow bone, the middle row on both) drawn by
                             // a skinned mesh renderer with the game's amber unlit-colour material; the shoulder
                             // stands one unit below the centre and the elbow, one unit above it, is turned 60
                             // degrees about the view axis. The reference (third frame) shows the blue background,
                             // the upper arm as an upright amber bar from below the centre up to the centre, and
                             // the forearm bent from there up and to the left at 30 degrees above the horizontal,
                             // the elbow joint widened where the two halves blend.
                             FrameCase{"Skinned", "Skinned", 3}),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                             return std::string(info.param.reference);
                         });
