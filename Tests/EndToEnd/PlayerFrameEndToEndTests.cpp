// A frame of a game the builder wrote, rendered by the real kavri-player in a window on a
// virtual X server (the OpenGL device, in software on Mesa's llvmpipe), written by the player's
// "-screenshot" option and compared with a reference image kept in the tree; pixels whose colour
// the scene itself fixes are checked on their own as well.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <ostream>
#include <sstream>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitSolve.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Tests/EndToEnd/GameDataCache.h"
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/EndToEnd/RGBImage.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kStartBound(120);
constexpr std::chrono::seconds kExitBound(60);

// A channel may differ from the reference by this much (software rasterisers of other versions
// round edges and lighting slightly differently) ...
constexpr int kChannelTolerance = 8; // of 255
// ... and at most this fraction of the pixels may differ by more (edge pixels that flip) ...
constexpr double kPixelsBeyondTolerance = 0.005;
// ... or this much in frames of flat colours, whose only uncertain pixels are their few edges (77
// pixels at 320 x 240, where a misplaced object differs by hundreds).
constexpr double kFlatFramePixels = 0.001;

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

// A pixel whose colour the scene itself fixes, checked apart from the reference image.
struct PixelProbe
{
    int x, y; // from the frame's top-left corner
    int r, g, b;
};

// The device a frame is rendered on: OpenGL (the player's default), or one of the OpenGL ES
// levels chosen by its command-line option. The player names the device it created; a device
// that failed to start would fall back to another and pass for it, so the line is checked.
struct FrameDevice
{
    const char* name;     // for messages and the kept frame's file name
    const char* option;   // the player's command-line option (null: none)
    const char* creation; // the console line the player prints as it creates the device
};
const FrameDevice kOpenGL = {"OpenGL", nullptr, nullptr};
const FrameDevice kGLES30 = {"GLES30", "-force-gles30", "Creating OpenGL ES 3.0 graphics device"};
const FrameDevice kGLES20 = {"GLES20", "-force-gles20", "Creating OpenGLES2.0 graphics device"};

// One frame of a game: the game's description in Games/, its reference image in References/ and
// the frame the player keeps (a few frames into the run, so the window has taken its start-up
// size). What each reference shows is said beside its case. Games that must look alike may share
// a reference; cases are named after their games.
struct FrameCase
{
    const char* game;      // Games/<game>.json, the player's and the data folder's name
    const char* reference; // References/<reference>.png
    int frame;
    const char* description = nullptr;   // the game's description when it is not Games/<game>.json
    std::vector<PixelProbe> probes = {}; // within the channel tolerance
    // The fraction of pixels that may differ by more than the channel tolerance: flat-coloured
    // frames without lighting gradients allow only their edges' few pixels.
    double pixelsBeyondTolerance = kPixelsBeyondTolerance;
    // A further check of the frame worked out from the scene (null: none).
    void (*check)(const RGBImage& frame) = nullptr;
    // More options for the player.
    std::vector<std::string> arguments = {};
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.game << " frame " << c.frame; }

// The frames that do not match their references on an OpenGL ES device, each with the reason. A
// note that names a reference of its own (under References/, those of ES frames in GLES/, made on
// the same software rasteriser) runs the case against it there, probes and checks as everywhere;
// without one the case is skipped there, saying so. Kept apart from the frame tables, by the
// cases' names, so that the tables stay one per device-independent scene.
struct DeviceNote
{
    const char* game;
    bool onGLES30, onGLES20;
    const char* reason;
    const char* reference = nullptr; // References/<reference>.png (null: the case is skipped)
    // A further check of this device's frame, of what makes it differ (null: none).
    void (*check)(const RGBImage& frame) = nullptr;
    // This device's probes in place of the case's, where what differs moves them (empty: the case's).
    std::vector<PixelProbe> probes = {};
};

// The sand of the directional shadow scenes (Games/ShadowsForward.json and the games built on it,
// kCubeShadowProbes): lit (192, 174, 136) and in shadow (54, 51, 45), each one flat colour, the
// plane being flat and the light directional. Counts the ground's pixels (their 3 x 3
// neighbourhoods all on the sand, between those two colours, so that the block's, the plane's and
// the background's edges are left out) that are neither lit nor shadowed: those along the shadow's
// edge where the map's comparisons are filtered.
size_t CountGroundPixelsBetweenLitAndShadowed(const RGBImage& frame)
{
    static constexpr int kLit[3] = {192, 174, 136}, kShadowed[3] = {54, 51, 45};
    auto pixel = [&frame](int x, int y) { return &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3]; };
    auto onSand = [](const uint8_t* rgb) {
        for (int channel = 0; channel < 3; ++channel)
            if (rgb[channel] < kShadowed[channel] - kChannelTolerance ||
                rgb[channel] > kLit[channel] + kChannelTolerance)
                return false;
        return true;
    };
    auto near = [](const uint8_t* rgb, const int colour[3]) {
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(rgb[channel] - colour[channel]) > kChannelTolerance)
                return false;
        return true;
    };
    size_t between = 0;
    for (int y = 1; y + 1 < frame.height; ++y)
        for (int x = 1; x + 1 < frame.width; ++x)
        {
            bool ground = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    ground = ground && onSand(pixel(x + dx, y + dy));
            between += ground && !near(pixel(x, y), kLit) && !near(pixel(x, y), kShadowed) ? 1 : 0;
        }
    return between;
}

// Compared one texel at a time, each ground pixel is lit or shadowed: none lies between.
void CheckGroundShadowEdgeIsUnfiltered(const RGBImage& frame)
{
    EXPECT_EQ(CountGroundPixelsBetweenLitAndShadowed(frame), 0u) << "ground pixels between lit and shadowed";
}

// One cascade over the whole shadow distance: each of the map's texels covers several pixels of
// the ground here, and the filtered comparisons blend the edge over one texel, so the shadow's
// outline (about 145 pixels long, as the unfiltered frames show it) is several pixels wide: more
// than three blended pixels along each of its pixels, where a map as fine as the screen (the
// OpenGL frame's nearest cascade) blends about one (135 in all).
void CheckGroundShadowEdgeIsFilteredOverCoarseTexels(const RGBImage& frame)
{
    EXPECT_GT(CountGroundPixelsBetweenLitAndShadowed(frame), 3u * 145u) << "ground pixels between lit and shadowed";
}

// Games/ShadowsSoftSpotPoint.json without soft shadows and compared one texel at a time: on rows
// 140 and 160 the spot light's shadow ends on the plane's right part (x 284 to 298 and 288 to 303)
// in one step of a pixel, where the soft, filtered shadow rises over six or more. The red channel
// climbs there from the shadow to the light by more than 20, nearly all of it (80 %) between two
// neighbouring pixels.
void CheckSpotShadowEdgeIsOnePixel(const RGBImage& frame)
{
    struct Row
    {
        int y, x0, x1;
    };
    for (const Row row : {Row{140, 284, 298}, Row{160, 288, 303}})
    {
        int lowest = 255, highest = 0, largestStep = 0;
        for (int x = row.x0; x <= row.x1; ++x)
        {
            const int red = frame.rgb[(size_t(row.y) * size_t(frame.width) + size_t(x)) * 3];
            lowest = std::min(lowest, red);
            highest = std::max(highest, red);
            if (x > row.x0)
                largestStep =
                    std::max(largestStep, red - frame.rgb[(size_t(row.y) * size_t(frame.width) + size_t(x - 1)) * 3]);
        }
        EXPECT_GT(highest - lowest, 20) << "row " << row.y;
        EXPECT_GE(largestStep * 5, (highest - lowest) * 4) << "row " << row.y << ": the edge rises by " << largestStep
                                                           << " of " << highest - lowest << " in its largest step";
    }
}

// ES collects no shadows in screen space (its capabilities clear it): a directional light's map
// is read in each lit pass and has a single cascade, spread over the whole shadow distance.
const char* const kESOneCascade = "one cascade on ES (no screen-space collection): the map spans the whole shadow "
                                  "distance and the shadow's edges show its coarser texels";
const char* const kESSoftForbidden = "ES forbids soft shadows and gives the light one cascade: the frame of "
                                     "ShadowsForward on ES";
// ES 2.0 here has no shadow samplers (Mesa offers no GL_EXT_shadow_samplers on it): the shader
// compares the map one texel at a time, where samplers filter the four nearest comparisons.
const char* const kES2Unfiltered = "ES 2.0 has no shadow samplers here: the map is compared one texel at a time and "
                                   "the shadow's edges step with its texels";
const char* const kES2OneCascadeUnfiltered = "one cascade on ES, and ES 2.0 has no shadow samplers here: the map is "
                                             "compared one texel at a time and the shadow's edges step";
const char* const kES2SoftForbiddenUnfiltered = "ES forbids soft shadows and ES 2.0 has no shadow samplers here: "
                                                "both edges are hard, the spot light's stepping with its map's texels";
// The light pre-pass and G-buffer paths on ES: their light pass reads the directional light's
// one-cascade map itself, as the forward path's base pass does, so their frames are the forward
// path's on ES.
const char* const kESDeferredPathOneCascade = "one cascade on ES (no screen-space collection): the light pass reads "
                                              "the map itself, the frame of ShadowsForward on ES";
const char* const kES2DeferredPathOneCascadeUnfiltered =
    "one cascade on ES, read by the light pass, and ES 2.0 has no shadow samplers here: the frame of "
    "ShadowsForward on ES 2.0";
const DeviceNote kESFrameNotes[] = {
    {"ShadowsForward", true, false, kESOneCascade, "GLES/ShadowsForward",
     CheckGroundShadowEdgeIsFilteredOverCoarseTexels},
    {"ShadowsForward", false, true, kES2OneCascadeUnfiltered, "GLES/ShadowsForwardUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    {"PrePassShadows", true, false, kESDeferredPathOneCascade, "GLES/ShadowsForward",
     CheckGroundShadowEdgeIsFilteredOverCoarseTexels},
    {"PrePassShadows", false, true, kES2DeferredPathOneCascadeUnfiltered, "GLES/ShadowsForwardUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    {"PrePassShadowsHDR", true, false, kESDeferredPathOneCascade, "GLES/ShadowsForward",
     CheckGroundShadowEdgeIsFilteredOverCoarseTexels},
    {"PrePassShadowsHDR", false, true, kES2DeferredPathOneCascadeUnfiltered, "GLES/ShadowsForwardUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    // ES 2.0 has no mixed bit-depth render targets, which an HDR camera on the G-buffer path needs
    // (its half-float target beside the 8-bit G-buffer): the camera renders LDR, as it warns. The
    // frame is that of the LDR forward camera of Games/ForwardHDRMultisampled.json: the lit face
    // clipped to 1 before the halving, a flat (128, 128, 128); the faces below 1 and the
    // background as in the HDR frame.
    {"DeferredHDR",
     false,
     true,
     "ES 2.0 has no mixed bit-depth render targets: the HDR camera on the G-buffer path renders LDR",
     "ForwardHDRMultisampled",
     nullptr,
     {{125, 110, 128, 128, 128}, {91, 110, 109, 104, 92}, {108, 140, 26, 26, 28}, {20, 20, 6, 6, 13}}},
    {"DeferredShadows", true, false, kESDeferredPathOneCascade, "GLES/ShadowsForward",
     CheckGroundShadowEdgeIsFilteredOverCoarseTexels},
    {"DeferredShadows", false, true, kES2DeferredPathOneCascadeUnfiltered, "GLES/ShadowsForwardUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    {"ShadowsSoft", true, false, kESSoftForbidden, "GLES/ShadowsForward",
     CheckGroundShadowEdgeIsFilteredOverCoarseTexels},
    {"ShadowsSoft", false, true, kESSoftForbidden, "GLES/ShadowsForwardUnfiltered", CheckGroundShadowEdgeIsUnfiltered},
    {"ShadowsSoftSpotPoint", false, true, kES2SoftForbiddenUnfiltered, "GLES/ShadowsSoftSpotPointUnfiltered",
     CheckSpotShadowEdgeIsOnePixel},
    {"ShadowsOneCascade", false, true, kES2Unfiltered, "GLES/ShadowsOneCascadeUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    {"ShadowsTwoCascades", true, false, kESOneCascade, "ShadowsOneCascade"},
    {"ShadowsTwoCascades", false, true, kES2OneCascadeUnfiltered, "GLES/ShadowsOneCascadeUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    {"ShadowsOrthographic", false, true, kES2Unfiltered, "GLES/ShadowsOrthographicUnfiltered",
     CheckGroundShadowEdgeIsUnfiltered},
    // Games/LightProbes.json (see its case): ES renders the linear-space game in gamma space, and
    // each blended probe goes through the cubic fit of the gamma curve, 0.754545 v^3 - 2.05455 v^2
    // + 2.3 v. The centres' constant channels: 0.1 -> 0.208 (53), 0.05 -> 0.110 (28), 0.3 -> 0.526
    // (134); the left sphere's red, 0.5 facing the camera from a varying probe, about 0.735 (187).
    {"LightProbes",
     true,
     true,
     "ES renders the linear-space game in gamma space: probes go through the cubic fit of the gamma curve, "
     "darker than the curve at dark values",
     "GLES/LightProbes",
     nullptr,
     {{76, 120, 187, 53, 28}, {244, 120, 53, 134, 134}, {160, 120, 0, 0, 0}}},
};

const DeviceNote* ESFrameNote(const FrameCase& c, const FrameDevice& device)
{
    for (const DeviceNote& note : kESFrameNotes)
        if (std::string(note.game) == c.game &&
            ((note.onGLES30 && &device == &kGLES30) || (note.onGLES20 && &device == &kGLES20)))
            return &note;
    return nullptr;
}

std::string FrameCaseName(const testing::TestParamInfo<FrameCase>& info) { return info.param.game; }

// The frames run as three suites, each again on OpenGL ES 3.0 and 2.0 against the same
// references; CTest runs each suite in entries of at most ten frames (each a process of its own),
// so that the run spreads them over the machine's cores and no one entry carries every frame.
class PlayerFrame : public testing::TestWithParam<FrameCase>
{
};
class PlayerFrameShadowsAndHDR : public PlayerFrame
{
};
class PlayerFrameLightingAndGUI : public PlayerFrame
{
};
class PlayerFrameGLES30 : public PlayerFrame
{
};
class PlayerFrameShadowsAndHDRGLES30 : public PlayerFrame
{
};
class PlayerFrameLightingAndGUIGLES30 : public PlayerFrame
{
};
class PlayerFrameGLES20 : public PlayerFrame
{
};
class PlayerFrameShadowsAndHDRGLES20 : public PlayerFrame
{
};
class PlayerFrameLightingAndGUIGLES20 : public PlayerFrame
{
};

// The virtual screen every frame of a test process is drawn on: each case's player opens its
// window there and has closed it before the next case starts, so one server serves them all.
const VirtualXServer& FrameScreen()
{
    static VirtualXServer server(640, 480);
    return server;
}

// Builds a game (Games/<game>.json, or the given description), runs it in a 320 x 240 window on
// a virtual X server until it keeps frame `frameNumber`, and reads that frame into `image`. The
// game's work folder (Frame-<game>-<process>) is left in `folder` for the caller to remove once
// its checks pass, and the frame file in `frame`. The player runs on `device`.
void RunBuiltGameToFrame(const std::string& game, const std::string& description, int frameNumber, fs::path& folder,
                         fs::path& frame, RGBImage& image, const std::vector<std::string>& arguments = {},
                         std::string* playerOutput = nullptr, const FrameDevice& device = kOpenGL)
{
    folder =
        fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Frame-" + game + "-" + device.name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), game);
    ASSERT_FALSE(player.empty());
    std::string output;
    // The same game runs on every device: its data is built once.
    std::vector<std::string> builderInputs;
    std::stringstream inputList(KAVRI_GAME_BUILDER_INPUTS);
    for (std::string input; std::getline(inputList, input, '|');)
        builderInputs.push_back(input);
    ASSERT_TRUE(BuildGameDataOnce(
        KAVRI_GAME_BUILDER_EXECUTABLE,
        description.empty() ? std::string(KAVRI_END_TO_END_GAMES) + "/" + game + ".json" : description, builderInputs,
        std::string(KAVRI_END_TO_END_WORK_FOLDER) + "/GameData", (folder / (game + "_Data")).string(), output))
        << output;

    const VirtualXServer& server = FrameScreen();
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    frame = folder / "frame.png";
    const std::string number = std::to_string(frameNumber);
    std::vector<std::string> options = {
        "-screen-width", "320",          "-screen-height", "240",   "-screen-fullscreen", "0",
        "-screenshot",   frame.string(), number,           "-nolog"};
    options.insert(options.end(), arguments.begin(), arguments.end());
    if (device.option != nullptr)
        options.push_back(device.option);
    PlayerProcess process;
    ASSERT_TRUE(process.Start(player, options)) << process.Output();
    const bool rendered = process.WaitForOutput("Screenshot of frame " + number + " taken", kStartBound);
    // The player finishes writing the screenshot before it exits.
    process.Signal(SIGTERM);
    const int exitCode = process.WaitForExit(kExitBound);
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    if (playerOutput != nullptr)
        *playerOutput = process.Output();
    ASSERT_TRUE(rendered) << process.Output();
    ASSERT_EQ(0, exitCode) << process.Output();
    if (device.creation != nullptr)
    {
        ASSERT_NE(std::string::npos, process.Output().find(device.creation))
            << "the player did not run on " << device.name << "\n"
            << process.Output();
    }
    ASSERT_TRUE(ReadPNG(frame.string(), image)) << "no readable frame at " << frame << "\n" << process.Output();
    ASSERT_EQ(320, image.width);
    ASSERT_EQ(240, image.height);
}

// Each probe's pixel within the channel tolerance of its colour.
void ExpectProbes(const RGBImage& image, const std::vector<PixelProbe>& probes)
{
    for (const PixelProbe& probe : probes)
    {
        ASSERT_TRUE(probe.x < image.width && probe.y < image.height);
        const uint8_t* pixel = &image.rgb[(size_t(probe.y) * size_t(image.width) + size_t(probe.x)) * 3];
        const int expectedRGB[3] = {probe.r, probe.g, probe.b};
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], expectedRGB[channel], kChannelTolerance)
                << "channel " << channel << " of pixel (" << probe.x << ", " << probe.y << ")";
    }
}

void CheckFrameAgainstItsReference(const FrameCase& c, const FrameDevice& device = kOpenGL)
{
    const DeviceNote* note = ESFrameNote(c, device);
    if (note != nullptr && note->reference == nullptr)
        GTEST_SKIP() << "differs on " << device.name << ": " << note->reason;
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage actual, expected;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame(c.game, c.description != nullptr ? c.description : "", c.frame, folder,
                                                frame, actual, c.arguments, nullptr, device));
    ExpectProbes(actual, note != nullptr && !note->probes.empty() ? note->probes : c.probes);
    if (c.check != nullptr)
        c.check(actual);
    if (note != nullptr && note->check != nullptr)
        note->check(actual);
    // A failing frame stays beside the build's output for a look.
    const fs::path kept =
        fs::path(KAVRI_END_TO_END_WORK_FOLDER) /
        (std::string(c.game) + (device.option != nullptr ? std::string("-") + device.name : "") + "-actual.png");
    const std::string reference =
        std::string(KAVRI_END_TO_END_REFERENCES) + "/" + (note != nullptr ? note->reference : c.reference) + ".png";
    if (!ReadPNG(reference, expected))
    {
        fs::copy_file(frame, kept, fs::copy_options::overwrite_existing);
        FAIL() << "no readable reference image " << reference << "; the frame is kept as " << kept;
    }
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    int largest = 0;
    const size_t beyond = CountPixelsBeyondTolerance(actual, expected, largest);
    const size_t allowed = size_t(c.pixelsBeyondTolerance * double(actual.width * actual.height));
    if (beyond > allowed)
        fs::copy_file(frame, kept, fs::copy_options::overwrite_existing);
    EXPECT_LE(beyond, allowed) << beyond << " pixels differ by more than " << kChannelTolerance
                               << "/255 in some channel (largest difference " << largest << ") from " << reference
                               << (note != nullptr ? std::string(", this device's own (") + note->reason + ")" : "")
                               << "; the frame is kept as " << kept;
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

TEST_P(PlayerFrame, AFrameOfABuiltGameMatchesItsReferenceImage) { CheckFrameAgainstItsReference(GetParam()); }
TEST_P(PlayerFrameShadowsAndHDR, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam());
}
TEST_P(PlayerFrameLightingAndGUI, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam());
}
TEST_P(PlayerFrameGLES30, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam(), kGLES30);
}
TEST_P(PlayerFrameShadowsAndHDRGLES30, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam(), kGLES30);
}
TEST_P(PlayerFrameLightingAndGUIGLES30, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam(), kGLES30);
}
TEST_P(PlayerFrameGLES20, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam(), kGLES20);
}
TEST_P(PlayerFrameShadowsAndHDRGLES20, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam(), kGLES20);
}
TEST_P(PlayerFrameLightingAndGUIGLES20, AFrameOfABuiltGameMatchesItsReferenceImage)
{
    CheckFrameAgainstItsReference(GetParam(), kGLES20);
}

// The probes several frames share, worked from the scenes' geometry and the built-in shaders' sums
// (the forward, pre-pass and G-buffer paths light alike):
//
// The scene of Games/Lights.json: 320 x 240 and 60 degrees, so 207.8 pixels per unit of depth
// ratio; the default diffuse cube (white) at (-1.4, 0, 0), 1.3 units wide, turned by
// (0.2798, 0.3647, 0.1159, 0.8806), shows three faces whose centres fall at (125, 110) (world
// normal (0.707, 0.408, -0.577)), (91, 110) (normal (-0.707, 0.408, -0.577)) and (108, 140)
// (normal (0, -0.817, -0.577)). The sun, turned by (0.40822, -0.23457, 0.10938, 0.87543), shines
// from (0.321, 0.766, -0.557) with (1, 0.95, 0.8) x 0.8: the Lambert terms 0.861, 0.407 and 0 on
// the flat ambient 0.2. The blue lamp (0.2, 0.4, 1) x 2 at (2.4, -1, -1.2), range 4, reaches the
// first and third faces 3.67 and 3.87 units away: falloff 1 / (1 + 25 d^2 / 16) of 0.046 and 0.040
// times its Lambert terms 0.633 and 0.219. The sums: (230, 224, 206), (134, 130, 117),
// (52, 53, 55); and the background (0.05, 0.05, 0.1).
const std::vector<PixelProbe> kLitCubeProbes = {
    {125, 110, 230, 224, 206}, {91, 110, 134, 130, 117}, {108, 140, 52, 53, 55}, {20, 20, 13, 13, 26}};
// The same scene with the sun at intensity 1.6, seen by an HDR camera through an image filter that
// halves every colour (Games/ForwardHDR.json and DeferredHDR.json): the Lambert terms doubled, the
// sums halved, (0.2 + 1.6 x 0.861 + the lamp) / 2 and so on: (203, 195, 173), (109, 104, 92),
// (26, 26, 28); the background (6, 6, 13). Light above 1 survives only in a floating-point target.
const std::vector<PixelProbe> kHalvedHDRCubeProbes = {
    {125, 110, 203, 195, 173}, {91, 110, 109, 104, 92}, {108, 140, 26, 26, 28}, {20, 20, 6, 6, 13}};
// The scene of Games/ShadowsForward.json: the camera at (0, 3.5, -6) looking 30 degrees down; the
// sun, turned by (0.09905, 0.8924, -0.36964, 0.23912), shines from (-0.354, 0.707, 0.612) with
// (1, 0.95, 0.8) x 0.9 on the sand (0.85, 0.8, 0.7) over the flat ambient 0.25: lit
// 0.85 x (0.25 + 0.9 x 0.707) and so on, (192, 174, 136); in shadow the ambient alone,
// (54, 51, 45). The block, 1.5 high on the origin, casts its shadow along (0.5, -0.866): a point
// at height h shadows the ground h x (0.5, -0.866) away, so the ground 1.2 and 1.8 units along that
// line from the block's centre, (0.6, -1.04) at pixel (181, 139) and (0.9, -1.56) at (193, 150), is
// in shadow (their rays to the sun pass through the block), and 2.8 units along it, (1.4, -2.42) at
// (220, 173), beyond the farthest corner's shadow (2.56), is lit, as is (-1.5, -1.5) at (105, 149)
// on the other side.
const std::vector<PixelProbe> kCubeShadowProbes = {{181, 139, 54, 51, 45},
                                                   {193, 150, 54, 51, 45},
                                                   {220, 173, 192, 174, 136},
                                                   {105, 149, 192, 174, 136},
                                                   {160, 20, 13, 13, 26}};
// The same camera, block and sand over the flat ambient 0.25, lit instead by one lamp at (-2, 5, 2)
// with (1, 0.95, 0.8) x 1.5 and range 12 (Games/PrePassSpotShadows.json and PrePassPointShadows.json,
// and their G-buffer twins): a ground point d away receives 1.5 x N.L x 1 / (1 + 25 d^2 / 144). The
// ground (0.59, -1.12) at pixel (180, 140) and (1.09, -1.58) at (200, 150) are in the block's shadow
// (their segments to the lamp pass through it): the ambient alone, (54, 51, 45). The ground
// (2.06, -1.4) at (234, 146), 7.28 away, N.L 0.687, falloff 0.098: 0.101 more light, (76, 71, 59).
// The spot light points at the block with a 70 degree cone, and the point (234, 146) lies 13.4
// degrees off its axis, where the default cookie is full; the ground (-3.69, 1.26) at (64, 104),
// 44.7 degrees off the axis, is outside the cone, the ambient alone; the point light, 5.33 away,
// N.L 0.938, falloff 0.169, gives it 0.237 more, (106, 97, 78), and the ground (-2.15, 1.26) at
// (104, 104) below the lamp, 5.06 away, N.L 0.989, falloff 0.184, 0.273 more, (113, 104, 84).
const std::vector<PixelProbe> kSpotShadowProbes = {{180, 140, 54, 51, 45},
                                                   {200, 150, 54, 51, 45},
                                                   {234, 146, 76, 71, 59},
                                                   {64, 104, 54, 51, 45},
                                                   {20, 20, 13, 13, 26}};
const std::vector<PixelProbe> kPointShadowProbes = {{180, 140, 54, 51, 45},   {200, 150, 54, 51, 45},
                                                    {234, 146, 76, 71, 59},   {64, 104, 106, 97, 78},
                                                    {104, 104, 113, 104, 84}, {20, 20, 13, 13, 26}};
// Games/ShadowsSpotPoint.json and ShadowsSoftSpotPoint.json: the block and sand over the flat
// ambient 0.15, the spot light at (-3, 3.5, 2) with (1, 0.85, 0.6) x 3, range 14, and the bulb at
// (2.5, 2.5, 2) with (0.6, 0.8, 1) x 3, range 12, each giving 3 x N.L x 1 / (1 + 25 d^2 / range^2).
// The ground (-0.07, -1.12) at (157, 140) is in both shadows: the ambient alone, (33, 31, 27). The
// ground (0.59, -1.74) at (182, 154) is in the spot light's shadow; the bulb, 4.89 away, N.L
// 0.511, falloff 0.194, gives it 0.298: (71, 79, 80). The ground (-0.52, -1.31) at (141, 144) is in
// the bulb's shadow; the spot light, 5.42 away, N.L 0.646, falloff 0.211, gives it 0.408 (13.6
// degrees off its axis, where the cookie is full): (121, 101, 71). The ground (1.36, -2.79) at
// (222, 185), 14.7 degrees off the spot's axis, is lit by both: 0.180 from the spot light (7.36
// away, N.L 0.475, falloff 0.126) and 0.216 from the bulb (5.52 away, N.L 0.453, falloff 0.159),
// (100, 97, 85). The probes lie at least four pixels inside their regions, beyond the soft
// shadows' filtering.
const std::vector<PixelProbe> kSpotPointShadowProbes = {{157, 140, 33, 31, 27},
                                                        {182, 154, 71, 79, 80},
                                                        {141, 144, 121, 101, 71},
                                                        {222, 185, 100, 97, 85},
                                                        {20, 20, 13, 13, 26}};

// Games/ReflectionProbe.json: at the disc's centre the looked-up direction is shortest, so the
// sampler reads the probe cube's coarsest levels, each blurred from the one above it: the centre
// mixes the four wedges and the background, near none of those colours (an unblurred chain shows
// the background's blue there, between the wedges' tips).
void CheckDiscCentreIsBlurred(const RGBImage& frame)
{
    const int colours[5][3] = {{230, 26, 26}, {26, 204, 51}, {255, 217, 26}, {242, 242, 242}, {26, 38, 89}};
    const uint8_t* centre = &frame.rgb[(size_t(120) * size_t(frame.width) + size_t(160)) * 3];
    for (const auto& colour : colours)
    {
        int largest = 0;
        for (int channel = 0; channel < 3; ++channel)
            largest = std::max(largest, std::abs(centre[channel] - colour[channel]));
        EXPECT_GT(largest, 2 * kChannelTolerance) << "the disc's centre (" << int(centre[0]) << ", " << int(centre[1])
                                                  << ", " << int(centre[2]) << ") is one colour, unblurred";
    }
}

// Games/Particles.json, worked out from the camera (at z -10 looking along +z, 60 degrees of
// view at 320 x 240: 20.78 pixels a unit at depth 10, the centre at (160, 120)) and each
// particle's size: every quad's corners sit where the size puts them (a pixel two inward of each
// corner shows the particle, one two outward the background), the stretched particle runs one
// unit back from its head, and the sheet's particle shows frame 2 of its 2 x 2 sheet, the
// lower left texel.
void CheckParticleQuads(const RGBImage& frame)
{
    constexpr double kPixelsPerUnit = 120.0 / (10.0 * 0.57735026918962576);
    auto pixelX = [&](double x) { return 160.0 + x * kPixelsPerUnit; };
    auto pixelY = [&](double y) { return 120.0 - y * kPixelsPerUnit; };
    auto expectColour = [&](double px, double py, const int rgb[3], const char* what) {
        const int x = int(std::lround(px)), y = int(std::lround(py));
        ASSERT_TRUE(x >= 0 && y >= 0 && x < frame.width && y < frame.height) << what;
        const uint8_t* pixel = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], rgb[channel], kChannelTolerance)
                << what << ": channel " << channel << " of pixel (" << x << ", " << y << ")";
    };
    const int background[3] = {26, 31, 51};
    // Axis-aligned squares: centre, half side in units, colour.
    struct Square
    {
        const char* what;
        double x, y, half;
        int rgb[3];
    };
    const Square squares[] = {
        {"billboard (size 1.5)", -3.0, 1.2, 0.75, {230, 60, 40}},
        {"upright quad (size 2: a side of sqrt 2)", -3.0, -1.5, 0.70710678, {170, 80, 220}},
        {"sheet frame 2, the lower left texel", 3.0, 1.2, 0.75, {40, 70, 230}},
    };
    for (const Square& square : squares)
    {
        const double cx = pixelX(square.x), cy = pixelY(square.y), h = square.half * kPixelsPerUnit;
        expectColour(cx, cy, square.rgb, square.what);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
            {
                expectColour(cx + sx * (h - 2.0), cy + sy * (h - 2.0), square.rgb, square.what);
                expectColour(cx + sx * (h + 2.0), cy + sy * (h + 2.0), background, square.what);
            }
    }
    // The stretched particle: head at x 0.5, tail one unit (two sizes of 0.5) back along -x, 0.5 wide.
    const int green[3] = {60, 210, 90};
    const double head = pixelX(0.5), tail = pixelX(-0.5), y = pixelY(1.2), halfWidth = 0.25 * kPixelsPerUnit;
    expectColour(head - 2.0, y, green, "stretched head");
    expectColour(tail + 2.0, y, green, "stretched tail");
    expectColour((head + tail) * 0.5, y + halfWidth - 2.0, green, "stretched side");
    expectColour(head + 2.0, y, background, "beyond the head");
    expectColour(tail - 2.0, y, background, "beyond the tail");
    expectColour((head + tail) * 0.5, y + halfWidth + 2.0, background, "beside the strip");
    // The mesh particle: a cube of 1.2 turned about Y, its centre orange.
    const int orange[3] = {240, 170, 40};
    expectColour(pixelX(1.5), pixelY(-1.5), orange, "mesh particle");
}
// Games/LegacyParticles.json, worked out from the camera as for CheckParticleQuads: every legacy
// quad's corners sit where its size puts them. The billboard's square of side 1.5; the stretched
// particle (size 0.5, velocity (0.01, 0, 0), length scale 2) from its head back one unit, half a
// unit wide; the sheet's particle, at the start of its life, shows frame 0 of its 2 x 2 sheet, the
// top left tile (red); the upright quad of size 2 a square of side 2 facing the camera; the flat
// quad of size 2 lies in the XZ plane 1.5 below the eye, a trapezoid from its near edge (depth 9)
// to its far edge (depth 11).
void CheckLegacyParticleQuads(const RGBImage& frame)
{
    constexpr double kPixelsPerUnitAt10 = 120.0 / (10.0 * 0.57735026918962576);
    auto pixelX = [&](double x, double depth) { return 160.0 + x * kPixelsPerUnitAt10 * 10.0 / depth; };
    auto pixelY = [&](double y, double depth) { return 120.0 - y * kPixelsPerUnitAt10 * 10.0 / depth; };
    auto expectColour = [&](double px, double py, const int rgb[3], const char* what) {
        const int x = int(std::lround(px)), y = int(std::lround(py));
        ASSERT_TRUE(x >= 0 && y >= 0 && x < frame.width && y < frame.height) << what;
        const uint8_t* pixel = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], rgb[channel], kChannelTolerance)
                << what << ": channel " << channel << " of pixel (" << x << ", " << y << ")";
    };
    const int background[3] = {26, 31, 51};
    struct Square
    {
        const char* what;
        double x, y, half;
        int rgb[3];
    };
    const Square squares[] = {
        {"billboard (size 1.5)", -3.0, 1.2, 0.75, {230, 60, 40}},
        {"upright quad (size 2)", -3.0, -1.5, 1.0, {170, 80, 220}},
        {"sheet frame 0, the top left texel", 3.0, 1.2, 0.75, {230, 40, 40}},
    };
    for (const Square& square : squares)
    {
        const double cx = pixelX(square.x, 10), cy = pixelY(square.y, 10), h = square.half * kPixelsPerUnitAt10;
        expectColour(cx, cy, square.rgb, square.what);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
            {
                expectColour(cx + sx * (h - 2.0), cy + sy * (h - 2.0), square.rgb, square.what);
                expectColour(cx + sx * (h + 2.0), cy + sy * (h + 2.0), background, square.what);
            }
    }
    const int green[3] = {60, 210, 90};
    const double head = pixelX(0.5, 10), tail = pixelX(-0.5, 10), y = pixelY(1.2, 10);
    const double halfWidth = 0.25 * kPixelsPerUnitAt10;
    expectColour(head - 2.0, y, green, "stretched head");
    expectColour(tail + 2.0, y, green, "stretched tail");
    expectColour((head + tail) * 0.5, y + halfWidth - 2.0, green, "stretched side");
    expectColour(head + 2.0, y, background, "beyond the head");
    expectColour(tail - 2.0, y, background, "beyond the tail");
    expectColour((head + tail) * 0.5, y + halfWidth + 2.0, background, "beside the strip");
    // The flat quad: x from 2 to 4, z from -1 (depth 9) to 1 (depth 11), at y -1.5.
    const int orange[3] = {240, 170, 40};
    const double nearY = pixelY(-1.5, 9), farY = pixelY(-1.5, 11);
    expectColour(pixelX(3, 10), (nearY + farY) * 0.5, orange, "flat quad's middle");
    expectColour(pixelX(3, 10), farY - 2.0, background, "beyond the flat quad's far edge");
    expectColour(pixelX(3, 10), nearY + 2.0, background, "before the flat quad's near edge");
    expectColour(pixelX(4, 11) - 2.0, farY + 1.0, orange, "the far edge's right end");
    expectColour(pixelX(4, 9) + 2.0, nearY - 1.0, background, "right of the near edge's end");
}
// Games/Terrain.json and Games/TerrainBaseMap.json: a flat terrain seen straight from above, its
// two splat layers (Art/FlatOrange.png (200, 100, 50) and Art/FlatSky.png (40, 160, 220)) weighted
// by Art/TerrainBands.png in three bands along x: the first layer alone (weight byte 255), half
// and half (128 and 127), the second alone; lit by a flat white ambient only, so a pixel shows the
// blend itself. The camera 40 units up (60 degrees: 5.196 pixels a unit) sees the bands' middles,
// x -22, 0 and 22, at pixels 46, 160 and 274. Near patches blend the layers per pixel, weights
// w / 255; the base map (drawn at distance) holds them blended in bytes, each channel the sum of
// texel x w >> 8.
struct TerrainBandExpectation
{
    int x;
    int weights[2]; // the alphamap's bytes for the two layers
};
constexpr int kTerrainLayerTexels[2][3] = {{200, 100, 50}, {40, 160, 220}};
constexpr TerrainBandExpectation kTerrainBands[] = {{46, {255, 0}}, {160, {128, 127}}, {274, {0, 255}}};

void CheckTerrainBands(const RGBImage& frame, bool baseMap)
{
    for (const TerrainBandExpectation& band : kTerrainBands)
        for (int y : {60, 120, 180})
            for (int channel = 0; channel < 3; ++channel)
            {
                double expected = 0;
                for (int layer = 0; layer < 2; ++layer)
                    expected += baseMap ? double((kTerrainLayerTexels[layer][channel] * band.weights[layer]) >> 8)
                                        : kTerrainLayerTexels[layer][channel] * band.weights[layer] / 255.0;
                const int actual = frame.rgb[(size_t(y) * size_t(frame.width) + size_t(band.x)) * 3 + channel];
                EXPECT_NEAR(actual, expected, 3.0) << (baseMap ? "base map" : "splat") << " band at x " << band.x
                                                   << ", y " << y << ", channel " << channel;
            }
}
void CheckTerrainSplatBands(const RGBImage& frame) { CheckTerrainBands(frame, false); }
void CheckTerrainBaseMapBands(const RGBImage& frame) { CheckTerrainBands(frame, true); }

// Games/TerrainSpecular.json and Games/TerrainSpecularBaseMap.json: the terrain of
// CheckTerrainBands with the legacy specular material type, on a flat ambient of 0.2 and lit by a
// white directional light of intensity 0.6 shining from (0.5, 0.866, 0) (turned 30 degrees from
// straight down towards -x), without shadows. A pixel is the blend (or the base map's texel) times
// the ambient plus the Lambert term, plus the Blinn-Phong highlight: the builder's legacy specular
// colour (127 / 255 grey) times the light, times the cosine between the normal (up) and the
// halfway vector of the light and the view direction to the terrain point under the pixel, to the
// power 128 x 0.078125 (the builder's shininess) = 10, times the gloss: the layers' alphas (255)
// weighted like their colours. The highlight's peak falls at x 23 (pixel 280).
void CheckTerrainSpecularBands(const RGBImage& frame, bool baseMap)
{
    const double kPixelsPerUnit = 120.0 / std::tan(M_PI / 6.0) / 40.0;
    constexpr double kLight[3] = {0.5, 0.8660254, 0.0};
    constexpr double kIntensity = 0.6, kAmbient = 0.2, kSpecular = 127.0 / 255.0, kExponent = 128.0 * 0.078125;
    for (const TerrainBandExpectation& band : kTerrainBands)
        for (int y : {60, 120, 180})
        {
            // The terrain point under the pixel's centre, seen from the camera 40 units above (0, 0).
            const double x = (band.x + 0.5 - 160.0) / kPixelsPerUnit, z = (120.0 - (y + 0.5)) / kPixelsPerUnit;
            const double toEye[3] = {-x, 40.0, -z};
            const double eyeLength = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
            double halfway[3], halfwayLength = 0;
            for (int axis = 0; axis < 3; ++axis)
            {
                halfway[axis] = kLight[axis] + toEye[axis] / eyeLength;
                halfwayLength += halfway[axis] * halfway[axis];
            }
            const double highlight = std::pow(std::max(0.0, halfway[1] / std::sqrt(halfwayLength)), kExponent);
            double gloss = 0;
            for (int layer = 0; layer < 2; ++layer)
                gloss += baseMap ? double((255 * band.weights[layer]) >> 8) / 255.0 : band.weights[layer] / 255.0;
            for (int channel = 0; channel < 3; ++channel)
            {
                double albedo = 0;
                for (int layer = 0; layer < 2; ++layer)
                    albedo += baseMap ? double((kTerrainLayerTexels[layer][channel] * band.weights[layer]) >> 8)
                                      : kTerrainLayerTexels[layer][channel] * band.weights[layer] / 255.0;
                const double lit =
                    albedo * (kAmbient + kIntensity * kLight[1]) + 255.0 * kSpecular * kIntensity * highlight * gloss;
                const double expected = std::min(255.0, lit);
                const int actual = frame.rgb[(size_t(y) * size_t(frame.width) + size_t(band.x)) * 3 + channel];
                EXPECT_NEAR(actual, expected, 3.0) << (baseMap ? "base map" : "splat") << " band at x " << band.x
                                                   << ", y " << y << ", channel " << channel;
            }
        }
}
void CheckTerrainSpecularSplatBands(const RGBImage& frame) { CheckTerrainSpecularBands(frame, false); }
void CheckTerrainSpecularBaseMapBands(const RGBImage& frame) { CheckTerrainSpecularBands(frame, true); }
// Games/TerrainGrass.json: a flat terrain of one splat layer (Art/FlatSky.png (40, 160, 220), lit
// by a flat white ambient) seen from 1 unit above it, looking along +z, with one billboard grass
// quad painted on one detail sample (x and z 0 to 0.125 in the world): 2 units wide and high,
// white-textured, its object colour (1, 0.25, 0.25) giving vertex colours (160, 40, 40) at its
// foot and (255, 64, 64) at its top. At 10 units (207.85 pixels per unit of depth: 60 degrees
// over 240 rows) the quad covers columns 139.2-180.8 and rows 99.2-140.8 (worked out for the
// extremes of the sample's cell; the checks stay 4 pixels inside and outside). The ground's far
// edge (z 32, 42 units away, 1 below the eye) puts the horizon at row 124.9.
void CheckTerrainGrass(const RGBImage& frame)
{
    constexpr double kFocal = 120.0 / 0.5773503; // rows per unit at unit depth: 120 / tan(30 degrees)
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    const int ground[3] = {40, 160, 220};
    for (int x : {40, 280})
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(pixel(x, 121, channel), 0, 3) << "above the horizon at column " << x;
            EXPECT_NEAR(pixel(x, 129, channel), ground[channel], 3) << "ground below the horizon at column " << x;
        }
    }
    for (int y : {103, 110, 120, 130, 137})
    {
        // The height of the quad this row shows at 10 units, from its foot (0) to its top (2).
        const double height = 1.0 + (120.0 - (y + 0.5)) * 10.0 / kFocal;
        const double t = height / 2.0;
        const double expected[3] = {160 + 95 * t, 40 + 24 * t, 40 + 24 * t};
        for (int x : {144, 160, 176})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel(x, y, channel), expected[channel], 4.0)
                    << "grass at column " << x << ", row " << y << ", channel " << channel;
        // Beside the quad: the background above the horizon, the ground below it.
        for (int x : {135, 185})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel(x, y, channel), y < 124 ? 0 : ground[channel], 3)
                    << "beside the grass at column " << x << ", row " << y;
    }
    // Above and below the quad.
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(pixel(160, 95, channel), 0, 3) << "above the grass";
        EXPECT_NEAR(pixel(160, 145, channel), ground[channel], 3) << "below the grass";
    }
}

// Games/TerrainTrees.json: 500 mesh trees on a flat terrain, each a block 4 wide (x), 8 high and
// 8 deep (z) standing on its foot, drawn with the bark shader (colour (0.3, 0.9, 0.4)) under a
// flat ambient of 0.4 and two directional lights of 0.5 shining along -x and +x: a block's front
// face (facing the camera, -z) gets the ambient alone, (31, 92, 41), its east and west faces the
// ambient and one light, (69, 207, 92). The camera at (0, 1.5, 0) looks level along +z (207.85
// pixels per unit of depth ratio, 60 degrees over 240 rows). With the terrain's default
// distances (billboards from 50, meshes squashed away by 55) the trees at (-24, 40) and
// (+-6, 24) are meshes: the camera sees their side faces toward it lit. The tree at (40, 60), 72
// units away, is a billboard cut from the imposter of the block seen from the front: its quad
// turned to the camera at the foot, 7.6 wide (1.9 x the block's reach of 4) and 8 high, of which
// the front face's 4 middle units are opaque, so it shows the front colour between x 38 and 42
// at depth 60 and nothing where a mesh would show its west face (x 38 from depth 56 to 64).
// The other 496 trees stand in a grid from 120 units on, all billboards below row 109.
void CheckTerrainTrees(const RGBImage& frame)
{
    constexpr double kFocal = 120.0 / 0.5773503; // pixels per unit at unit depth
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    // The pixel a world point falls on (column, row from the top).
    const auto column = [&](double x, double z) { return int(std::floor(160.0 + kFocal * x / z)); };
    const auto row = [&](double y, double z) { return int(std::floor(120.0 - kFocal * (y - 1.5) / z)); };
    const int front[3] = {31, 92, 41}, side[3] = {69, 207, 92}, black[3] = {0, 0, 0};
    struct Expectation
    {
        const char* what;
        int x, y;
        const int* color;
    };
    const Expectation expectations[] = {
        // The mesh tree at (-24, 40): its front face at depth 36, its east face x -22 at depth 40.
        {"the near tree's front face", column(-24, 36), row(3, 36), front},
        {"the near tree's east face", column(-22, 40), row(3, 40), side},
        // The mesh trees at (-6, 24) and (6, 24): their faces toward the corridor between them.
        {"the left tree's east face", column(-4, 24), row(3, 24), side},
        {"the right tree's west face", column(4, 24), row(3, 24), side},
        {"the corridor", 160, row(7.5, 40), black},
        // The billboard at (40, 60): the front face's picture from x 38 to 42 and from the foot to
        // 8 up, at the foot's depth.
        {"the billboard's left part", column(38.6, 60), row(7, 60), front},
        {"the billboard's right part", column(41.4, 60), row(7, 60), front},
        {"the billboard's middle", column(40, 60), row(1.5, 60), front},
        {"above the billboard", column(40, 60), row(8.7, 60), black},
        {"right of the billboard", column(43, 60), row(7, 60), black},
        // Where a mesh would show its west face (x 38 at depth 62) and the billboard nothing.
        {"no west face of the billboard", column(38, 62), row(7, 60), black},
    };
    for (const Expectation& e : expectations)
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel(e.x, e.y, channel), e.color[channel], 4)
                << e.what << " at column " << e.x << ", row " << e.y << ", channel " << channel;
}

// Games/TerrainTreeShadow.json: one tree on a flat white terrain, seen from 30 units straight
// above by an orthographic camera (20 units from the centre to the top edge: 6 pixels a unit,
// x to the right, z up the frame). The tree is the block of Games/TerrainTrees.json planted with
// a height scale of 1.5 (x -2 to 2, 12 high, z -4 to 4) in the bark colour (0.3, 0.9, 0.4). The
// sun (0.5) shines down at 45 degrees toward +x with hard shadows over a flat ambient of 0.4: the
// lit ground is 0.4 + 0.5 x sin 45 = 0.754 (192), the ground in the tree's shadow the ambient
// alone (102), and the block's top face 0.754 times the bark colour (58, 173, 77). A ground point
// is in shadow when its ray toward the sun meets the block as the tree is drawn, scaled: the
// shadow reaches x 14, where an unscaled block's would end at x 10.
void CheckTerrainTreeShadow(const RGBImage& frame)
{
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    // Whether the ray from the ground point (x, 0, z) toward the sun, (-1, 1, 0) / sqrt 2, meets
    // the box x -2..2, y 0..12, z -4..4 (slab test; the ray's z stays put).
    const auto shadowed = [](double x, double z) {
        if (z < -4 || z > 4)
            return false;
        // Along the ray, x falls and y rises by the same amount t.
        const double enterX = x - 2, leaveX = x + 2; // t where x is 2 and -2
        const double t0 = std::max(enterX, 0.0), t1 = std::min(leaveX, 12.0);
        return t0 <= t1;
    };
    struct Expectation
    {
        const char* what;
        double x, z; // on the ground, or the block's top
        int color[3];
    };
    const Expectation expectations[] = {
        {"the block's top", 0, 0, {58, 173, 77}},
        {"the shadow near the block", 5, 1, {102, 102, 102}},
        {"the shadow of the scaled block's top", 12.5, -2, {102, 102, 102}},
        {"the ground past the shadow", 16, 0, {192, 192, 192}},
        {"the ground beside the shadow", 8, 6, {192, 192, 192}},
        {"the ground toward the sun", -8, 0, {192, 192, 192}},
    };
    for (const Expectation& e : expectations)
    {
        if (std::string(e.what) != "the block's top")
            EXPECT_EQ(shadowed(e.x, e.z), e.color[0] == 102) << e.what; // the table agrees with the geometry
        const int column = int(std::floor(160 + e.x * 6)), row = int(std::floor(120 - e.z * 6));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel(column, row, channel), e.color[channel], 4)
                << e.what << " at column " << column << ", row " << row << ", channel " << channel;
    }
}

// Games/TerrainLeavesShadow.json: the scene of Games/TerrainTreeShadow.json whose tree is one
// upright card of the leaves shader in the plane x = 0 (z -4 to 4, 8 high, scaled to 12), its
// texture (Art/LeafHalf.png, point-filtered) opaque for u below one half (z below 0) and of alpha
// 0 beyond, cut at 0.5. Seen from above the card is edge-on and covers no pixel. Its shadow falls
// toward +x: a ground point (x, z) with 0 < x < 12 is behind the card, and in its shadow only where
// the card is opaque there, z < 0; behind the cut half the ground stays lit, as it would not if
// the caster cast the card whole.
void CheckTerrainLeavesShadow(const RGBImage& frame)
{
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    // The sun's ray from the ground point meets the plane x = 0 at height x; the card reaches 12.
    const auto shadowed = [](double x, double z) { return x > 0 && x < 12 && z > -4 && z < 0; };
    struct Expectation
    {
        const char* what;
        double x, z;
        int grey;
    };
    const Expectation expectations[] = {
        {"behind the opaque half", 5, -2, 102}, {"behind the opaque half, near its top", 10, -3, 102},
        {"behind the cut half", 5, 2, 192},     {"behind the cut half, near its top", 10, 3, 192},
        {"past the card's top", 14, -2, 192},   {"toward the sun", -5, -2, 192},
    };
    for (const Expectation& e : expectations)
    {
        EXPECT_EQ(shadowed(e.x, e.z), e.grey == 102) << e.what; // the table agrees with the geometry
        const int column = int(std::floor(160 + e.x * 6)), row = int(std::floor(120 - e.z * 6));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel(column, row, channel), e.grey, 4)
                << e.what << " at column " << column << ", row " << row << ", channel " << channel;
    }
}

// Games/TerrainBillboardShadow.json: the tree of Games/TerrainTreeShadow.json (a block x -2 to 2,
// 12 high, z -4 to 4), its sun and ground, seen by an orthographic camera pitched 45 degrees down
// along +z from 100 units away (6 pixels a unit; a ground point (x, z) falls on column 160 + 6x
// and row 120 - 6z sin 45). The camera stands 70.7 units away across the ground, beyond the
// billboard distance of 50 and its cross-fade of 5, so the tree is a billboard whose imposter
// shows the block from the front: opaque across the block's 4 units of width and clear beyond, on
// a quad 7.6 units wide. Its shadow caster turns the quad upright toward the sun, which shines
// along (1, -1, 0): the quad's level axis runs along z, so it stands in the plane x = 0, opaque
// for z -2 to 2 up to the tree's 12 units at most. A ground point with 0 < x < 12 and |z| < 2 is
// behind its opaque part and in shadow (a point at x meets the plane at height x); the ground
// toward the sun, beyond the tree's height and beside the opaque part stays lit, as it would not
// beside it (|z| from 2 to 3.8) if the quad were cast whole, nor at all without a caster.
void CheckTerrainBillboardShadow(const RGBImage& frame)
{
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    const auto shadowed = [](double x, double z) { return x > 0 && x < 12 && std::abs(z) < 2; };
    struct Expectation
    {
        const char* what;
        double x, z;
        int grey;
    };
    const Expectation expectations[] = {
        {"behind the foot", 2.5, 0, 102},
        {"behind the middle", 6, 1, 102},
        {"behind the middle, other side", 6, -1, 102},
        {"behind the top", 10, 0, 102},
        {"beside the opaque part", 6, 3, 192},
        {"beside the opaque part, other side", 6, -3, 192},
        {"past the tree's top", 13, 0, 192},
        {"toward the sun", -3, 0, 192},
    };
    for (const Expectation& e : expectations)
    {
        EXPECT_EQ(shadowed(e.x, e.z), e.grey == 102) << e.what; // the table agrees with the geometry
        const int column = int(std::floor(160 + e.x * 6)), row = int(std::floor(120 - e.z * 6 * std::sqrt(0.5)));
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel(column, row, channel), e.grey, 4)
                << e.what << " at column " << column << ", row " << row << ", channel " << channel;
    }
}

// Games/TerrainLODTree.json: the flat terrain of Games/TerrainGrass.json (without grass) with one
// tree at its centre (the world origin) whose prefab has one level of detail: the built-in quad
// (1 unit square, facing the camera) scaled by 2 and raised by 1 in the prefab, drawn with the
// game's amber unlit-colour material (1, 0.75, 0). The tree is 1.5 times as wide as its prefab,
// so the card spans x -1.5 to 1.5 and y 0 to 2 at 10 units from the camera: columns 128.8-191.2
// and rows 99.2-140.8 (207.85 pixels per unit of depth; the checks stay 4 pixels inside and
// outside). Drawn only when the terrain gives the tree its renderer and the camera's cull keeps
// the tree's level.
void CheckTerrainLODTree(const RGBImage& frame)
{
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    const int amber[3] = {255, 191, 0};
    const int ground[3] = {40, 160, 220};
    for (int y : {103, 120, 137})
        for (int x : {133, 160, 187})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel(x, y, channel), amber[channel], 3)
                    << "the tree at column " << x << ", row " << y << ", channel " << channel;
    for (int y : {110, 135})
        for (int x : {124, 196})
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel(x, y, channel), y < 124 ? 0 : ground[channel], 3)
                    << "beside the tree at column " << x << ", row " << y;
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(pixel(160, 95, channel), 0, 3) << "above the tree";
        EXPECT_NEAR(pixel(160, 145, channel), ground[channel], 3) << "below the tree";
    }
}

// Games/TerrainTreeProbes.json: the terrain of Games/TerrainLODTree.json with two trees of one
// level, white cards (the built-in quad scaled by 2, raised by 1) of the lit diffuse shader that
// use light probes, at x -2 and 2 under a flat white ambient. The terrain bakes a probe per tree:
// the left tree's red, the right tree's white. Each card takes its own tree's probe, so the left
// card (x -3 to -1: columns 97.6-139.2) is pure red and the right one (x 1 to 3: columns
// 180.8-222.4) white, rows 99.2-140.8; with both blending the scene's probes (there are none to
// blend) both would be white, with the set's offset off by one the left one would be white.
void CheckTerrainTreeProbes(const RGBImage& frame)
{
    const auto pixel = [&](int x, int y, int channel) {
        return int(frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3 + channel]);
    };
    const struct
    {
        const char* what;
        int x;
        int color[3];
    } cards[] = {{"the left tree, lit by its red probe", 118, {255, 0, 0}},
                 {"the right tree, lit by its white probe", 202, {255, 255, 255}}};
    for (const auto& card : cards)
        for (int y : {104, 120, 136})
            for (int x : {card.x - 14, card.x, card.x + 14})
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(pixel(x, y, channel), card.color[channel], 3)
                        << card.what << " at column " << x << ", row " << y << ", channel " << channel;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel(160, 110, channel), 0, 3) << "between the trees, above the horizon";
}

testing::internal::ParamGenerator<FrameCase> PlayerFrameCases()
{
    return testing::Values(
        // Games/Shapes.json: a camera clearing to dark blue looks at a cube turned towards it on
        // the left, drawn with the built-in default diffuse material, and at an amber quad (the
        // game's own unlit-colour material) facing it on the right. The reference shows the
        // third frame at 320 x 240: the blue background, the cube as a dark grey hexagonal
        // outline (the scene has no light, so every face gets the same shade of the default
        // ambient light, per pixel on OpenGL) left of the centre, and the flat amber square right
        // of it, both vertically centred.
        // The probes: the background (0.1, 0.2, 0.4) in two corners, the amber (1, 0.75, 0) at
        // the square's centre (x 1.3 at 41.6 pixels a unit: pixel 214), and the cube's face at its
        // centre (x -1.2: pixel 110) white times the render settings' default ambient
        // (0.212, 0.227, 0.259).
        FrameCase{"Shapes",
                  "Shapes",
                  3,
                  nullptr,
                  {{20, 20, 26, 51, 102}, {300, 220, 26, 51, 102}, {214, 120, 255, 191, 0}, {110, 120, 54, 58, 66}},
                  kFlatFramePixels},
        // Games/Crates.json: rigid bodies that the physics has brought to rest. Game time steps by
        // 1/50 second a frame, one physics step each, once the script has woken (on two slow
        // cores the ball was still bouncing at frame 80, on faster machines at rest, so the steps
        // before that depend on the machine). The 250th frame (5 s) shows everything at rest: on
        // the dark blue background above an amber floor, three grey crates (the default diffuse
        // cube) dropped on the left and stacked on the floor, and a grey ball resting on the
        // floor on the right.
        // The probes: from the camera at (0, 1, -7), 32 pixels a unit at the crates' front faces
        // (6.5 away), the top crate, resting on two others on the floor's top at -1 (so centred at
        // 1.5), at (112, 104) in the default diffuse's white times the default ambient
        // (0.212, 0.227, 0.259), the background above it at (112, 60) (a fallen stack leaves the
        // crate there and the background here changed) and between the stack and the ball at
        // (160, 140); the ball's centre (1.5, -0.5) at (205, 165) and the floor's front face at
        // (160, 192) in amber.
        FrameCase{"Crates",
                  "Crates",
                  250,
                  nullptr,
                  {{112, 104, 54, 58, 66},
                   {112, 60, 26, 51, 102},
                   {160, 140, 26, 51, 102},
                   {205, 165, 54, 58, 66},
                   {160, 192, 255, 191, 0}}},
        // Games/TextureFormats.json: four flat-coloured quads of the unlit-texture material on a
        // dark grey background, each texture written by the game builder in another format:
        // top left DXT1 (orange 200, 100, 50), top right ETC2_RGB (40, 160, 220), bottom left
        // RGBAHalf (90, 200, 120), bottom right RGBA32 marked linear (250, 20, 140). The camera
        // at 5 units sees 2.887 units above the centre (60 degrees): the quads' centres at
        // (+-1, +-0.9) fall at pixels (160 -+ 42, 120 -+ 37). The probes hold the colours worked
        // by hand: DXT1 keeps a flat colour through its 5-6-5 endpoints (200 -> 206 at worst);
        // ETC's 4-bit bases 34, 153, 221 with the shared modifier +5 give (39, 158, 226); the
        // half and the linear 32-bit texels come back exactly (gamma rendering reads both as
        // they are).
        FrameCase{
            "TextureFormats",
            "TextureFormats",
            3,
            nullptr,
            {{118, 83, 200, 100, 50}, {202, 83, 39, 158, 226}, {118, 157, 90, 200, 120}, {202, 157, 250, 20, 140}},
            kFlatFramePixels},
        // Games/TexturedSky.json: a camera clearing with the scene's six-sided sky
        // (Art/SkySide.png on the four sides: deep blue at the top fading to pale at the horizon,
        // brown ground below it; Art/SkyUp.png deep blue above, Art/SkyDown.png brown below),
        // turned 40 degrees to the right and 20 degrees up, looks at a quad of the unlit-texture
        // material facing it, whose texture (Art/Checker.png, 8 x 8, point-filtered) is a checker
        // of orange and cream cells with one blue cell at its top-left corner. The reference
        // (third frame) shows the sky from deep blue at the top, where the corner of the cube's up
        // face meets its sides, to pale blue near the bottom, the brown ground below the horizon a
        // fifth of the height above the bottom edge, and the checker square in the centre, blue
        // cell top-left (so the texture and the sky faces are upright). The probes: the card
        // faces the camera 5 units ahead along its view, 2 units (83 pixels) wide, so its 8
        // texels are 10.4 pixels each from (118.4, 78.4): texel (0, 0) at (123, 83) blue
        // (30, 60, 200), texel (7, 0) at (196, 83) cream (250, 240, 210), texel (2, 2) at (144, 104)
        // orange (240, 120, 20); the camera looks 20 degrees up, so the horizon lies tan 20 x 207.8
        // = 76 pixels below the centre and below it every sky face is the ground's (90, 80, 60), at
        // (160, 225) and (20, 225). Near the horizon the side texture (4 x 16: rows 0 to 7 a
        // gradient ending in (177, 200, 230), (200, 220, 240), rows 8 to 15 the ground) is
        // filtered bilinearly on its base level: a ray of slope s = y / z on the front face reads
        // row (1 - s) x 8 - 0.5, and down the column x = 160, with v = (119.5 - y) / 207.8,
        // s = (v cos 20 + sin 20) / ((cos 20 - v sin 20) cos 40): row 7.36 at y = 192,
        // (160, 170, 175), and row 7.93 at y = 205, (98, 90, 72); the horizon is one texel's blend
        // wide, not smeared further.
        FrameCase{"TexturedSky",
                  "TexturedSky",
                  3,
                  nullptr,
                  {{123, 83, 30, 60, 200},
                   {196, 83, 250, 240, 210},
                   {144, 104, 240, 120, 20},
                   {160, 225, 90, 80, 60},
                   {20, 225, 90, 80, 60},
                   {160, 192, 160, 170, 175},
                   {160, 205, 98, 90, 72}}},
        // Games/Lights.json: a cube of the built-in diffuse material on the left and a sphere of
        // the built-in specular shader on the right, a warm directional light shining down from
        // the upper right in front and a blue point light below right of the sphere, on a flat
        // dark ambient, both lit per pixel (the OpenGL sub-shaders). The reference (third frame)
        // shows the cube's top face brightest (near white), its right face mid grey and its
        // front-left face dark; the sphere lit from the upper right with a bright highlight above
        // and right of its centre, blue light on its lower right, and its left side in the dark
        // ambient shade. Without the lights both would be flat dark.
        FrameCase{"Lights", "Lights", 3, nullptr, kLitCubeProbes},
        // Games/ImageFilters.json: the scene of Games/Shapes.json (the dark blue background,
        // the diffuse cube on the left, the amber square on the right) seen through two image
        // filters of the camera, scripts whose OnRenderImage blits the image through a game
        // shader's material: first the negative (Shaders/Invert.shader), then a multiply by
        // (0.5, 1, 1) (Shaders/Tint.shader). The reference (third frame) shows the Shapes frame
        // so changed: the background a pale teal (1 - (0.1, 0.2, 0.4) times the tint), the
        // cube a mid teal (the negative of its ambient grey) and the square a strong blue (the negative of amber
        // is (0, 0.25, 1), which the tint leaves).
        // The probes: the background 1 - (0.1, 0.2, 0.4) times (0.5, 1, 1), (115, 204, 153); the
        // square 1 - (1, 0.75, 0), (0, 64, 255); the cube 1 - (54, 58, 66) / 255 halved in red,
        // (101, 197, 189).
        FrameCase{"ImageFilters",
                  "ImageFilters",
                  3,
                  nullptr,
                  {{20, 20, 115, 204, 153}, {214, 120, 0, 64, 255}, {110, 120, 101, 197, 189}}},
        // Games/ReflectionProbe.json: a realtime reflection probe, rendered anew every
        // frame, sits in the middle of four unlit slabs on a dark blue background: red on
        // the left, green on the right, yellow above and white below. At the probe a disc
        // facing the camera shows the probe's cube (the game's Shaders/ProbeCube.shader)
        // looked up along the direction from the disc's centre to each point. The
        // reference (third frame) shows the four slabs and, on the disc, a red wedge
        // pointing left, a green one right, a yellow one up and a white one down, meeting
        // in the centre, with the background's blue between them: the probe's render of
        // its surroundings, filtered, published and bound to the disc by the forward loop.
        // The probes: the slabs' and wedges' unlit colours, red (0.9, 0.1, 0.1) at the slab
        // (60, 120) and the wedge (130, 120), green (0.1, 0.8, 0.2) at (190, 120), yellow
        // (1, 0.85, 0.1) at (160, 80), white 0.95 at (160, 150), the background
        // (0.1, 0.15, 0.35) at (20, 20). Towards the disc's centre the looked-up directions
        // shrink and the sampler reads ever blurrier levels of the cube: CheckDiscCentreIsBlurred.
        FrameCase{"ReflectionProbe",
                  "ReflectionProbe",
                  3,
                  nullptr,
                  {{60, 120, 230, 26, 26},
                   {130, 120, 230, 26, 26},
                   {190, 120, 26, 204, 51},
                   {160, 80, 255, 217, 26},
                   {160, 150, 242, 242, 242},
                   {20, 20, 26, 38, 89}},
                  kPixelsBeyondTolerance,
                  CheckDiscCentreIsBlurred},
        // Games/ShadowsForward.json: a blue cube standing on a sand-coloured plane, seen from
        // above and in front, lit by a directional light with hard shadows shining from behind
        // the cube, above its left side, on a flat dark ambient (forward path: the light's
        // shadow map, collected on screen from the camera's depth texture, read by the built-in
        // diffuse shader). The reference (third frame) shows the cube's top face lit and its
        // front faces in the ambient shade, and its shadow, a dark four-sided patch, falling
        // from its base to the right towards the camera; with the light's shadows off the plane
        // is evenly lit there.
        FrameCase{"ShadowsForward", "ShadowsForward", 3, nullptr, kCubeShadowProbes},
        // Games/Billboards.json: two billboard renderers of one billboard asset (a triangular
        // card 1.5 wide and 2.5 high, its foot 1 below the object) drawn by the billboard batch
        // manager as one batch with the game's shader (Games/Shaders/Billboard.shader: the
        // card placed along the camera's tangent, flat green, darker at the foot), the left at
        // x -1.5, the right at x 1.5 scaled 1.4 in height, before a dark blue background. The
        // reference (third frame) shows two upright green triangles, dark green at the base and
        // light at the apex: the left one with its apex a quarter of the height from the top
        // and its base a third from the bottom, the right one taller, reaching higher and lower.
        // The probes, from the cards (41.57 pixels a unit at depth 5) and the shader's colour
        // (0.2, 0.9, 0.3) x (0.5 + 0.5 h), h the height up the card: the left card (from y -1 to
        // 1.5) at its centre (98, 120), h 0.4, (36, 160, 53), and at (98, 78), h 0.8,
        // (46, 206, 69); above its apex at (98, 45), the background (26, 51, 102); the right card
        // (from -1.4 to 2.1) at (222, 78), h 0.685, (43, 193, 64), and near its foot at
        // (222, 170), h 0.053, (27, 121, 40).
        FrameCase{"Billboards",
                  "Billboards",
                  3,
                  nullptr,
                  {{98, 120, 36, 160, 53},
                   {98, 78, 46, 206, 69},
                   {98, 45, 26, 51, 102},
                   {222, 78, 43, 193, 64},
                   {222, 170, 27, 121, 40}}},
        // Games/Sprites.json: in front of a slate cube (unlit colour) turned towards the camera
        // on a pale background, three sprite renderers of the default sprite material, which
        // the sprite renderers batch: the red disc (Art/Disc.png, its tight mesh) at the centre
        // with sorting order 1, over the green tile with a dark rim (Art/Tile.png, full rect)
        // up and right of it with order 0, and the same tile down left tinted (1, 1, 0.3) at
        // half alpha. The reference (third frame) shows the slate hexagon in the centre, the
        // disc round and whole over it and over the tile's lower left corner, and the tinted
        // tile pale yellow-green with the background showing through it; drawn with one colour
        // for the whole batch, the tinted tile would be as green and opaque as the other. The
        // probes, from the sprites' places (20.78 pixels a unit at depth 10, 23.09 at 9): the disc's
        // centre (160, 120) its red (230, 70, 40); inside the tile's rim at (195, 95) its green
        // (90, 200, 90); the tinted tile's centre (93, 149) half of (90, 200, 90) x (1, 1, 0.3) over
        // half of the background (242, 242, 230), (166, 221, 129); and the background.
        // Games/Particles.json: five particle systems of one particle each (a burst at the start,
        // no speed, no rotation, no shape) before a dark blue background, drawn by their particle renderers
        // with the sprite shader: a red camera-facing billboard up left, a green particle
        // stretched back along its velocity (0.01 a second: it moves by a pixel in 30 seconds) in the middle, a
        // billboard showing frame 2 of a 2 x 2 sheet (Art/SheetQuadrants.png, point filtered: red, green over blue,
        // yellow) up right, a purple upright quad down left and an orange cube particle turned about Y down right. The
        // reference (third frame) shows the red and the blue squares, the green bar, the purple square and the orange
        // box with two faces in view, all flat coloured; CheckParticleQuads works their corners out from the camera and
        // their sizes.
        FrameCase{"Particles", "Particles", 3, nullptr, {}, kFlatFramePixels, CheckParticleQuads},
        // Games/LegacyParticles.json: five legacy emitters of one particle each (a one-shot burst of
        // one, no velocity but the stretched one's 0.01 a second, a point ellipsoid), each coloured
        // by its animator's five equal keys, drawn by their legacy particle renderers with the sprite
        // shader before a dark blue background: a red camera-facing billboard up left, a green
        // particle stretched back along its velocity in the middle, a billboard showing the top left
        // tile of a 2 x 2 sheet (Art/SheetQuadrants.png: red) up right, a purple upright quad down
        // left and an orange flat quad down right, seen from just above as a thin trapezoid. The
        // reference (third frame) shows the red and the red-tiled squares, the green bar, the purple
        // square and the orange sliver, all flat coloured; CheckLegacyParticleQuads works their
        // corners out from the camera and their sizes.
        FrameCase{"LegacyParticles", "LegacyParticles", 3, nullptr, {}, kFlatFramePixels, CheckLegacyParticleQuads},
        FrameCase{"Sprites",
                  "Sprites",
                  3,
                  nullptr,
                  {{160, 120, 230, 70, 40}, {195, 95, 90, 200, 90}, {93, 149, 166, 221, 129}, {20, 20, 242, 242, 230}}},
        // The sample game (Samples/Orbit/game.json, on its "Fast" quality level: no
        // anti-aliasing, so its edges are hard), whose director steps game time by a fixed
        // 1/50 s for the opening frames, so the camera, the orbits and the colours are the same
        // on every run. The reference (third frame) shows, on a near-black blue background,
        // the flat yellow sun in the centre with its soft orange halo around it (the halo hidden
        // where the sphere stands in front of it) inside the pale blue orbit line and the tan ring
        // (lit from above), the planet pink-purple right of the ring with its grey moon, three
        // star sprites with their five-pointed shape and no quad around them (left the texture's own pale yellow,
        // two tinted pale green-blue above), and at the top the monitor quad showing the second
        // camera's picture from its render texture: the sun with its halo and the orbit line on purple,
        // and the title "Orbit" in gold between the monitor and the ring (a text mesh); over the
        // image the camera's GUI layer draws the white label "Seconds: 0" at the top left (a GUI
        // text) and a large star at the top right (a GUI texture). A texture left bound by the
        // sprites darkened the sun, the ring and the monitor.
        // The probes: the camera looks at the sun (a sphere of radius 1.5, 50 units away: 12
        // pixels across) in the frame's centre, its unlit colour (1, 0.8, 0.2), (255, 204, 51); the
        // bottom corners the background (0.02, 0.02, 0.08), (5, 5, 20).
        FrameCase{"Orbit",
                  "Orbit",
                  3,
                  KAVRI_SAMPLE_GAME,
                  {{160, 120, 255, 204, 51}, {5, 235, 5, 5, 20}, {315, 235, 5, 5, 20}}},
        // Games/Skinned.json: a two-bone arm (a strip 0.4 wide and 2 long, its lower half on
        // the shoulder bone, its upper half on the elbow bone, the middle row on both) drawn by
        // a skinned mesh renderer with the game's amber unlit-colour material; the shoulder
        // stands one unit below the centre and the elbow, one unit above it, is turned 60
        // degrees about the view axis. The reference (third frame) shows the blue background,
        // the upper arm as an upright amber bar from below the centre up to the centre, and
        // the forearm bent from there up and to the left at 30 degrees above the horizontal,
        // the elbow joint widened where the two halves blend. The probes, from the bones: 41.57
        // pixels a unit at the arm's depth; the upper arm's middle (0, -0.75) at (160, 151) and
        // the forearm's, its rest position (0, 0.75) above the elbow turned 60 degrees to
        // (-0.65, 0.375), at (133, 104), amber (230, 128, 26); where the unbent forearm would be,
        // (160, 89), and the corner, the background (26, 51, 102).
        FrameCase{"Skinned",
                  "Skinned",
                  3,
                  nullptr,
                  {{160, 151, 230, 128, 26}, {133, 104, 230, 128, 26}, {160, 89, 26, 51, 102}, {20, 20, 26, 51, 102}}},
        // Games/SkinnedOptimized.json: the arm of Games/Skinned.json without bone transforms: an
        // Animator one unit below the centre, whose generic avatar holds the bones (the shoulder at
        // the Animator, the elbow one unit above it) and whose hierarchy is optimised, plays a
        // clip that turns the elbow 60 degrees about the view axis; the arm's renderer, a child
        // of the Animator, names its bones by path and skins from the Animator's skeleton pose.
        // An exposed transform "Elbow" (a child of the Animator named like the bone, stored far
        // off at (3, 3)) carries a small green cube one unit up its y axis, 0.2 in front. The
        // reference (third frame) shows the Skinned frame, the arm bent at the centre, with the
        // green cube at the forearm's end: the elbow's pose places it at (-0.87, 0.5, -0.2). The
        // probes: those of the Skinned frame, computed from the bones, and the cube at 43.3 pixels
        // a unit at its depth, (122, 98), its unlit green (51, 230, 77).
        FrameCase{"SkinnedOptimized",
                  "SkinnedOptimized",
                  3,
                  nullptr,
                  {{160, 151, 230, 128, 26},
                   {133, 104, 230, 128, 26},
                   {160, 89, 26, 51, 102},
                   {20, 20, 26, 51, 102},
                   {122, 98, 51, 230, 77}}},
        // Games/SkinnedOptimizedByScript.json: the scene of Games/SkinnedOptimized.json built with
        // its bones (the shoulder below the Animator, the elbow below it carrying the green cube)
        // and the arm skinned from them; a script optimises the hierarchy when the game starts
        // (AnimatorUtility.OptimizeTransformHierarchy): the shoulder goes, the elbow, above the
        // cube, stays as a direct child of the Animator placed from the pose, and the arm skins
        // from the Animator's skeleton. The frame and probes are the SkinnedOptimized ones.
        FrameCase{"SkinnedOptimizedByScript",
                  "SkinnedOptimized",
                  3,
                  nullptr,
                  {{160, 151, 230, 128, 26},
                   {133, 104, 230, 128, 26},
                   {160, 89, 26, 51, 102},
                   {20, 20, 26, 51, 102},
                   {122, 98, 51, 230, 77}}},
        // Games/PrePass.json: the scene of Games/Lights.json (the diffuse cube on the left, the
        // specular sphere on the right, the warm directional light from the upper right in front,
        // the blue point light below right of the sphere, flat dark ambient) seen by a camera on
        // the light pre-pass path: both objects write normals (and the sphere its gloss) in the
        // base pass, each light is drawn per pixel from the depth and normals textures into the
        // light buffer, and the final pass lights the textures with it. The reference (third
        // frame) shows what the forward frame shows: the cube's top face near white, its right
        // face mid grey and its front-left face a dark ambient grey; the sphere lit from the upper
        // right with a bright highlight above and right of its centre, blue light on its lower
        // right and its left side in the dark ambient shade.
        FrameCase{"PrePass", "PrePass", 3, nullptr, kLitCubeProbes},
        // Games/PrePassShadows.json: the scene of Games/ShadowsForward.json (the blue cube on the
        // sand-coloured plane, the directional light with hard shadows from behind the cube,
        // above its left side) seen by a camera on the light pre-pass path: the light's shadow
        // map is collected on screen and the pre-pass light shader darkens the light it draws
        // into the light buffer by it. The reference (third frame) shows what the forward frame
        // shows: the cube's top face lit, its front faces in the ambient shade, and its dark
        // four-sided shadow falling from its base to the right towards the camera; with the
        // light shader blind to shadows the plane is evenly lit there.
        FrameCase{"PrePassShadows", "PrePassShadows", 3, nullptr, kCubeShadowProbes},
        // Games/PrePassHDR.json: the scene and camera of Games/PrePass.json, the camera rendering
        // HDR: its light buffer is a floating-point texture the lights add into, which the
        // built-in shaders' final passes read as the light itself. Compared with the LDR
        // reference of the same scene (References/PrePass.png: the cube's top face near white, the
        // sphere's highlight above right of its centre, the blue light on its lower right); read
        // as an LDR buffer (with -log2) both objects come out nearly white.
        FrameCase{"PrePassHDR", "PrePass", 3, nullptr, kLitCubeProbes},
        // Games/PrePassSpotShadows.json: the cube and plane of Games/ShadowsForward.json lit on the
        // light pre-pass path by a spot light with hard shadows instead, standing behind the cube
        // to the left and above it, pointing down at it with a 70 degree cone, shaped by the
        // default spot cookie ("Soft.psd" of the built-in resources). The reference (third frame)
        // shows the plane lit within the cone's soft-edged ellipse around the cube (dark outside
        // it, towards the plane's left and near corners; square before the builder wrote the
        // cookie), the cube's top face lit and its front faces in the ambient shade, and its
        // shadow falling from its base to the right towards the camera. Reading the light's
        // projection with the wrong sign left the whole cone dark; the casters' constant bias
        // taken as clip-space depth pushed the cube behind the plane in the spot's map, leaving
        // no shadow.
        FrameCase{"PrePassSpotShadows", "PrePassSpotShadows", 3, nullptr, kSpotShadowProbes},
        // Games/PrePassPointShadows.json: the scene of Games/PrePassSpotShadows.json with a point
        // light with hard shadows in the spot's place (behind the cube to the left, above it):
        // its cube map holds each direction's nearest caster distance. The reference (third
        // frame) shows the whole plane lit, brightest behind the cube on the left and fading
        // towards the near corners, the cube's top face lit and its front faces in the ambient
        // shade, and its shadow falling from its base to the right towards the camera, as the
        // spot light's does.
        FrameCase{"PrePassPointShadows", "PrePassPointShadows", 3, nullptr, kPointShadowProbes},
        // Games/PrePassShadowsHDR.json: the scene and camera of Games/PrePassShadows.json, the
        // camera rendering HDR, so the light shader's HDR pass adds the shadowed light into the
        // floating-point light buffer. Compared with the LDR reference (References/
        // PrePassShadows.png: the lit top face, the front faces in the ambient shade, the dark
        // shadow falling to the right towards the camera).
        FrameCase{"PrePassShadowsHDR", "PrePassShadows", 3, nullptr, kCubeShadowProbes},
        // Games/Glow.json: halos and a lens flare over a near-black background, drawn additively
        // with their hidden built-in shaders. The reference (third frame) shows, soft and round
        // (the render settings' falloff texture): the large orange halo left of and above the
        // centre, the small blue halo up and right, the green halo of the point light below the
        // centre (its size the light's range times the halo strength), and the lens flare of
        // the source beyond the blue halo: a white glow over the blue halo's upper left, a small
        // green glint on the line from it towards the centre and a small purple one beyond the
        // centre on the same line. Without the halo and flare materials the frame was empty. The
        // probes, from the halos' places and sizes (20.78 pixels a unit at depth 10): the orange
        // halo's centre (-2.5, 1) at (108, 99) adds its full colour (1, 0.43, 0.12) to the
        // background (0.02, 0.02, 0.06), (255, 115, 45); 36 pixels below it, beyond its radius of
        // 1.6 units (33 pixels), and 34 pixels below the point light's halo at (170, 157), beyond its
        // range 3 times the halo strength 0.5 (31 pixels), the background (5, 5, 15) again.
        FrameCase{"Glow",
                  "Glow",
                  3,
                  nullptr,
                  {{108, 99, 255, 115, 45}, {108, 135, 5, 5, 15}, {170, 191, 5, 5, 15}, {20, 230, 5, 5, 15}}},
        // Games/Terrain.json (see CheckTerrainBands): every patch near, drawn in the splat pass.
        // The reference (third frame) shows three vertical bands filling the frame: orange on the
        // left, a muted mauve in the middle, sky blue on the right, their borders blended over
        // one alphamap texel.
        FrameCase{"Terrain", "Terrain", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainSplatBands},
        // Games/TerrainBaseMap.json: the same terrain with a base-map distance of 0, every patch
        // drawn with the base map: the same bands, their borders stepped at the base map's texels.
        FrameCase{
            "TerrainBaseMap", "TerrainBaseMap", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainBaseMapBands},
        // Games/TerrainSpecular.json (see CheckTerrainSpecularBands): the bands drawn by the specular
        // terrain shader's splat pass. The reference (third frame) shows the three bands of the
        // Terrain frame darker (lit at 0.72) with a soft white highlight growing to the right, brightest
        // over the sky-blue band near the right edge.
        FrameCase{"TerrainSpecular",
                  "TerrainSpecular",
                  3,
                  nullptr,
                  {},
                  kPixelsBeyondTolerance,
                  &CheckTerrainSpecularSplatBands},
        // Games/TerrainSpecularBaseMap.json: the same drawn at distance by the specular base-map
        // shader (the base map's alpha its gloss): the same picture, the bands' borders stepped at
        // the base map's texels.
        FrameCase{"TerrainSpecularBaseMap",
                  "TerrainSpecularBaseMap",
                  3,
                  nullptr,
                  {},
                  kPixelsBeyondTolerance,
                  &CheckTerrainSpecularBaseMapBands},
        // Games/TerrainSpecularAddPass.json: the bands of Games/TerrainSpecular.json from five layers,
        // the sky-blue one the fifth (Art/TerrainBandsAddPass.png's red; layers 1 to 3 weigh 0), so
        // it is drawn by the specular add pass, its light and highlight added to the first pass's.
        // The same picture and the same checks: without the add pass the right band is black.
        FrameCase{"TerrainSpecularAddPass",
                  "TerrainSpecular",
                  3,
                  nullptr,
                  {},
                  kPixelsBeyondTolerance,
                  &CheckTerrainSpecularSplatBands},
        // Games/TerrainGrass.json (see CheckTerrainGrass): one billboard grass quad before the
        // horizon of a flat terrain.
        FrameCase{"TerrainGrass", "TerrainGrass", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainGrass},
        // Games/TerrainTrees.json (see CheckTerrainTrees): 500 trees on a flat terrain, the near
        // ones as lit blocks whose side faces the camera sees, the far ones as billboards of the
        // block's front face. The reference (third frame) shows three green blocks near the
        // camera, their sides toward it bright, a billboard on the right and the far grid's
        // billboards in dark green rows along the horizon over the grey ground.
        FrameCase{"TerrainTrees", "TerrainTrees", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainTrees},
        // Games/TerrainTreeShadow.json (see CheckTerrainTreeShadow): a tree planted with a height
        // scale casting its shadow on a flat terrain, seen from above. The reference (third frame)
        // shows the grey ground, the tree's green top in the middle and its dark grey shadow
        // reaching right, three times as long as the tree is wide.
        FrameCase{
            "TerrainTreeShadow", "TerrainTreeShadow", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainTreeShadow},
        // Games/TerrainLeavesShadow.json (see CheckTerrainLeavesShadow): a leaf card whose texture
        // is cut away on one half casting its shadow on a flat terrain, seen from above. The
        // reference (third frame) shows the grey ground and the card's dark grey shadow reaching
        // right from the middle over the lower half of the frame only.
        FrameCase{"TerrainLeavesShadow",
                  "TerrainLeavesShadow",
                  3,
                  nullptr,
                  {},
                  kPixelsBeyondTolerance,
                  &CheckTerrainLeavesShadow},
        // Games/TerrainBillboardShadow.json (see CheckTerrainBillboardShadow): a far tree drawn as
        // a billboard casting its shadow on a flat terrain, seen from above at 45 degrees. The
        // reference (third frame) shows the grey ground, the billboard's picture of the block
        // (its lit top over its dark front) in the middle and its dark grey shadow, as wide as the
        // block, reaching right from the billboard's foot.
        FrameCase{"TerrainBillboardShadow",
                  "TerrainBillboardShadow",
                  3,
                  nullptr,
                  {},
                  kPixelsBeyondTolerance,
                  &CheckTerrainBillboardShadow},
        // Games/TerrainLODTree.json (see CheckTerrainLODTree): a tree with levels of detail on a
        // flat terrain, drawn by its per-tree renderer.
        FrameCase{"TerrainLODTree", "TerrainLODTree", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainLODTree},
        // Games/TerrainTreeProbes.json (see CheckTerrainTreeProbes): two trees with levels of
        // detail, each lit by its own probe of the terrain's baked set. The reference (third
        // frame) shows a red card on the left and a white card on the right over the ground.
        FrameCase{
            "TerrainTreeProbes", "TerrainTreeProbes", 3, nullptr, {}, kPixelsBeyondTolerance, &CheckTerrainTreeProbes});
}

INSTANTIATE_TEST_SUITE_P(Games, PlayerFrame, PlayerFrameCases(), FrameCaseName);
INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameGLES30, PlayerFrameCases(), FrameCaseName);
INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameGLES20, PlayerFrameCases(), FrameCaseName);

testing::internal::ParamGenerator<FrameCase> ShadowsAndHDRCases()
{
    return testing::Values(
        // Games/ShadowsSpotPoint.json: the blue cube on the sand-coloured plane of
        // Games/ShadowsForward.json, without a directional light: a warm spot light (100 degrees)
        // shines down on it from behind on the left and a pale blue point light from behind on
        // the right, both with hard shadows, on a flat dark ambient (forward path: each light in
        // its own additive pass, reading the spot light's depth map or the point light's cube of
        // distances). The reference (third frame) shows the cube's top face lit and its front
        // faces in the ambient shade; on the plane the spot light's warm round pool on the left
        // (the default spot cookie's soft disc, as on the deferred paths) and the point light's
        // pale blue glow behind on the right; and two shadows from the
        // cube's base: the spot light's falling to the front right, lit only by the blue point
        // light, and the point light's wider one falling to the front left, lit only by the warm
        // spot light. Without the spot light's shadow the right one is gone; without the point
        // light's the left one.
        FrameCase{"ShadowsSpotPoint", "ShadowsSpotPoint", 3, nullptr, kSpotPointShadowProbes},
        // Games/Deferred.json: the scene of Games/PrePass.json seen by a camera on the G-buffer
        // path: both objects write their albedo, specular colour and gloss (the sphere), normal
        // and the flat ambient light into the four G-buffer targets, each light is drawn per
        // pixel from them and the depth texture into the fourth target, and the accumulated light
        // is copied into the camera target. The reference (third frame) shows what the forward
        // frame of Games/Lights.json shows: the cube's top face near white, its right face mid
        // grey and its front-left face a dark ambient grey; the sphere lit from the upper right
        // with a white highlight above and right of its centre, blue light on its lower right
        // and its left side in the dark ambient shade. Without the copy the frame was the dark
        // blue background alone.
        FrameCase{"Deferred", "Deferred", 3, nullptr, kLitCubeProbes},
        // Games/DeferredHDR.json: the scene of Games/Deferred.json with the sun twice as bright
        // (intensity 1.6), seen by an HDR camera on the G-buffer path (the lights add up in the
        // camera's half-float target) through an image filter that halves every colour
        // (Shaders/Tint.shader with (0.5, 0.5, 0.5)). The reference (third frame) shows the
        // background at half its blue, the cube's top face a pale cream and its right face a
        // lighter grey than its front-left face, the sphere shaded from a white highlight at its
        // upper right through grey to its dark left side, blue on its lower right: light above 1
        // survives the halving. An LDR camera shows the lit faces and most of the sphere a flat
        // mid grey (everything above 1 clipped before the halving).
        FrameCase{"DeferredHDR", "DeferredHDR", 3, nullptr, kHalvedHDRCubeProbes},
        // Games/DeferredShadows.json, DeferredSpotShadows.json, DeferredPointShadows.json: the
        // three shadowed scenes of the light pre-pass path (a directional light's screen-space
        // shadow, a spot light's depth map, a point light's cube of distances, each cast by the
        // blue cube onto the sand-coloured plane) seen by a camera on the G-buffer path, whose
        // light shader reads the same shadows. Compared with the pre-pass references (the plane
        // is not glossy, so the two paths light it alike); with the light shader blind to
        // shadows the plane is evenly lit where the shadows fall.
        FrameCase{"DeferredShadows", "PrePassShadows", 3, nullptr, kCubeShadowProbes},
        FrameCase{"DeferredSpotShadows", "PrePassSpotShadows", 3, nullptr, kSpotShadowProbes},
        FrameCase{"DeferredPointShadows", "PrePassPointShadows", 3, nullptr, kPointShadowProbes},
        // Games/ShadowsSoft.json: the scene of Games/ShadowsForward.json with the light's
        // shadows soft: the collection pass reads the shadow map over a 5 x 5 grid of taps (its
        // second sub-shader, chosen by its filter tag). The reference (third frame) shows the
        // frame of ShadowsForward.png with the shadow's outline blurred: on the plane its edge
        // fades from the shadow's dark to the lit sand over about seven pixels, where the hard
        // shadow steps within one; read with the hard sub-shader the edge is as crisp as there.
        FrameCase{"ShadowsSoft", "ShadowsSoft", 3, nullptr, kCubeShadowProbes},
        // Games/ShadowsSoftSpotPoint.json: the scene of Games/ShadowsSpotPoint.json with both
        // lights' shadows soft: the additive pass averages four taps of the spot light's map half
        // a texel apart and four directions of the point light's cube. The reference (third
        // frame) shows the cube's top and right faces evenly lit, the point light's shadow to the
        // front left with a smooth edge where the hard one steps, and the spot light's shadow to
        // the front right, which also covers the plane along the cube's front face (the spot
        // light shines from behind the cube), dark there under both shadows. With the cube's
        // directions spread four times wider the top and right faces were speckled with
        // self-shadowing.
        FrameCase{"ShadowsSoftSpotPoint", "ShadowsSoftSpotPoint", 3, nullptr, kSpotPointShadowProbes},
        // Games/DefaultTextures.json: two quads before the dark blue background, each of a game
        // shader that shows a texture property as it is, with nothing assigned to it: on the
        // left one whose property names no default texture (Shaders/NoDefaultTexture.shader),
        // on the right one whose default is the built-in flat normal map, "bump"
        // (Shaders/BumpDefaultTexture.shader). The reference (third frame) shows the left
        // square in the default 2D texture's mid grey (128) and the right one in the normal
        // map's lavender (127, 127, 255); with no texture bound the left square was black.
        FrameCase{"DefaultTextures",
                  "DefaultTextures",
                  3,
                  nullptr,
                  {{106, 120, 128, 128, 128}, {214, 120, 127, 127, 255}, {160, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/ViewportClear.json: a camera clearing to dark blue whose script, after the camera
        // has drawn, sets a viewport in the lower left (x 40 to 160, y 30 to 120 from the bottom)
        // and clears it to red (GL.Viewport, GL.Clear). The reference (third frame) shows the red
        // rectangle there and the blue background around it; a clear that ignored the viewport
        // turned the whole frame red.
        FrameCase{"ViewportClear",
                  "ViewportClear",
                  3,
                  nullptr,
                  {{100, 165, 255, 0, 0}, {100, 60, 26, 51, 102}, {250, 165, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/LightCookies.json: an orthographic camera (half-height 4 units, so 30 pixels a
        // unit) looks straight down on two white diffuse squares (5 x 5 units, centred at
        // x -2.7 and 2.7) on a black ambient, each lit by its own light through the lights'
        // culling masks: the left by a directional light shining straight down, the right by a
        // spot light (90 degrees, range 40) 4 units above its centre. Both project a 2 x 2
        // cookie (Art/CookieChecker.png, point-filtered: top-left and bottom-right texels
        // opaque, the others clear), the directional one tiled every 4 units from the world's
        // origin, the spot one across its cone. The reference (third frame) shows the dark blue
        // background above and below; on the left square a checker of white and black cells two
        // units wide, the cell at x -2 to 0 and z 0 to 2 white; on the right square four grey and
        // black quadrants around its centre, the upper left and lower right lit. The probes come
        // from the geometry alone: the directional cookie's texel (x / 4 + 0.5, z / 4 + 0.5) at
        // full light (255) or none (0); the spot's quadrant centres one unit off its axis at
        // the Lambert term 4 / sqrt(18) times the falloff 1 / (1 + 25 x 18 / 40^2), 0.7358 (188),
        // or none; and the background. Without the cookies both squares are evenly lit.
        FrameCase{"LightCookies",
                  "LightCookies",
                  3,
                  nullptr,
                  {{130, 90, 255, 255, 255},
                   {70, 90, 0, 0, 0},
                   {130, 150, 0, 0, 0},
                   {70, 150, 255, 255, 255},
                   {211, 90, 188, 188, 188},
                   {271, 90, 0, 0, 0},
                   {211, 150, 0, 0, 0},
                   {271, 150, 188, 188, 188},
                   {160, 10, 26, 51, 102}}},
        // Games/StackedCameras.json: two cameras. The first (depth 0, orthographic, half-height 4
        // units) looks straight down on a grey diffuse plane (0.5) covering the frame, lit
        // straight from above by a white directional light on a black ambient: 0.5 x 1 = 128
        // everywhere. The second (depth 1) draws over the top-right quarter of the frame only
        // (viewport 0.5, 0.5, 0.5, 0.5), clearing depth alone, and sees (by the cameras' culling
        // masks) only an amber unlit quad one unit wide at the centre of its view (orthographic,
        // half-height 2: 30 pixels a unit in its 160 x 120 viewport). The reference (third frame)
        // shows the even grey frame with a small amber square at the centre of the top-right
        // quarter. The probes: grey in the other quarters, in the top-right quarter around the
        // square (the first camera's image kept under the depth-only clear) and at the frame's
        // centre (where the square would be with a full-frame viewport); amber at (240, 60).
        FrameCase{"StackedCameras",
                  "StackedCameras",
                  3,
                  nullptr,
                  {{40, 200, 128, 128, 128},
                   {300, 10, 128, 128, 128},
                   {170, 110, 128, 128, 128},
                   {160, 120, 128, 128, 128},
                   {240, 60, 255, 191, 0}},
                  kFlatFramePixels},
        // Games/ForwardHDR.json: the scene of Games/DeferredHDR.json (the sun at intensity 1.6, the
        // image filter halving every colour) seen by an HDR camera on the forward path, on a
        // quality level without anti-aliasing: the camera draws into a half-float texture, so the
        // light above 1 survives the halving. The reference (third frame) shows the frame of
        // DeferredHDR.png. The probes: the cube's faces of kLitCubeProbes with the sun's Lambert
        // terms doubled, halved: (0.2 + 1.6 x 0.861 + the lamp) / 2, (203, 195, 173); (109, 104,
        // 92); (26, 26, 28); the background (6, 6, 13). Drawn into an LDR texture the lit face
        // was clipped to 1 before the halving, a flat (128, 128, 128).
        FrameCase{"ForwardHDR", "ForwardHDR", 3, nullptr, kHalvedHDRCubeProbes},
        // Games/ForwardHDRMultisampled.json: the same on a quality level with 4 samples: the
        // forward path cannot resolve multisampled HDR, so the camera renders LDR (and warns when
        // it loads). The probes: the lit face clipped, (128, 128, 128); the faces below 1 as in
        // the HDR frame.
        FrameCase{"ForwardHDRMultisampled",
                  "ForwardHDRMultisampled",
                  3,
                  nullptr,
                  {{125, 110, 128, 128, 128}, {91, 110, 109, 104, 92}, {108, 140, 26, 26, 28}, {20, 20, 6, 6, 13}}},
        // Games/VertexLit.json: the default diffuse cube and the sun of Games/Lights.json (no lamp)
        // seen by a camera on the vertex-lit path: the diffuse shader's vertex pass lights each
        // vertex with the fixed-function light and doubles the result. A face of the cube is flat,
        // so each is one colour: the ambient 0.2 plus the sun's (1, 0.95, 0.8) x 0.8 times the
        // Lambert terms 0.861, 0.407 and 0 of kLitCubeProbes: (227, 218, 192), (134, 130, 117),
        // (51, 51, 51). Drawn with the shader's first (per-pixel) sub-shader, whose lights that
        // path never sets, the cube came out black.
        FrameCase{"VertexLit",
                  "VertexLit",
                  3,
                  nullptr,
                  {{125, 110, 227, 218, 192}, {91, 110, 134, 130, 117}, {108, 140, 51, 51, 51}, {20, 20, 13, 13, 26}}},
        // Games/ShadowsOneCascade.json, ShadowsTwoCascades.json, ShadowsCloseFit.json: the scene
        // of Games/ShadowsForward.json on quality levels without anti-aliasing whose directional
        // shadows come from one low-resolution cascade over 40 units, from two, and from one fitted
        // closely around what the camera sees. The references (third frames) show the frame of
        // ShadowsForward.png, the first two with the shadow's outline in coarse, softened steps
        // (the close fit spends its map on the visible ground and matches ShadowsForward.png); the
        // probes are kCubeShadowProbes.
        FrameCase{"ShadowsOneCascade", "ShadowsOneCascade", 3, nullptr, kCubeShadowProbes},
        FrameCase{"ShadowsTwoCascades", "ShadowsTwoCascades", 3, nullptr, kCubeShadowProbes},
        FrameCase{"ShadowsCloseFit", "ShadowsForward", 3, nullptr, kCubeShadowProbes},
        // Games/ShadowsOrthographic.json: the scene of Games/ShadowsForward.json seen by an
        // orthographic camera (half-height 3 units: 40 pixels a unit), whose shadows come from
        // one cascade. The reference (third frame) shows the cube and its shadow without
        // perspective. The probes: the ground points of kCubeShadowProbes at 160 + 40 x and
        // 120 - 40 y of their camera-space x and y: in shadow (0.6, -1.04) at (184, 142) and
        // (0.9, -1.56) at (196, 152); lit (1.4, -2.42) at (216, 170) and (-1.5, -1.5) at (100, 151).
        // Rebuilt as a perspective camera's pixels, the shadow was gone.
        FrameCase{"ShadowsOrthographic",
                  "ShadowsOrthographic",
                  3,
                  nullptr,
                  {{184, 142, 54, 51, 45},
                   {196, 152, 54, 51, 45},
                   {216, 170, 192, 174, 136},
                   {100, 151, 192, 174, 136},
                   {160, 20, 13, 13, 26}}},
        // Games/ShapesLinear.json: the scene of Games/Shapes.json in linear colour space: the clear
        // colour, the amber and the ambient are taken to linear light, lit there and written back
        // through the sRGB curve, so the frame shows Shapes.png's colours again (the cube's face,
        // white times the ambient, is the ambient itself either way). The probes are the Shapes
        // frame's.
        FrameCase{"ShapesLinear",
                  "Shapes",
                  3,
                  nullptr,
                  {{20, 20, 26, 51, 102}, {300, 220, 26, 51, 102}, {214, 120, 255, 191, 0}, {110, 120, 54, 58, 66}},
                  kFlatFramePixels});
}

INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameShadowsAndHDR, ShadowsAndHDRCases(), FrameCaseName);
INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameShadowsAndHDRGLES30, ShadowsAndHDRCases(), FrameCaseName);
INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameShadowsAndHDRGLES20, ShadowsAndHDRCases(), FrameCaseName);

// Games/MSAAEdges.json and MSAAEdgesAliased.json: the pixels of a frame that are neither of two
// flat colours but lie between them (each channel within the pair's range), as an edge pixel
// partly covered by the nearer colour is when its samples are blended.
size_t CountPixelsBetween(const RGBImage& frame, const int first[3], const int second[3])
{
    size_t between = 0;
    for (size_t pixel = 0; pixel < frame.rgb.size() / 3; ++pixel)
    {
        bool inRange = true, nearFirst = true, nearSecond = true;
        for (size_t channel = 0; channel < 3; ++channel)
        {
            const int value = frame.rgb[pixel * 3 + channel];
            inRange = inRange && value >= std::min(first[channel], second[channel]) - kChannelTolerance &&
                      value <= std::max(first[channel], second[channel]) + kChannelTolerance;
            nearFirst = nearFirst && std::abs(value - first[channel]) <= kChannelTolerance;
            nearSecond = nearSecond && std::abs(value - second[channel]) <= kChannelTolerance;
        }
        between += inRange && !nearFirst && !nearSecond ? 1 : 0;
    }
    return between;
}

// The tilted square of those games: 3 units wide at 5 units, 124.7 pixels a side (41.57 pixels a
// unit), so 499 pixels of edge, every edge slanted (30 and 120 degrees). The amber unlit colour
// (255, 191, 0) on the background (26, 51, 102).
constexpr int kAmber[3] = {255, 191, 0};
constexpr int kDarkBlue[3] = {26, 51, 102};
constexpr double kTiltedSquareEdgePixels = 4.0 * 3.0 * 41.57;

// With 4 samples a slanted edge crosses about (cos 30 + sin 30) = 1.37 pixels per pixel of its
// length, and all but the few crossed between two samples of the same side are blended: at least
// half a pixel per pixel of edge must be.
void CheckEdgesAreBlended(const RGBImage& frame)
{
    const size_t between = CountPixelsBetween(frame, kAmber, kDarkBlue);
    EXPECT_GT(double(between), 0.5 * kTiltedSquareEdgePixels) << between << " blended edge pixels";
}

// Without anti-aliasing each pixel takes one of the two colours.
void CheckEdgesAreNotBlended(const RGBImage& frame) { EXPECT_EQ(CountPixelsBetween(frame, kAmber, kDarkBlue), 0u); }

// The sample's arena frame: the score text where its GUI text's settings put it and the ball where
// the demo's pushes roll it (defined with the text checks below).
void CheckOrbitArenaFrame(const RGBImage& frame);

// Games/SkyboxChangedByScript.json after its script set the sky of up face U = (255, 204, 102)
// and five faces S = (26, 51, 128): worked out here from the two colours and the up face's
// solid angle. The diffuse light of the sky's nine coefficients at a normal weighs a direction at
// angle t by (1/4 + cos t / 2 + 5/16 P2(cos t)) / pi; over the up face (x and z from -1 to 1 at
// height 1) the solid angle W and the moments C1 and C2 of the cosine to the vertical and of its
// square are summed on a fine grid. The cube's top face gets S + (U - S) (W / 4 + C1 / 2 +
// 5/16 (3 C2 - W) / 2) / pi, its front faces (a horizontal normal: the cosine weighs nothing, its
// square (W - C2) / 2) S + (U - S) (W / 4 + 5/16 (3 (W - C2) / 2 - W) / 2) / pi, its bottom face
// S + (U - S) (W / 4 - C1 / 2 + 5/16 (3 C2 - W) / 2) / pi. The disc shows the sky itself: U
// looked up straight up, S straight down.
void CheckSkyChangedByScriptFollowsTheNewSky(const RGBImage& frame)
{
    const double up[3] = {255, 204, 102}, side[3] = {26, 51, 128};
    double w = 0, c1 = 0, c2 = 0;
    const int steps = 400;
    const double step = 2.0 / steps;
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < steps; ++j)
        {
            const double x = -1 + (i + 0.5) * step, z = -1 + (j + 0.5) * step;
            const double q = 1 + x * x + z * z;
            const double solidAngle = step * step / (q * std::sqrt(q));
            w += solidAngle;
            c1 += solidAngle / std::sqrt(q);
            c2 += solidAngle / q;
        }
    const double pi = 3.14159265358979;
    const double top = (w / 4 + c1 / 2 + 5.0 / 16 * (3 * c2 - w) / 2) / pi;
    const double front = (w / 4 + 5.0 / 16 * (3 * (w - c2) / 2 - w) / 2) / pi;
    const double bottom = (w / 4 - c1 / 2 + 5.0 / 16 * (3 * c2 - w) / 2) / pi;
    struct Place
    {
        int x, y;
        double share; // of U - S over S; -1 for the sky's up colour itself
        const char* what;
    };
    const Place places[] = {
        {53, 86, top, "the top face from above"},      {53, 154, front, "the front face from above"},
        {160, 86, front, "the front face from below"}, {160, 154, bottom, "the bottom face"},
        {267, 48, 1, "the reflection looking up"},     {267, 192, 0, "the reflection looking down"}};
    for (const Place& place : places)
        for (int channel = 0; channel < 3; ++channel)
        {
            const double expected = side[channel] + (up[channel] - side[channel]) * place.share;
            const int seen = frame.rgb[(size_t(place.y) * size_t(frame.width) + size_t(place.x)) * 3 + size_t(channel)];
            EXPECT_NEAR(seen, expected, kChannelTolerance) << place.what << ", channel " << channel;
        }
}

// Games/UICanvas.json on a 320 x 240 screen (pixels counted from the top left): each panel's
// rectangle is worked out from its anchors and the screen's size, and checked at its corners
// inside and one pixel beyond each edge. The overlay canvas spans the screen: the blue outer panel
// (anchors (0, 0.75)-(0.25, 1)) x 0-79, y 0-59 (its lower right quarter under the inner panel);
// its yellow inner panel (anchors (0.5, 0)-(1, 0.5)
// of the outer) x 40-79, y 30-59; the grey mask (anchors (0.75, 0.75)-(1, 1)) x 240-319, y 0-59;
// its magenta child (anchors (-0.5, 0.25)-(0.5, 0.75) of the mask) would span x 200-279, y 15-44,
// but the stencil keeps it to the mask: x 240-279, black from 200 to 239; the white panel of the
// group at alpha 0.5 (anchors (0, 0)-(0.25, 0.25)) x 0-79, y 180-239, blended over black into
// 128. The orthographic camera (60 pixels a unit) sees the red unit cube at x 130-189, y 90-149
// in front of the world canvas's green 3 x 2 board behind it (x 70-249, y 60-179).
void CheckUICanvasPanels(const RGBImage& frame)
{
    struct Panel
    {
        const char* name;
        int x0, y0, x1, y1; // inclusive
        int r, g, b;
        bool edgesOwn; // the pixels beyond each edge are of another colour
    };
    const Panel panels[] = {
        {"outer panel above the inner", 0, 0, 79, 29, 0, 0, 255, false},
        {"inner panel", 40, 30, 79, 59, 255, 255, 0, true},
        {"mask", 240, 0, 319, 59, 128, 128, 128, false},
        {"clipped child", 240, 15, 279, 44, 255, 0, 255, true},
        {"faded panel", 0, 180, 79, 239, 128, 128, 128, false},
        {"cube", 130, 90, 189, 149, 255, 0, 0, true},
    };
    auto at = [&frame](int x, int y) { return &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3]; };
    auto is = [](const uint8_t* rgb, int r, int g, int b) {
        return std::abs(rgb[0] - r) <= kChannelTolerance && std::abs(rgb[1] - g) <= kChannelTolerance &&
               std::abs(rgb[2] - b) <= kChannelTolerance;
    };
    for (const Panel& p : panels)
    {
        for (const auto& [x, y] : {std::pair{p.x0, p.y0}, {p.x1, p.y0}, {p.x0, p.y1}, {p.x1, p.y1}})
            EXPECT_TRUE(is(at(x, y), p.r, p.g, p.b)) << p.name << " at (" << x << ", " << y << ")";
        if (!p.edgesOwn)
            continue;
        const int midX = (p.x0 + p.x1) / 2, midY = (p.y0 + p.y1) / 2;
        for (const auto& [x, y] : {std::pair{p.x0 - 1, midY}, {p.x1 + 1, midY}, {midX, p.y0 - 1}, {midX, p.y1 + 1}})
            EXPECT_FALSE(is(at(x, y), p.r, p.g, p.b)) << p.name << " beyond its edge at (" << x << ", " << y << ")";
    }
    // The clipped child's part outside the mask is the background; the board shows around the cube.
    EXPECT_TRUE(is(at(0, 59), 0, 0, 255));
    EXPECT_TRUE(is(at(39, 59), 0, 0, 255));
    EXPECT_TRUE(is(at(200, 30), 0, 0, 0));
    EXPECT_TRUE(is(at(239, 30), 0, 0, 0));
    EXPECT_TRUE(is(at(70, 120), 0, 255, 0));
    EXPECT_TRUE(is(at(249, 179), 0, 255, 0));
    EXPECT_TRUE(is(at(129, 120), 0, 255, 0));
    EXPECT_TRUE(is(at(250, 120), 0, 0, 0));
}

testing::internal::ParamGenerator<FrameCase> LightingAndGUICases()
{
    return testing::Values(
        // Games/Fog.json: three amber unlit quads straight ahead at 5, 10 and 15 units (sized to
        // look alike, the near one left, the far one right) under linear fog from 0 to 20 units
        // towards grey (0.5): each is mixed with the fog by (20 - distance) / 20. The reference
        // (third frame) shows the three squares fading from a strong amber on the left to a
        // greyish one on the right on the blue background, which the fog leaves alone. The
        // probes at the quads' centres: (223, 175, 32), (191, 159, 64), (159, 143, 96).
        FrameCase{"Fog",
                  "Fog",
                  3,
                  nullptr,
                  {{98, 120, 223, 175, 32}, {160, 120, 191, 159, 64}, {222, 120, 159, 143, 96}, {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/AfterOpaqueFilter.json: the Shapes camera's background, an amber unlit square on the
        // left and a green one on the right drawn in the transparent queue (the game's
        // Shaders/TransparentColor.shader), seen through the negative (Shaders/Invert.shader) as an
        // image filter that runs after the opaque objects. The reference (third frame) shows the
        // background and the left square inverted, pale (229, 204, 153) and blue (0, 64, 255), and
        // the green square drawn over the filtered image unchanged; a filter at the end of the
        // frame turned it magenta.
        FrameCase{"AfterOpaqueFilter",
                  "AfterOpaqueFilter",
                  3,
                  nullptr,
                  {{20, 20, 229, 204, 153}, {106, 120, 0, 64, 255}, {214, 120, 0, 255, 0}},
                  kFlatFramePixels},
        // Games/LOD.json: three level-of-detail groups of size 1 straight ahead at 1.5, 5 and 10
        // units, each a red quad as its first level (while the group fills at least half the
        // screen's height) and a green one as its second (down to a tenth), on a quality level of
        // level-of-detail bias 1. With the 60-degree camera a group at distance d fills
        // 1 / (d x 2 tan 30) of the height: 0.577 (red, pixel (77, 120)), 0.173 (green, (160,
        // 120)) and 0.087, below the last level (culled: the background at (212, 120)).
        FrameCase{"LOD",
                  "LOD",
                  3,
                  nullptr,
                  {{77, 120, 255, 0, 0}, {160, 120, 0, 255, 0}, {212, 120, 26, 51, 102}, {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/DrawTexture.json: the camera's script draws Art/Checker.png (8 x 8, point-filtered:
        // cells of 2 x 2 texels, blue at the top left, then cream, orange, cream along the top row,
        // cream and orange below) with Graphics.DrawTexture after the camera has rendered, in
        // pixels from the top left: as it is (the default mid-grey colour, doubled by the GUI
        // texture shader) over (40, 40) to (120, 120), and tinted (0.25, 0.5, 0.5) over (200, 40)
        // to (280, 120). The probes at the cells' centres, 10 pixels a texel: blue (30, 60, 200) at
        // (50, 50), cream (250, 240, 210) at (70, 50), orange (240, 120, 20) at (90, 50) and
        // (70, 70); tinted, the red halved: (15, 60, 200) at (210, 50) and (125, 240, 210) at
        // (230, 50); the background below.
        FrameCase{"DrawTexture",
                  "DrawTexture",
                  3,
                  nullptr,
                  {{50, 50, 30, 60, 200},
                   {70, 50, 250, 240, 210},
                   {90, 50, 240, 120, 20},
                   {70, 70, 240, 120, 20},
                   {210, 50, 15, 60, 200},
                   {230, 50, 125, 240, 210},
                   {20, 200, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/CommandBuffers.json: the amber card of Games/Shapes.json on the right and two
        // command buffers the camera's script attaches: before the opaque objects one clears the
        // colour to (0.5, 0, 0), after them one draws the card's mesh and material again 2.6 units
        // to the left. The reference (third frame) shows two amber squares on a dark red
        // background. The probes: the background (128, 0, 0) and amber (255, 191, 0) at both
        // squares' centres (214, 120) and (106, 120).
        FrameCase{"CommandBuffers",
                  "CommandBuffers",
                  3,
                  nullptr,
                  {{20, 20, 128, 0, 0}, {214, 120, 255, 191, 0}, {106, 120, 255, 191, 0}},
                  kFlatFramePixels},
        // Games/DepthTexture.json: a camera (far plane 20) whose script asks for its depth texture
        // sees two grey diffuse quads, at 5 units on the left and 10 on the right, through a quad
        // just before it drawn with the game's Shaders/LinearDepth.shader, which shows the depth
        // texture behind each pixel as its distance over the far plane's. The probes: 5 / 20 of
        // white (64) at the near quad's centre (110, 120), 10 / 20 (128) at the far one's (202,
        // 120), white where nothing was drawn.
        FrameCase{"DepthTexture",
                  "DepthTexture",
                  3,
                  nullptr,
                  {{110, 120, 64, 64, 64}, {202, 120, 128, 128, 128}, {20, 20, 255, 255, 255}},
                  kFlatFramePixels},
        // Games/ReplacementShader.json: the camera's script renders it with the game's
        // Shaders/Replacement.shader by the "RenderType" tag: the amber unlit square on the left
        // (render type "Opaque") draws with its flat green sub-shader, and the pink square on the
        // right ("Transparent", which the replacement lacks) is not drawn. The probes: green at
        // (106, 120), the background at (214, 120) and in the corner.
        FrameCase{"ReplacementShader",
                  "ReplacementShader",
                  3,
                  nullptr,
                  {{106, 120, 0, 255, 0}, {214, 120, 26, 51, 102}, {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/Lightmaps.json: two quads of the default diffuse material, lit only by the
        // scene's baked lightmaps (no light; the flat grey ambient does not reach lightmapped
        // objects), seen by an orthographic camera of half-height 1 (120 pixels a unit, x = 160 +
        // 120 X, y = 120 - 120 Y) on black. Both lightmaps are 2 x 2, point-filtered, marked as
        // double-range lightmaps: the decode vector is (2, 0.01), so a pixel is twice its texel
        // (alpha 1). The left quad (X -1.3 to -0.1, Y -0.6 to 0.6) takes lightmap 0 whole: its
        // quarters show the texels (100, 20, 20) top left, (20, 100, 20) top right, (20, 20,
        // 100) bottom left and (60, 60, 60) bottom right, doubled. The right quad takes lightmap 1
        // through the scale/offset (0.5, 0.5, 0.5, 0.5): only its top-right texel (120, 10, 80),
        // doubled to (240, 20, 160), everywhere. The probes: each quarter's centre, two points of
        // the right quad and the black gap between the quads.
        FrameCase{"Lightmaps",
                  "Lightmaps",
                  3,
                  nullptr,
                  {{40, 84, 200, 40, 40},
                   {112, 84, 40, 200, 40},
                   {40, 156, 40, 40, 200},
                   {112, 156, 120, 120, 120},
                   {244, 120, 240, 20, 160},
                   {190, 60, 240, 20, 160},
                   {160, 120, 0, 0, 0}}},
        // Games/LightmapsDeferred.json and Games/LightmapsPrePass.json: the same quads with the
        // camera on the G-buffer and the light pre-pass paths, whose passes read the lightmaps
        // as the forward base pass does: the same frame and probes.
        FrameCase{"LightmapsDeferred",
                  "Lightmaps",
                  3,
                  nullptr,
                  {{40, 84, 200, 40, 40},
                   {112, 84, 40, 200, 40},
                   {40, 156, 40, 40, 200},
                   {112, 156, 120, 120, 120},
                   {244, 120, 240, 20, 160},
                   {190, 60, 240, 20, 160},
                   {160, 120, 0, 0, 0}}},
        FrameCase{"LightmapsPrePass",
                  "Lightmaps",
                  3,
                  nullptr,
                  {{40, 84, 200, 40, 40},
                   {112, 84, 40, 200, 40},
                   {40, 156, 40, 40, 200},
                   {112, 156, 120, 120, 120},
                   {244, 120, 240, 20, 160},
                   {190, 60, 240, 20, 160},
                   {160, 120, 0, 0, 0}}},
        // Games/LightProbes.json: two spheres of the default diffuse material lit only by the
        // scene's light probes (no light; the white ambient does not reach probe-lit objects), in
        // linear colour space, seen by an orthographic camera of half-height 1 on black. Four
        // probes make one cell; the left sphere sits on probe 0, the right one halfway between
        // probes 1 and 2, so it takes half of each. A sphere's centre pixel faces the camera
        // (normal (0, 0, -1)), where the harmonics give c0 - c2 + 2 c6: probe 0 holds red c0 0.3
        // and c2 -0.2, green 0.1, blue 0.05 (constants), so (0.5, 0.1, 0.05); probes 1 and 2 hold
        // the constants (0, 0.6, 0.1) and (0.2, 0, 0.5), so (0.1, 0.3, 0.3). The frame stores
        // them in sRGB: 0.5 -> 188, 0.3 -> 149, 0.1 -> 89, 0.05 -> 63. The probes: both centres
        // and the black gap between the spheres.
        FrameCase{"LightProbes",
                  "LightProbes",
                  3,
                  nullptr,
                  {{76, 120, 188, 89, 63}, {244, 120, 89, 149, 149}, {160, 120, 0, 0, 0}}},
        // Games/AnimatedCard.json: the Shapes scene with the amber card stored at x -3 and an
        // Animation component playing a clamped clip that slides it to x 1.3 within 0.02 s. Game
        // time steps by 1/50 second a frame (FixedFrames), so by frame 3 the clip holds its last
        // key and the frame is Shapes' own: the card where the clip puts it, none of it left at
        // its stored place. The probes: the card's centre in amber, its stored place (x -3:
        // pixel 35) in the background's blue.
        FrameCase{
            "AnimatedCard", "Shapes", 3, nullptr, {{214, 120, 255, 191, 0}, {35, 120, 26, 51, 102}}, kFlatFramePixels},
        // Games/PixelLightLimit.json: the default diffuse cube (2 units) seen face on by an
        // orthographic camera (half-height 2: 60 pixels a unit) on a black ambient, on a quality
        // level of one pixel light, lit by three directional lights: two alike, (0.9, 0.9, 0.6),
        // shining from 60 degrees left and right of the face's normal (Lambert 0.5 each), and a
        // dimmer blue one (luminance 0.11) from straight above, at right angles to the face. The
        // brightest is the base pass's main light, the other bright one the one additive pixel
        // light (at full strength: its fade, (0.5 - 0.11) / (0.5 - 0.11 + 0.001), leaves it all
        // but 0.3% per pixel), and the blue one beyond the limit goes into the object's
        // spherical harmonics. A directional light added to them with the 16/17 ringing window
        // gives, at a normal at angle t to it, (16 / 17)(1/4 + cos t / 2 + 5/16 P2(cos t)): at right
        // angles 3/34 of its colour, where a pixel light gives nothing. The face:
        // (0.9, 0.9, 0.6) x (0.5 + 0.5) + (0, 0, 3/34), (230, 230, 175). With every light per
        // pixel the blue is 153; with the second bright light in the harmonics instead (0.4338
        // at 60 degrees, not 0.5) the red and green are 214.
        FrameCase{"PixelLightLimit",
                  "PixelLightLimit",
                  3,
                  nullptr,
                  {{160, 120, 230, 230, 175}, {110, 70, 230, 230, 175}, {20, 20, 13, 13, 26}},
                  kFlatFramePixels},
        // Games/TrilightAmbient.json: the default diffuse cube (2 units) lit by no light, only by
        // the trilight ambient: sky S (0.9, 0.3, 0.1), equator E (0.3, 0.6, 0.2), ground G
        // (0.1, 0.2, 0.7). Two orthographic cameras (half-height 2: 60 pixels a unit) share the
        // frame: on the left half one 45 degrees above the cube sees its top face above the
        // centre and its front face below; on the right half one 45 degrees below sees its front
        // face above the centre and its bottom face below. The ambient is E, plus S - E and
        // G - E as directional lights straight up and down in the harmonics, which give 1 along
        // their direction, 3/34 at right angles and 1/17 opposite (the rule of
        // Games/PixelLightLimit.json): the top face S + (G - E) / 17, (226, 70, 33); the front
        // faces E + 3/34 (S + G - 2E), (85, 137, 60); the bottom face G + (S - E) / 17,
        // (34, 46, 177); the background between.
        FrameCase{"TrilightAmbient",
                  "TrilightAmbient",
                  3,
                  nullptr,
                  {{80, 78, 226, 70, 33},
                   {80, 162, 85, 137, 60},
                   {240, 78, 85, 137, 60},
                   {240, 162, 34, 46, 177},
                   {20, 20, 13, 13, 26}},
                  kFlatFramePixels},
        // Games/Projector.json: a grey unlit wall (0.3; 4 x 3 units) seen face on by an orthographic
        // camera (half-height 2: 60 pixels a unit, x = 160 + 60 X, y = 120 - 60 Y) and an
        // orthographic projector in front of it looking the same way (half-size 1, aspect 1), whose
        // material (the game's Shaders/ProjectedTexture.shader) draws Art/Checker.png (8 x 8,
        // point-filtered: cells of 2 x 2 texels, blue, cream, orange, cream along the top row,
        // cream, orange below) where the projection puts it: texture coordinate
        // ((X + 1) / 2, (Y + 1) / 2), so the texture covers X and Y from -1 to 1, pixels (100, 60)
        // to (220, 180), 15 pixels a texel, upright. The probes at the cells' centres: blue
        // (30, 60, 200) at (115, 75), cream (250, 240, 210) at (145, 75), orange (240, 120, 20)
        // at (175, 75) and (145, 105); the wall outside the projection (77) and the background.
        FrameCase{"Projector",
                  "Projector",
                  3,
                  nullptr,
                  {{115, 75, 30, 60, 200},
                   {145, 75, 250, 240, 210},
                   {175, 75, 240, 120, 20},
                   {145, 105, 240, 120, 20},
                   {60, 120, 77, 77, 77},
                   {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/UICanvas.json: an overlay canvas with nested panels, a stencil mask clipping its
        // child, a canvas group at alpha 0.5, and a world-space canvas behind a cube, each quad
        // built by the game's script (Scripts/UIPanels.cs); CheckUICanvasPanels places every
        // rectangle from its anchors and the screen's size.
        FrameCase{"UICanvas",
                  "UICanvas",
                  3,
                  nullptr,
                  {{20, 20, 0, 0, 255},
                   {60, 45, 255, 255, 0},
                   {300, 30, 128, 128, 128},
                   {260, 30, 255, 0, 255},
                   {220, 30, 0, 0, 0},
                   {40, 210, 128, 128, 128},
                   {160, 120, 255, 0, 0},
                   {100, 120, 0, 255, 0},
                   {160, 220, 0, 0, 0}},
                  kFlatFramePixels,
                  CheckUICanvasPanels},
        // Games/GUIElements.json: the camera's GUI layer draws a GUI texture (Art/Checker.png, 8 x 8,
        // point-filtered: cells of 2 x 2 texels, blue at the top left, then cream, orange, cream
        // along the top row, cream and orange below; under the neutral grey tint as it is) at
        // viewport (0.25, 0.25) with no scale and the pixel inset (-20, -10, 40, 20): pixels 60 to
        // 99 across and, from the top, 170 to 189, 5 x 2.5 pixels a texel, upright; and the white
        // GUI text "Hello" (DejaVu Sans, 32 pixels, upper left anchor) at viewport (0.5, 0.75)
        // moved 30 pixels left, its line's top-left corner at (130, 60). The probes: blue
        // (30, 60, 200) at (64, 172), cream (250, 240, 210) at (74, 172), orange (240, 120, 20) at
        // (74, 177), the background; the glyph texels come out as FreeType's coverage of white on
        // black: the "H" (32 pixels, its bitmap 3 right of the pen and 6 below the line's top)
        // has the columns 220, 255, 255, 76 on its left stem's rows and 255 across its crossbar
        // (its row 11), so (135, 70) white, (136, 70) 76 and (140, 77) white. PlayerGUIElementsFrame
        // checks the rectangle and the text's ink against FreeType.
        FrameCase{"GUIElements",
                  "GUIElements",
                  3,
                  nullptr,
                  {{64, 172, 30, 60, 200},
                   {74, 172, 250, 240, 210},
                   {74, 177, 240, 120, 20},
                   {20, 20, 0, 0, 0},
                   {300, 220, 0, 0, 0},
                   {135, 70, 255, 255, 255},
                   {136, 70, 76, 76, 76},
                   {140, 77, 255, 255, 255}}},
        // Games/GUIProbe.json: a script's OnGUI (its button and the window's button on a solid
        // mid-grey background with white text, the toggle and the empty text field in the built-in
        // skin: a framed check box, a dark framed field) over the camera's background, and the window at (180, 20, 120,
        // 100) in the style the game's description gives (Art/GUIFrame.png nine-sliced: a light 3-pixel border (220)
        // around a dark middle (40)). The probes: the button's grey left of its label (24, 35) and the window's button
        // (194, 72), the window's left border (181, 60) and middle (190, 100), the background (10, 200).
        FrameCase{"GUIProbe",
                  "GUIProbe",
                  3,
                  nullptr,
                  {{24, 35, 128, 128, 128},
                   {194, 72, 128, 128, 128},
                   {181, 60, 220, 220, 220},
                   {190, 100, 40, 40, 40},
                   {10, 200, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/Cloth.json: a banner 2 wide and 2 deep, an 11 x 11 grid, laid flat at y 1.2 on a
        // skinned mesh renderer (no bones) with a cloth whose first row (z 0) is fixed; gravity
        // swings it down and its damping brings it to rest hanging from that row (its bending
        // stiffness keeps it from resting folded). Game time steps by 1/50 second a frame from the
        // script's Awake on, so the cloth takes the same steps on every machine;
        // the 200th frame (4 s) shows, on the dark blue background,
        // the banner in amber (unlit colour) as an upright square from its fixed row at y 1.2
        // down to y -0.8, its length below it. The probes, from the camera at (0, 0.2, -5)
        // (41.6 pixels a unit): the banner's middle at (160, 120) and its lower part (y -0.5) at
        // (160, 150); the background below the lowest row (y -1.1) at (160, 166), above the
        // fixed row (y 1.4) at (160, 70), beside the banner (x -1.4) at (100, 120), and the corner.
        FrameCase{"Cloth",
                  "Cloth",
                  200,
                  nullptr,
                  {{160, 120, 230, 128, 26},
                   {160, 150, 230, 128, 26},
                   {160, 166, 26, 51, 102},
                   {160, 70, 26, 51, 102},
                   {100, 120, 26, 51, 102},
                   {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/OcclusionClosedDoor.json and OcclusionOpenDoor.json: a camera with occlusion
        // culling at (0, 0, -5) (207.8 pixels per unit of depth ratio) in the first of two cells
        // of the scene's occlusion data (z -10 to 1 and 1 to 10), joined by the portal "Door" at
        // z 1, closed in the first game and open in the second. Each cell holds a baked crate of
        // the unlit-colour material, both in plain sight: the amber unit cube at (-1.2, 0, 0),
        // its front face (d 4.5) centred at pixel (105, 120), in the camera's cell, and the red
        // (0.8, 0.1, 0.1) cube 1.5 wide at (1.2, 0, 3), its front face (d 7.25) from x 173 to 216
        // and y 99 to 141, centred at (194, 120), in the cell behind the door. The references
        // (third frames) show the amber crate left of the centre on the blue background and, with
        // the door open, the red crate's front and left faces right of the centre; with the door
        // closed nothing but background there. The probes: the amber crate, the red crate's place
        // (the background with the door closed, (204, 26, 26) with it open) and a corner.
        FrameCase{"OcclusionClosedDoor",
                  "OcclusionClosedDoor",
                  3,
                  nullptr,
                  {{105, 120, 255, 191, 0}, {194, 120, 26, 51, 102}, {180, 105, 26, 51, 102}, {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        FrameCase{"OcclusionOpenDoor",
                  "OcclusionOpenDoor",
                  3,
                  nullptr,
                  {{105, 120, 255, 191, 0}, {194, 120, 204, 26, 26}, {180, 105, 204, 26, 26}, {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/SkyboxAmbient.json: the two cameras and the default diffuse cube of
        // Games/TrilightAmbient.json (the top and front faces seen from above on the left half,
        // the front and bottom faces from below on the right), lit by no light, only by the
        // ambient light of the scene's six-sided sky: the up face warm, U = (255, 204, 102), the
        // other five deep blue, S = (26, 51, 128) (4 x 4 textures of one colour under the default
        // tint). The sky is S everywhere plus U - S over the up face, whose solid angle seen from
        // the centre is W = 2 pi / 3, with the moments over it of the cosine to the vertical,
        // C1 = 2 sqrt 2 atan(1 / sqrt 2) = 1.7408, and of its square, C2 = 1.4679 (the integrals
        // of (1 + x^2 + z^2)^(-2) and ^(-5/2) over the face, x and z from -1 to 1). Its diffuse
        // light in the nine coefficients, at a normal at angle t to a direction, weighs that
        // direction by (1/4 + cos t / 2 + 5/16 P2(cos t)) / pi (the rule of
        // Games/PixelLightLimit.json without the 16/17). So the share of U - S on the top face is
        // (W / 4 + C1 / 2 + 5/16 (3 C2 - W) / 2) / pi = 0.5586, on the front faces (where the
        // squared cosine to a horizontal normal weighs (W - C2) / 2 and the cosine nothing)
        // (W / 4 + 5/16 (3 (W - C2) / 2 - W) / 2) / pi = 0.1092, on the bottom face
        // (W / 4 - C1 / 2 + 5/16 (3 C2 - W) / 2) / pi = 0.0045: the top face (154, 137, 114), the
        // front faces (51, 68, 125), the bottom face (27, 52, 128), the background
        // (0.05, 0.05, 0.1). The reference (third frame) shows, on the left, the top face a warm
        // beige above a blue front face and, on the right, that blue above a deeper blue bottom
        // face. With the probe the builder left at zero the cube was black.
        FrameCase{"SkyboxAmbient",
                  "SkyboxAmbient",
                  3,
                  nullptr,
                  {{80, 78, 154, 137, 114},
                   {80, 162, 51, 68, 125},
                   {240, 78, 51, 68, 125},
                   {240, 162, 27, 52, 128},
                   {20, 20, 13, 13, 26}},
                  kFlatFramePixels},
        // Games/SkyboxChangedByScript.json: the scene's sky is deep blue all round (S, each face
        // the 4 x 4 Art/SkyDeep.png), its ambient baked from it, and a script sets at start the
        // sky of Games/SkyboxAmbient.json (the up face warm, U). The ambient light and the default
        // reflection follow the new sky: the default diffuse cube, seen from above (left third)
        // and below (middle third), shows the faces of the SkyboxAmbient frame, and a disc that
        // shows the default reflection (the game's Shaders/ProbeCube.shader, looked up along the
        // direction from its centre) shows U above its centre and S below (right third). The
        // probes and CheckSkyChangedByScriptFollowsTheNewSky work the values out from the two
        // colours; the reference (third frame) shows the cube's top face warm beige, its front
        // and bottom faces blue, and the disc warm above and deep blue below. With the sky's light
        // made only by the builder, every face was S and the disc black.
        FrameCase{"SkyboxChangedByScript",
                  "SkyboxChangedByScript",
                  3,
                  nullptr,
                  {{20, 20, 13, 13, 26}},
                  kFlatFramePixels,
                  CheckSkyChangedByScriptFollowsTheNewSky},
        // Games/MSAAEdges.json: on the dark blue background, an amber unlit square 3 units wide
        // at 5 units straight ahead, turned 30 degrees about the view axis, on a quality level
        // with 4 samples: the window's surface is multisampled, so its edges blend the two
        // colours. The reference (third frame) shows the tilted square with smooth edges. The
        // probes: the square's centre (160, 120), the background in the corner (20, 20) and
        // right of the square, whose rightmost corner reaches x 160 + 62.35 x (cos 30 + sin 30) =
        // 245 (probe at (270, 120)). Games/MSAAEdgesAliased.json: the same without
        // anti-aliasing; its reference shows the square with stepped edges, and no pixel between
        // the two colours. The window of the player asked for no samples before, and both frames
        // were alike.
        FrameCase{"MSAAEdges",
                  "MSAAEdges",
                  3,
                  nullptr,
                  {{160, 120, 255, 191, 0}, {20, 20, 26, 51, 102}, {270, 120, 26, 51, 102}},
                  kPixelsBeyondTolerance,
                  CheckEdgesAreBlended},
        FrameCase{"MSAAEdgesAliased",
                  "MSAAEdgesAliased",
                  3,
                  nullptr,
                  {{160, 120, 255, 191, 0}, {20, 20, 26, 51, 102}, {270, 120, 26, 51, 102}},
                  kFlatFramePixels,
                  CheckEdgesAreNotBlended},
        // Games/MovieQuad.json: a movie texture playing on an unlit quad (4 x 3 units) seen face on
        // by an orthographic camera (half-height 2: 60 pixels a unit), so pixels 40 to 279 across
        // and 30 to 209 down. The movie, Art/SolidRedMovie.ogv (64 x 48, one picture, no sound,
        // made with the Theora encoder by Runtime/Audio/Tests/MovieTestFile.h's MakeMovie), is
        // the solid colour (200, 40, 40) in studio-range 4:2:0, which its script starts looping at
        // the first frame: the quad shows that colour wherever it is (the centre and near a
        // corner), the background the camera's (0.1, 0.2, 0.4). Before the movie's picture
        // arrives the texture is opaque black.
        FrameCase{"MovieQuad",
                  "MovieQuad",
                  5,
                  nullptr,
                  {{160, 120, 200, 40, 40}, {60, 50, 200, 40, 40}, {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // The sample game's arena (Samples/Orbit/game.json, scene "Rest"): both scenes' directors
        // step game time by 1/50 s a frame, and the keys (Games/OrbitArenaKeys.txt) skip the
        // title with Return at its 0.04 s of game time, so the arena opens on the same frame of
        // every run (the title takes frames 1 to 5) and the keys push the ball the same number of
        // fixed steps. The reference (frame 94, the arena's 89th, 1.76 s into it) shows, on the
        // grey-blue background, the grey ground and the floor beside it seen from above and
        // behind, the backstop at the far end of the ground with the gold goal strip before it
        // (its left part hidden by the ball), the two other gold goals (at the ground's near left
        // corner and on the floor's near right), the three crates on the floor to the right (the
        // top ones leaning, still settling from the script's nudge), the beacon cube hovering
        // between ground and floor, the white message "Roll the ball into the gold" above the
        // backstop (its end behind the beacon), the blue ball rolled part way up the ground
        // towards the goal, the pale yellow "Score: 0" at the top left, the dark grey "Restart"
        // button at the top right with the pale blue "Time: 59" below it, and the white two-line
        // instructions at the bottom. The checks (CheckOrbitArenaFrame) place the score text and
        // the ball from the scene's numbers alone; the probes: the camera's background (0.3,
        // 0.35, 0.4) at the bottom left (20, 225) and above the beacon (160, 40).
        FrameCase{"OrbitArena",
                  "OrbitArena",
                  94,
                  KAVRI_SAMPLE_GAME,
                  {{20, 225, 77, 89, 102}, {160, 40, 77, 89, 102}},
                  kPixelsBeyondTolerance,
                  CheckOrbitArenaFrame,
                  {"-replay-input", KAVRI_END_TO_END_GAMES "/OrbitArenaKeys.txt"}},
        // Games/GrabPass.json: an orthographic camera (half-height 2: 60 pixels a unit, pixel
        // (160 + 60 x, 120 - 60 y)) over the dark blue background (26, 51, 102) and an amber unit
        // square at (-1.5, 1) (pixels 40 to 100 across, 30 to 90 down), then four 2 x 2 squares in
        // the transparent queue that grab the screen and show its negative: on the left two with
        // the named grab (Shaders/GrabInvertNamed.shader) at (-1.5, 0.5) behind and (-1, -0.5) in
        // front, on the right two with the unnamed one (Shaders/GrabInvert.shader) at (1.5, 0.5)
        // and (1, -0.5). The named grab copies the screen once for the camera, so where the two
        // left squares overlap the front one shows the negative of the background as the back
        // one does (229, 204, 153); the unnamed grab copies again, so where the right squares
        // overlap the front one turns the back one's negative back into the background. The
        // reference (third frame) shows a pale left shape with the amber square turned blue in
        // its top left, and a pale right shape with a background-coloured overlap. The probes:
        // the negated amber (0, 64, 255) at (70, 60), the negated background at (115, 60) (back
        // only), (85, 120) (the named overlap), (100, 180) (front only), (300, 60) and (220, 180);
        // the background at the unnamed overlap (235, 120), between the shapes (150, 60) and in
        // a corner. A grab copied upside down would show the negated background at (70, 60).
        FrameCase{"GrabPass",
                  "GrabPass",
                  3,
                  nullptr,
                  {{70, 60, 0, 64, 255},
                   {115, 60, 229, 204, 153},
                   {85, 120, 229, 204, 153},
                   {100, 180, 229, 204, 153},
                   {300, 60, 229, 204, 153},
                   {220, 180, 229, 204, 153},
                   {235, 120, 26, 51, 102},
                   {150, 60, 26, 51, 102},
                   {20, 20, 26, 51, 102}},
                  kFlatFramePixels},
        // Games/SkinnedGPU.json: the two-bone arm of Games/Skinned.json in a game whose player
        // settings ask for skinning on the GPU: the OpenGL device skins it by transform feedback
        // from the mesh's influence buffer, and the frame must be the CPU-skinned one (the Skinned
        // reference). The probes from the bones alone (60 degrees, the camera 5 units away: 41.57
        // pixels a unit): the forearm turns (0, 1) about the elbow at the centre to
        // (-0.866, 0.5), so 0.8 along it, (-0.693, 0.4), falls on pixel (131, 103) in amber
        // (0.9, 0.5, 0.1); where an unbent forearm would be, (0, 0.8) at (160, 87), and just beyond
        // the bent one's tip, 1.1 along it at (120, 97), the background (0.1, 0.2, 0.4) shows; the
        // upper arm at (0, -0.5), pixel (160, 141), is amber.
        FrameCase{"SkinnedGPU",
                  "Skinned",
                  3,
                  nullptr,
                  {{131, 103, 230, 128, 26}, {160, 87, 26, 51, 102}, {120, 97, 26, 51, 102}, {160, 141, 230, 128, 26}}},
        // Games/TextureFormatsASTC.json: the layout of Games/TextureFormats.json (quads' centres at
        // pixels (160 -+ 42, 120 -+ 37), 41.57 pixels a unit, each quad 62.4 pixels wide) with
        // every texture written by the game builder as ASTC, which the player's device cannot
        // sample, so the player decodes them: top left FlatOrange (200, 100, 50) in 8x8 blocks,
        // top right FlatSky (40, 160, 220) in 6x6 blocks (partial ones at the 8 x 8 picture's
        // edges), bottom right FlatPink (250, 20, 140) in one partial 12x12 block, all with mip
        // maps, and bottom left Art/Checker.png in 4x4 blocks, point-filtered (cells of 2 x 2
        // texels, 15.6 pixels a cell from (86.8, 125.8): blue (30, 60, 200) at the top left, then
        // cream (250, 240, 210) and orange (240, 120, 20) in turn along the rows and down the
        // columns). The reference (third frame) shows the three flat squares and the checker with
        // its one blue cell top left on the dark grey background. A flat picture becomes
        // constant-colour blocks, whose colours come back exactly; the probes hold the flat
        // colours, the checker's cells at (95, 134) blue, (110, 134) cream, (126, 134) and (110,
        // 149) orange, and the background.
        FrameCase{"TextureFormatsASTC",
                  "TextureFormatsASTC",
                  3,
                  nullptr,
                  {{118, 83, 200, 100, 50},
                   {202, 83, 40, 160, 220},
                   {202, 157, 250, 20, 140},
                   {95, 134, 30, 60, 200},
                   {110, 134, 250, 240, 210},
                   {126, 134, 240, 120, 20},
                   {110, 149, 240, 120, 20},
                   {20, 20, 26, 26, 26}},
                  kFlatFramePixels},
        // Games/WebCam.json: a web camera texture on the unlit quad of Games/MovieQuad.json (4 x 3
        // units, 60 pixels a unit: pixels 40 to 279 across, 30 to 209 down). Its script asks for
        // the web camera (granted at start), opens the device named "Kavri Test Source" from
        // WebCamTexture.devices at 64 x 48 and pauses it on the first frame that reaches the
        // texture, which is always the test source's frame 0 (the player's
        // "-webcam-test-source" lists it). Frame 0 is eight vertical bands of 8 texels, 30 pixels
        // here, band b from pixel 40 + 30 b: white, yellow, cyan, green, magenta, red, blue and
        // black from left to right, the same at every height. The probes: each band's centre
        // (55 + 30 b) halfway down and the white band near the quad's top, and the background
        // (0.1, 0.2, 0.4) outside the quad. The bands' edges blend over a few pixels (bilinear).
        FrameCase{"WebCam",
                  "WebCam",
                  6,
                  nullptr,
                  {{55, 120, 255, 255, 255},
                   {85, 120, 255, 255, 0},
                   {115, 120, 0, 255, 255},
                   {145, 120, 0, 255, 0},
                   {175, 120, 255, 0, 255},
                   {205, 120, 255, 0, 0},
                   {235, 120, 0, 0, 255},
                   {265, 120, 0, 0, 0},
                   {55, 40, 255, 255, 255},
                   {20, 20, 26, 51, 102}},
                  kPixelsBeyondTolerance,
                  nullptr,
                  {"-webcam-test-source"}});
}

INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameLightingAndGUI, LightingAndGUICases(), FrameCaseName);
INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameLightingAndGUIGLES30, LightingAndGUICases(), FrameCaseName);
INSTANTIATE_TEST_SUITE_P(Games, PlayerFrameLightingAndGUIGLES20, LightingAndGUICases(), FrameCaseName);

// A super-sized screenshot renders each tile again with the cameras' projection shifted by a
// fraction of a pixel: along the edges of a tilted card some 2 x 2 blocks of the file (one screen
// pixel's four samples) are not one colour, which a single frame read back four times cannot give.
TEST(PlayerSuperSizeScreenshot, EveryTileIsRenderedAgainWithItsOwnSubPixelOffset)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("SuperSize-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "SuperSize");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/SuperSize.json",
                              (folder / "SuperSize_Data").string(), output))
        << output;
    VirtualXServer server(320, 240);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    const fs::path shot = folder / "supersize.png";
    PlayerProcess process;
    const bool started =
        process.Start(player, {"-screen-width", "160", "-screen-height", "120", "-screen-fullscreen", "0", "-nolog"});
    const bool asked = started && process.WaitForOutput("super-size screenshot asked", kStartBound);
    // The file is complete once the next screenshot or the shutdown has waited for its thread.
    process.Signal(SIGTERM);
    const int exitCode = started ? process.WaitForExit(kExitBound) : -1;
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(asked) << process.Output();
    ASSERT_EQ(0, exitCode) << process.Output();

    RGBImage image;
    ASSERT_TRUE(ReadPNG(shot.string(), image)) << process.Output();
    // Twice the screen's size (the window's own size is the window system's choice).
    ASSERT_TRUE(image.width >= 2 && image.width % 2 == 0 && image.height >= 2 && image.height % 2 == 0);
    int mixedBlocks = 0;
    for (int y = 0; y + 1 < image.height; y += 2)
    {
        for (int x = 0; x + 1 < image.width; x += 2)
        {
            const uint8_t* first = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    const uint8_t* other = &image.rgb[(size_t(y + dy) * size_t(image.width) + size_t(x + dx)) * 3];
                    if (std::abs(int(other[0]) - int(first[0])) > 8)
                    {
                        ++mixedBlocks;
                        dx = dy = 2;
                    }
                }
            }
        }
    }
    // The card's outline crosses about a hundred screen pixels; the red channel tells amber from blue.
    EXPECT_GT(mixedBlocks, 20);
    // The card's centre is amber and a corner of the frame the background's blue.
    const uint8_t* centre =
        &image.rgb[(size_t(image.height / 2 - 6) * size_t(image.width) + size_t(image.width / 2 + 22)) * 3];
    EXPECT_NEAR(255, centre[0], 8);
    EXPECT_NEAR(26, image.rgb[0], 8);
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

#ifndef KAVRI_SCREEN_PIXEL_EXECUTABLE
#define KAVRI_SCREEN_PIXEL_EXECUTABLE "" // not built: the letterbox test skips
#endif

// Full screen at a game size other than the monitor's: the game renders into a back buffer of its
// own size, which the screenshot reads (the game's size, as Screen.width and height say), and
// each presented frame stretches it into the letterbox that keeps the game's aspect on the
// monitor. On an 800 x 480 screen a 320 x 240 game fills (80, 0, 640, 480) at two screen pixels
// a game pixel, with bars of 80 pixels left and right.
TEST(PlayerLetterbox, AScaledFullScreenShowsTheScreenshotStretchedBetweenTheBars)
{
    if (!VirtualXServer::Available() || *KAVRI_SCREEN_PIXEL_EXECUTABLE == '\0')
        GTEST_SKIP() << "Xvfb, xwininfo, xdotool or kavri-screen-pixel is missing (Debian xvfb, x11-utils, "
                        "xdotool, libx11-dev)";
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Letterbox-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Shapes");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/Shapes.json",
                              (folder / "Shapes_Data").string(), output))
        << output;
    VirtualXServer server(800, 480);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    const fs::path shot = folder / "frame.png";
    PlayerProcess process;
    const bool started = process.Start(player, {"-screen-width", "320", "-screen-height", "240", "-screen-fullscreen",
                                                "1", "-screenshot", shot.string(), "3", "-nolog"});
    const bool rendered = started && process.WaitForOutput("Screenshot of frame 3 taken", kStartBound);
    // The screen as read from outside, once later frames have been presented.
    auto screenPixel = [&](int x, int y) {
        std::string line =
            VirtualXServer::RunCommand("DISPLAY=" + server.Display() + " " + KAVRI_SCREEN_PIXEL_EXECUTABLE + " " +
                                       std::to_string(x) + " " + std::to_string(y));
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    };
    // Game pixels (20, 20), (214, 120) and (300, 220): the background, the amber square, the background.
    const struct
    {
        int x, y;
        const char* rgb;
    } kShown[] = {{121, 41, "26 51 102"}, {509, 241, "255 191 0"}, {681, 441, "26 51 102"}};
    std::string seen[3];
    for (int i = 0; rendered && i < 250 && seen[1] != kShown[1].rgb; ++i)
    {
        seen[1] = screenPixel(kShown[1].x, kShown[1].y);
        usleep(20 * 1000);
    }
    seen[0] = screenPixel(kShown[0].x, kShown[0].y);
    seen[2] = screenPixel(kShown[2].x, kShown[2].y);
    const std::string bars[2] = {screenPixel(40, 240), screenPixel(760, 240)};
    process.Signal(SIGTERM);
    const int exitCode = started ? process.WaitForExit(kExitBound) : -1;
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(rendered) << process.Output();
    ASSERT_EQ(0, exitCode) << process.Output();

    RGBImage image;
    ASSERT_TRUE(ReadPNG(shot.string(), image)) << process.Output();
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    const uint8_t* amber = &image.rgb[(size_t(120) * size_t(image.width) + 214) * 3];
    EXPECT_NEAR(amber[0], 255, kChannelTolerance);
    EXPECT_NEAR(amber[1], 191, kChannelTolerance);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen[i], kShown[i].rgb) << "screen pixel (" << kShown[i].x << ", " << kShown[i].y << ")";
    for (const std::string& bar : bars)
        EXPECT_NE(bar, "26 51 102") << "a bar shows the game's background";
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

// FreeType's own ink box of a string at a pixel size, unhinted and kerned to whole pixels,
// relative to the top-left corner of the line (the pen starts at x 0, the line's top is the
// ascent above the baseline): the texels of coverage at least the threshold.
struct InkBox
{
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1; // inclusive
};

InkBox FreeTypeInkBox(const std::string& fontFile, const std::string& text, int size, int threshold)
{
    InkBox box;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile.c_str(), 0, &face) != 0)
        return box;
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    const double ascent = face->size->metrics.y_ppem * double(face->ascender) / face->units_per_EM;
    int pen = 0;
    FT_UInt previous = 0;
    for (char c : text)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        if (previous != 0)
        {
            FT_Vector kerning{0, 0};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            pen += static_cast<int>(kerning.x / 64);
        }
        previous = glyph;
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        const int top = -static_cast<int>(std::floor(slot->bitmap_top - ascent + 0.5));
        for (int row = 0; row < int(slot->bitmap.rows); ++row)
            for (int column = 0; column < int(slot->bitmap.width); ++column)
                if (slot->bitmap.buffer[row * slot->bitmap.pitch + column] >= threshold)
                {
                    const int x = pen + slot->bitmap_left + column, y = top + row;
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
        pen += static_cast<int>(std::floor(slot->metrics.horiAdvance / 64.0 + 0.5));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

// The arena's camera: at (0, 2.5, -6.5), turned 20 degrees down about x, 60 degrees high at
// 320 x 240 (207.8 pixels per unit of depth ratio). A world point's pixel from the top left.
struct ScreenPoint
{
    double x, y;
};
ScreenPoint ProjectThroughTheArenaCamera(double x, double y, double z)
{
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const double pitch = 20.0 * kDegree;
    const double focal = 120.0 / std::tan(30.0 * kDegree);
    const double dy = y - 2.5, dz = z + 6.5;
    const double up = dy * std::cos(pitch) + dz * std::sin(pitch);
    const double depth = -dy * std::sin(pitch) + dz * std::cos(pitch);
    return {160.0 + focal * x / depth, 120.0 - focal * up / depth};
}

// How far the ball has rolled after `steps` fixed steps of 1/50 s pushed by the demo's 6 N: a
// solid sphere of mass 1 and radius 0.5 (inertia 0.4 m r^2) rolling without slipping on the
// ground (its friction 0.8 could give 7.8 N where rolling needs 1.7 N). Each step first damps the
// spin by the angular drag (times 1 - 0.5 / 50), then the push and the friction's impulse bring
// the speed and the spin back to rolling together, and the position moves by the new speed. It
// stays below the 7 radians a second the spin may reach (3.5 m/s).
double RolledDistance(int steps)
{
    const double dt = 0.02, push = 6.0, inertiaShare = 0.4, spinKept = 1.0 - 0.5 * dt;
    double speed = 0, distance = 0;
    for (int step = 0; step < steps; ++step)
    {
        speed = (speed * (1.0 + inertiaShare * spinKept) + push * dt) / (1.0 + inertiaShare);
        distance += speed * dt;
    }
    return distance;
}

void CheckOrbitArenaFrame(const RGBImage& frame)
{
    auto at = [&](int x, int y) { return &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3]; };
    // The score: a GUI text at (0.02, 0.97) of the screen with its upper-left corner there, moved
    // by its pixel offset (4, -4): the line's top-left corner at (0.02 x 320 + 4, 240 - (0.97 x
    // 240 - 4)) = (10.4, 11.2), in pale yellow (255, 230, 128) over the background (77, 89, 102).
    // Its lit pixels in the top left corner, at half coverage or more, are FreeType's ink box of
    // "Score: 0" at 20 pixels from there.
    const int threshold = 128;
    const InkBox expected = FreeTypeInkBox(KAVRI_SAMPLE_FONT, "Score: 0", 20, threshold);
    ASSERT_GE(expected.maxX, expected.minX) << "FreeType rendered nothing from " << KAVRI_SAMPLE_FONT;
    InkBox lit;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 160; ++x)
            if (at(x, y)[0] >= 77 + (255 - 77) * threshold / 255)
            {
                lit.minX = std::min(lit.minX, x);
                lit.maxX = std::max(lit.maxX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxY = std::max(lit.maxY, y);
            }
    EXPECT_NEAR(10.4 + expected.minX, lit.minX, 1.0);
    EXPECT_NEAR(10.4 + expected.maxX, lit.maxX, 1.0);
    EXPECT_NEAR(11.2 + expected.minY, lit.minY, 1.0);
    EXPECT_NEAR(11.2 + expected.maxY, lit.maxY, 1.0);

    // The ball: from (-2.5, -0.5, -1), resting on the ground, the keys' up arrow (pressed before
    // the first frame after the one whose time reaches one second of the arena, its 51st) pushes
    // it along z in the fixed step of every frame from then on:
    // frames 52 to 89, 38 steps (one fewer, should the second's sum round below 1, moves it by
    // 0.7 pixels). Its blue pixels (the planet's colour, blue well above twice the red whether
    // lit or in shade; the ground is grey, the goal gold) span the projected sphere, whose middle
    // is the projected centre within a fraction of a pixel at this distance (pixel n spans n to
    // n + 1).
    const double z = -1.0 + RolledDistance(38);
    const ScreenPoint centre = ProjectThroughTheArenaCamera(-2.5, -0.5, z);
    InkBox ball;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width / 2; ++x)
            if (at(x, y)[2] > 2 * at(x, y)[0] + 20)
            {
                ball.minX = std::min(ball.minX, x);
                ball.maxX = std::max(ball.maxX, x);
                ball.minY = std::min(ball.minY, y);
                ball.maxY = std::max(ball.maxY, y);
            }
    ASSERT_GE(ball.maxX, ball.minX) << "no blue ball in the left half";
    const ScreenPoint middle = {0.5 * (ball.minX + ball.maxX + 1), 0.5 * (ball.minY + ball.maxY + 1)};
    EXPECT_NEAR(centre.x, middle.x, 1.5) << "the ball rolled to z " << z;
    EXPECT_NEAR(centre.y, middle.y, 1.5) << "the ball rolled to z " << z;
    // Where it started is well away: the pushes moved it by many pixels.
    EXPECT_GT(ProjectThroughTheArenaCamera(-2.5, -0.5, -1.0).y - middle.y, 10.0);
}

// Games/TextMesh.json: white "Hello" in DejaVu Sans at 32 pixels, a text mesh on black under an
// orthographic camera of size 2.4, so at 320 x 240 a unit is 50 pixels; character size 0.2 times
// the font's pixel scale 0.1 makes a layout pixel one screen pixel, and the upper-left anchor at
// (-2, 1) puts the line's top-left corner at pixel (60, 70). The drawn glyphs (the font's texture
// through its material) must cover FreeType's own ink box for the string there, and nothing else
// may be lit: a check that comes from FreeType, not from the text layout.
TEST(PlayerTextMeshFrame, TheLitPixelsAreFreeTypesInkBoxOfTheString)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage image;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("TextMesh", "", 3, folder, frame, image));
    const int threshold = 128;
    const InkBox expected = FreeTypeInkBox(KAVRI_SAMPLE_FONT, "Hello", 32, threshold);
    ASSERT_GE(expected.maxX, expected.minX) << "FreeType rendered nothing from " << KAVRI_SAMPLE_FONT;
    InkBox lit;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3] >= threshold)
            {
                lit.minX = std::min(lit.minX, x - 60);
                lit.maxX = std::max(lit.maxX, x - 60);
                lit.minY = std::min(lit.minY, y - 70);
                lit.maxY = std::max(lit.maxY, y - 70);
            }
    // A texel of rounding either way: the layout places glyphs on whole pixels as FreeType does.
    EXPECT_NEAR(expected.minX, lit.minX, 1);
    EXPECT_NEAR(expected.maxX, lit.maxX, 1);
    EXPECT_NEAR(expected.minY, lit.minY, 1);
    EXPECT_NEAR(expected.maxY, lit.maxY, 1);
    // The background away from the text stays black.
    const uint8_t* corner = &image.rgb[0];
    EXPECT_LE(corner[0] + corner[1] + corner[2], 3 * kChannelTolerance);
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

// Games/GUIElements.json (see its frame case): the GUI texture's pixels are exactly the rectangle
// its transform and pixel inset give, its top-left texel's blue in the top-left corner, (0.25 x 320 - 20, 240 - (0.25 x
// 240 + 10)) and 40 x 20; the GUI text's lit pixels are FreeType's own ink box for "Hello" at 32 pixels from the line's
// top-left corner (0.5 x 320 - 30, 240 - 0.75 x 240): checks that come from the element's settings
// and FreeType's metrics, not from the engine's layout.
TEST(PlayerGUIElementsFrame, TheTextureCoversItsInsetRectangleAndTheTextFreeTypesInkBox)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage image;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("GUIElements", "", 3, folder, frame, image));
    // The texture: every pixel off the black background in the lower half, and the blue cell at
    // its top-left corner (the image upright).
    InkBox drawn;
    for (int y = 120; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
            if (p[0] + p[1] + p[2] > 3 * kChannelTolerance)
            {
                drawn.minX = std::min(drawn.minX, x);
                drawn.maxX = std::max(drawn.maxX, x);
                drawn.minY = std::min(drawn.minY, y);
                drawn.maxY = std::max(drawn.maxY, y);
            }
        }
    EXPECT_EQ(60, drawn.minX);
    EXPECT_EQ(99, drawn.maxX);
    EXPECT_EQ(170, drawn.minY);
    EXPECT_EQ(189, drawn.maxY);
    const uint8_t* corner = &image.rgb[(size_t(drawn.minY) * size_t(image.width) + size_t(drawn.minX)) * 3];
    EXPECT_NEAR(30, corner[0], kChannelTolerance);
    EXPECT_NEAR(200, corner[2], kChannelTolerance);
    // The text, in the upper half.
    const int threshold = 128;
    const InkBox expected = FreeTypeInkBox(KAVRI_SAMPLE_FONT, "Hello", 32, threshold);
    ASSERT_GE(expected.maxX, expected.minX) << "FreeType rendered nothing from " << KAVRI_SAMPLE_FONT;
    InkBox lit;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3] >= threshold)
            {
                lit.minX = std::min(lit.minX, x - 130);
                lit.maxX = std::max(lit.maxX, x - 130);
                lit.minY = std::min(lit.minY, y - 60);
                lit.maxY = std::max(lit.maxY, y - 60);
            }
    EXPECT_NEAR(expected.minX, lit.minX, 1);
    EXPECT_NEAR(expected.maxX, lit.maxX, 1);
    EXPECT_NEAR(expected.minY, lit.minY, 1);
    EXPECT_NEAR(expected.maxY, lit.maxY, 1);
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

// Games/GUIProbe.json: a script's OnGUI draws a button at (20, 20, 120, 30) (pixels from the top
// left) with a solid mid-grey background and white centred "Press" in DejaVu Sans at 16 pixels,
// padding 6 left and right and 3 above and below, over the camera's (26, 51, 102). Worked from
// the style and FreeType alone: the grey fills exactly the button's rectangle, and the lit text's
// ink box is FreeType's ink box of the string placed at the content rectangle's centre (the
// layout's width is the sum of the rounded advances, its height the font's line height).
TEST(PlayerGUIFrame, TheButtonFillsItsRectangleAndItsLabelSitsAtTheContentCentre)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage image;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("GUIProbe", "", 3, folder, frame, image));
    auto at = [&](int x, int y) { return &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3]; };
    auto isGrey = [&](int x, int y) {
        const uint8_t* p = at(x, y);
        return std::abs(p[0] - 128) <= kChannelTolerance && std::abs(p[1] - 128) <= kChannelTolerance &&
               std::abs(p[2] - 128) <= kChannelTolerance;
    };
    // The rectangle: along a row above the text and a column left of it.
    for (int x = 15; x < 145; ++x)
        EXPECT_EQ(isGrey(x, 21), x >= 20 && x < 140) << "pixel (" << x << ", 21)";
    for (int y = 15; y < 55; ++y)
        EXPECT_EQ(isGrey(22, y), y >= 20 && y < 50) << "pixel (22, " << y << ")";
    // The label: pixels inside the button at least that coverage of white over the grey (the
    // coverage FreeType's ink box is taken at, blended as the text is drawn).
    const int threshold = 192;
    const int litFrom = 128 + (255 - 128) * threshold / 255;
    InkBox lit;
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 140; ++x)
            if (at(x, y)[0] >= litFrom && at(x, y)[1] >= litFrom)
            {
                lit.minX = std::min(lit.minX, x);
                lit.maxX = std::max(lit.maxX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxY = std::max(lit.maxY, y);
            }
    const InkBox ink = FreeTypeInkBox(KAVRI_SAMPLE_FONT, "Press", 16, threshold);
    ASSERT_GE(ink.maxX, ink.minX) << "FreeType rendered nothing from " << KAVRI_SAMPLE_FONT;
    ASSERT_GE(lit.maxX, lit.minX) << "no label drawn";
    // The layout box: the advances' sum wide, centred in the content rectangle (26, 23, 108, 24).
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    ASSERT_EQ(0, FT_New_Face(library, KAVRI_SAMPLE_FONT, 0, &face));
    FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    int advance = 0;
    for (char c : std::string("Press"))
    {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_HINTING);
        advance += static_cast<int>(std::floor(face->glyph->metrics.horiAdvance / 64.0 + 0.5));
    }
    const double lineHeight = face->size->metrics.y_ppem * double(face->height) / face->units_per_EM;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const int left = int(std::floor((108 - advance) * 0.5 + 26 + 0.5));
    const int top = int(std::floor((24 - lineHeight) * 0.5 + 23 + 0.5));
    EXPECT_NEAR(left + ink.minX, lit.minX, 1);
    EXPECT_NEAR(left + ink.maxX, lit.maxX, 1);
    // The line's height is the font's own spacing: a pixel of rounding either way.
    EXPECT_NEAR(top + ink.minY, lit.minY, 2);
    EXPECT_NEAR(top + ink.maxY, lit.maxY, 2);
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

// Games/GUISkin.json: a game that sets no skin draws a button at (20, 20, 120, 30), a toggle that
// is on at (20, 70, 120, 20) and a text field at (20, 100, 160, 24) with the built-in skin the
// game builder writes into the built-in resources. Its textures are 8 x 8 panels (a two-texel
// frame around a fill) nine-sliced by a border of 2, and the toggle's a 14-texel check box at the
// rectangle's top left: so the button's edges are its frame (150), inside it its fill (70) and
// its light label; the toggle's box (frame 150, mark 230) ends 14 pixels in, and its rectangle
// beyond the label shows the camera's background; the text field's frame is 110, its fill 20.
// A scroll view at (200, 20, 100, 80) over a 200 x 200 view needs both 15-pixel bars: the
// vertical track (285, 20, 15, 65) with its thumb 65 x 65 / 200 = 21 long at the top, the
// horizontal track (200, 85, 85, 15) with its thumb 85 x 85 / 200 = 36 long at the left; tracks
// are framed 60, thumbs filled 90.
// Games/GUIPictures.json: a picture of a red and a green texel (point filtered, aspect 2) drawn
// by GUI.DrawTexture over the camera's (26, 51, 102). Stretched over (20, 20, 80, 40): red left
// of x 60, green right of it. Fitted into (120, 20, 80, 80): 80 x 40 centred, rows 40 to 79, the
// rows above and below left to the background. Cropped to (220, 20, 40, 40): the 80 x 40 cover
// centred on it runs from x 200 to 280, so red fills x 220 to 239 and green 240 to 259, and
// nothing is drawn outside the rectangle. A render texture holding a copy of the picture,
// stretched over (20, 120, 80, 40), shows the same halves.
TEST(PlayerGUIFrame, PicturesStretchFitAndCropToTheirRectangles)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage image;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("GUIPictures", "", 3, folder, frame, image));
    struct Probe
    {
        int x, y;
        int r, g, b;
    };
    const Probe red{0, 0, 255, 0, 0}, green{0, 0, 0, 255, 0}, background{0, 0, 26, 51, 102};
    auto probe = [](const Probe& colour, int x, int y) { return Probe{x, y, colour.r, colour.g, colour.b}; };
    const Probe probes[] = {
        probe(red, 22, 22),         probe(red, 58, 58),         probe(green, 62, 22),       probe(green, 98, 58),
        probe(background, 18, 30),  probe(background, 60, 62),  probe(background, 160, 30), probe(background, 160, 90),
        probe(red, 122, 42),        probe(red, 158, 77),        probe(green, 162, 42),      probe(green, 198, 77),
        probe(background, 218, 40), probe(red, 222, 22),        probe(red, 237, 58),        probe(green, 242, 22),
        probe(green, 257, 58),      probe(background, 262, 40), probe(background, 240, 62), probe(red, 22, 122),
        probe(red, 58, 158),        probe(green, 62, 122),      probe(green, 98, 158),
    };
    for (const Probe& p : probes)
    {
        const uint8_t* pixel = &image.rgb[(size_t(p.y) * size_t(image.width) + size_t(p.x)) * 3];
        const int expected[3] = {p.r, p.g, p.b};
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], expected[channel], kChannelTolerance)
                << "channel " << channel << " of pixel (" << p.x << ", " << p.y << ")";
    }
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

TEST(PlayerGUIFrame, AGameWithoutASkinDrawsWithTheBuiltinSkin)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage image;
    std::string output;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("GUISkin", "", 3, folder, frame, image, {}, &output));
    EXPECT_NE(std::string::npos, output.find("skin: button background True padding 6 3")) << output;

    struct Probe
    {
        int x, y, grey;
        const char* what;
    };
    const Probe probes[] = {
        {24, 35, 70, "the button's fill"},
        {20, 35, 150, "the button's frame, left"},
        {139, 35, 150, "the button's frame, right"},
        {80, 20, 150, "the button's frame, top"},
        {19, 35, -1, "left of the button"},
        {20, 76, 150, "the toggle box's frame"},
        {26, 76, 230, "the toggle's mark"},
        {130, 80, -1, "the toggle's rectangle right of its box and label"},
        {170, 110, 20, "the text field's fill"},
        {20, 110, 110, "the text field's frame"},
        {292, 30, 90, "the vertical thumb's fill"},
        {299, 60, 60, "the vertical track's frame, right"},
        {215, 92, 90, "the horizontal thumb's fill"},
        {260, 99, 60, "the horizontal track's frame, bottom"},
        {250, 50, -1, "the scroll view's empty content"},
    };
    for (const Probe& probe : probes)
    {
        const uint8_t* p = &image.rgb[(size_t(probe.y) * size_t(image.width) + size_t(probe.x)) * 3];
        const int expected[3] = {probe.grey < 0 ? 26 : probe.grey, probe.grey < 0 ? 51 : probe.grey,
                                 probe.grey < 0 ? 102 : probe.grey};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c], p[c], kChannelTolerance)
                << probe.what << " at (" << probe.x << ", " << probe.y << "), channel " << c;
    }
    // The label: light pixels inside the button's fill.
    int lit = 0;
    for (int y = 23; y < 47; ++y)
        for (int x = 23; x < 137; ++x)
            lit += image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3] >= 150 ? 1 : 0;
    EXPECT_GT(lit, 10) << "no label drawn on the button";
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

namespace
{
// What a white probe-lit surface of the default material shows in the realtime GI frames (gamma
// space, black ambient): its probe's record (the kit's order-1 harmonics) added as the light
// probes' coefficients 0, 3, 1 and 2 of each channel, moved into gamma space by the engine's
// cubic in the harmonics' own space, evaluated for the normal as the built-in shaders do
// (constant, linear and quadratic terms) and clamped to 0..1.
GIKit::Rgb ProbeLitColour(const GIKit::ProbeSH& probe, const GIKit::Vec3& n)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.AddWeightedL1(probe.values, 1.0f);
    ConvertSHToGammaSpace(sh);
    float out[3];
    for (int c = 0; c < 3; ++c)
    {
        const float* k = sh.sh + c * 9;
        const float v = k[0] - k[6] + k[3] * n.x + k[1] * n.y + k[2] * n.z + k[4] * n.x * n.y + k[5] * n.y * n.z +
                        3 * k[6] * n.z * n.z + k[7] * n.z * n.x + k[8] * (n.x * n.x - n.y * n.y);
        out[c] = std::clamp(v, 0.0f, 1.0f);
    }
    return {out[0], out[1], out[2]};
}

// The normal of a ball of radius `radius` pixels centred on the pixel corner (cx, cy), seen by an
// orthographic camera looking along +Z, at the centre of pixel (x, y).
GIKit::Vec3 BallNormalAtPixel(int x, int y, int cx, int cy, float radius)
{
    const float nx = (float(x) + 0.5f - float(cx)) / radius, ny = (float(cy) - float(y) - 0.5f) / radius;
    return {nx, ny, -std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny))};
}
} // namespace

// Games/AnimatorSwaps.json: an Animator's clip swaps a sprite renderer's sprite (the red disc
// until 0.5 s, the green tile from then on) and turns a quad's unlit colour from red to blue
// between 0.5 s and 0.6 s, through the renderer's "material." binding and a "Material" curve; it
// also runs its script's field "speed" from 0 to 2 over the first second, logged after the end.
// Object-reference curves swap the material of a second quad's slot 0 (red until 0.5 s, green
// from then on) and the script's material field "look" alike, logged at 0.2 s and after the end.
// Game time steps by 1/50 s a frame: frame 3 shows the clip's start, frame 60 its end (1.2 s,
// clamped). At 20.78 pixels a unit, the sprite's centre is at (118, 120), the quad's at (202, 120),
// the second quad's at (160, 182).
TEST(PlayerAnimatorFrame, AClipSwapsASpriteAndMaterialsAndTurnsAMaterialColourOverTime)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    struct Shot
    {
        int frame;
        PixelProbe sprite, quad, slab;
    };
    const Shot shots[] = {{3, {118, 120, 230, 70, 40}, {202, 120, 255, 0, 0}, {160, 182, 255, 0, 0}},
                          {60, {118, 120, 90, 200, 90}, {202, 120, 0, 0, 255}, {160, 182, 0, 255, 0}}};
    for (const Shot& shot : shots)
    {
        SCOPED_TRACE(shot.frame);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(
            RunBuiltGameToFrame("AnimatorSwaps", "", shot.frame, folder, frame, image, {}, &output));
        ExpectProbes(image, {shot.sprite, shot.quad, shot.slab});
        EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
        if (shot.frame == 60)
        {
            EXPECT_NE(std::string::npos, output.find("[Swaps] early look=Plain")) << output;
            EXPECT_NE(std::string::npos, output.find("[Swaps] speed=2.00 look=Green")) << output;
        }
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
}

// Games/RealtimeGI.json: two white walls of the default diffuse material in one realtime GI system
// (8 x 8 texels each), on a black ambient, seen face on by an orthographic camera of half-height
// 1.5 (80 pixels a unit: x = 160 + 80 X, y = 120 - 80 Y). The back wall (z 1, facing the camera)
// takes no direct light: the red directional light travels along +X, edge-on to it, and lights
// only the side wall (x 1, facing -X, seen edge-on). So every pixel of the back wall is the red
// the side wall bounces onto it, as the realtime lightmap holds it. The expected values are the
// GI kit's own solve of the system the builder wrote (its "rsc" file in the data folder's
// "Lightmaps"), lit by that light: texel (5, 4) of the back wall (pixel (190, 110), near the side
// wall) and texel (1, 4) (pixel (110, 110), farther, so less red), each its RGBM texel in the
// frame's gamma space. A ball of the default material (radius 0.2) sits on light probe 0 at
// (-0.3, -0.8, 0.2), in front of the back wall, lit by the probes alone: the scene's probes are
// realtime GI's probe set, so probe 0 holds the kit's harmonics of the bounce both walls' patches
// send it. The ball's centre pixel (136, 184) faces the camera, where the red light grazes it, and
// its pixel 12 to the right faces the lit side wall, which the light misses: both show the
// probe's harmonics for their normals (ProbeLitColour). Where the spot light misses the ball its
// pixel 12 to the left, turned from the side wall, shows them too, darker.
// Games/RealtimeGITurned.json is the same scene whose light a script turns in the second frame to
// travel 60 degrees below +X: the side wall takes half the light, and the bounce in the third
// frame is the kit's solve for the turned light, half the first. The albedo the kit bounces with
// is what the materials' meta pass draws, not the precomputed one: the diffuse shader's texture
// times colour, kept at most 0.97 and written as a byte (white: 247 / 255). In
// Games/RealtimeGITinted.json the side wall's material is cyan (0.6, 1, 1): its red albedo, 153 /
// 255, leaves the bounce 153 / 247 of the white one's. In Games/RealtimeGISpot.json the light is a
// red spot of 90 degrees and range 10 at the origin pointing +X: it lights a disc of the side wall
// (falling off with distance as the engine's lights do, and fading from its inner cone,
// 2 atan(0.71875 tan 45 degrees), to its edge at 45 degrees), and the back wall and the ball lie
// outside its cone, so they show the bounce alone.
TEST(PlayerRealtimeGIFrame, AWhiteWallBesideARedLitWallShowsTheKitsBounce)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const struct
    {
        const char* game;
        GIKit::Vec3 direction; // of the light in the kept frame
        float sideWallRed;     // the side wall's material's red
        float spotAngle;       // radians; 0: a directional light
    } games[] = {{"RealtimeGI", {1, 0, 0}, 1.0f, 0},
                 {"RealtimeGITurned", {0.5f, -0.8660254f, 0}, 1.0f, 0},
                 {"RealtimeGITinted", {1, 0, 0}, 0.6f, 0},
                 {"RealtimeGISpot", {1, 0, 0}, 1.0f, 1.5707964f}};
    int firstReds[4] = {};
    for (const auto& g : games)
    {
        SCOPED_TRACE(g.game);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame(g.game, "", 3, folder, frame, image, {}, &output));

        std::vector<fs::path> cores;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(folder / (std::string(g.game) + "_Data") / "Lightmaps"))
            if (entry.path().string().size() > 8 &&
                entry.path().string().compare(entry.path().string().size() - 8, 8, ".rsc.sse") == 0)
                cores.push_back(entry.path());
        ASSERT_EQ(1u, cores.size()) << "one system's core in the data folder";
        std::ifstream in(cores[0], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GIKit::Guid guid;
        GIKit::SystemData system;
        std::string error;
        ASSERT_TRUE(GIKit::ReadSystemCoreFile(bytes.data(), bytes.size(), guid, system, error)) << error;
        ASSERT_EQ(16u, system.atlasWidth) << "two walls of 8 texels side by side";
        // The meta pass's albedo: each channel min(colour, 0.97) as the target's byte.
        const auto metaAlbedo = [](float c) { return std::round(std::min(c, 0.97f) * 255.0f) / 255.0f; };
        for (GIKit::Patch& patch : system.patches)
        {
            const bool sideWall = patch.normal.x < -0.5f; // facing -X
            patch.albedo = {metaAlbedo(sideWall ? g.sideWallRed : 1.0f), metaAlbedo(1.0f), metaAlbedo(1.0f)};
        }
        GIKit::Runtime kit;
        ASSERT_TRUE(kit.AddSystem(guid, system));
        ASSERT_TRUE(kit.AddProbeSet({2, 2}, {{-0.3f, -0.8f, 0.2f}}));
        GIKit::Light red;
        red.direction = g.direction;
        red.color = {1, 0, 0};
        if (g.spotAngle > 0)
        {
            red.type = GIKit::LightType::kSpot; // at the origin
            red.spotAngle = g.spotAngle;
            red.innerSpotAngle = 2 * std::atan(0.71875f * std::tan(g.spotAngle / 2));
            // Its range of 10, falling off as the engine's lights: 1 / (1 + 25 x), x the squared
            // share of the range, faded to 0 from x 0.64 to 1, at twelfths of the range.
            red.range = 10;
            for (int k = 0; k < GIKit::Light::kFalloffSamples; ++k)
            {
                const float x = float(k * k) / 144.0f;
                red.falloff[size_t(2 + k)] =
                    x < 0.64f ? 1 / (1 + 25 * x) : 1 / (1 + 25 * x) * (1 - (x - 0.64f) / 0.36f);
            }
        }
        ASSERT_TRUE(kit.SetLight({1, 1}, red));
        kit.Update();
        const std::vector<GIKit::Rgb>& atlas = *kit.GetSystemOutput(guid);

        const struct
        {
            int texelX, texelY, x, y;
        } probes[] = {{5, 4, 190, 110}, {1, 4, 110, 110}};
        int reds[2] = {};
        for (size_t i = 0; i < std::size(probes); ++i)
        {
            const auto& p = probes[i];
            const GIKit::Rgb expected = atlas[size_t(p.texelY) * system.atlasWidth + size_t(p.texelX)];
            ASSERT_GT(expected.r, 0.02f) << "the kit bounces red onto texel (" << p.texelX << ", " << p.texelY << ")";
            const uint8_t* pixel = &image.rgb[(size_t(p.y) * size_t(image.width) + size_t(p.x)) * 3];
            // The texel's RGBM bytes round to a step of its multiplier (5 x alpha^0.4545 / 255) on
            // top of the frame's own rounding.
            EXPECT_NEAR(std::min(255.0f, expected.r * 255.0f), float(pixel[0]), 4.0f)
                << "pixel (" << p.x << ", " << p.y << ")\n"
                << output;
            EXPECT_NEAR(expected.g * 255.0f, float(pixel[1]), 3.0f) << "pixel (" << p.x << ", " << p.y << ")";
            EXPECT_NEAR(expected.b * 255.0f, float(pixel[2]), 3.0f) << "pixel (" << p.x << ", " << p.y << ")";
            reds[i] = pixel[0];
        }
        EXPECT_GT(reds[0], reds[1] + 5) << "the texel nearer the lit wall is redder";
        firstReds[&g - games] = reds[0];

        const GIKit::ProbeSH& probe = (*kit.GetProbeOutput({2, 2}))[0];
        ASSERT_GT(probe.values[0], 0.01f) << "the probe takes the walls' bounce";
        ASSERT_GT(probe.values[1], 0.005f) << "most of it from +X, the lit side wall";
        const struct
        {
            const char* what;
            int x;
            bool bounceOnly; // the light misses it
        } ballPixels[] = {{"the ball's centre", 136, true},
                          {"the ball's side facing the lit wall", 148, true},
                          {"the ball's side turned from the lit wall", 124, g.spotAngle > 0}};
        int ballReds[3] = {};
        for (const auto& b : ballPixels)
        {
            const uint8_t* ball = &image.rgb[(size_t(184) * size_t(image.width) + size_t(b.x)) * 3];
            ballReds[&b - ballPixels] = ball[0];
            if (!b.bounceOnly)
                continue;
            const GIKit::Rgb lit = ProbeLitColour(probe, BallNormalAtPixel(b.x, 184, 136, 184, 16));
            EXPECT_NEAR(lit.r * 255.0f, float(ball[0]), 4.0f) << b.what << ", red";
            EXPECT_LE(int(ball[1]), 3) << b.what << ", green";
        }
        EXPECT_GT(ballReds[1], ballReds[0] + 5) << "the ball is redder toward the lit wall";
        if (g.spotAngle > 0)
            EXPECT_GT(ballReds[0], ballReds[2] + 5) << "and darker turned from it";
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
    EXPECT_NEAR(firstReds[0] * 0.5, firstReds[1], 4.0) << "turned, the light gives half the bounce";
    EXPECT_NEAR(firstReds[0] * 153.0 / 247.0, firstReds[2], 4.0) << "a cyan side wall bounces less red";
}

// Games/RealtimeGISplit.json is Games/RealtimeGI.json with each wall in a realtime GI system of its
// own: the side wall's red bounce crosses into the back wall's system, so the back wall shows it
// as where one system holds both (judged by the two frames alone), and the data folder holds two
// cores. Were the bounce kept within each system, the back wall would be black.
TEST(PlayerRealtimeGIFrame, AWallInASystemOfItsOwnTakesTheBounceOfTheWallItSees)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const std::pair<int, int> pixels[] = {{190, 110}, {110, 110}}; // near the side wall, farther
    int reds[2][2] = {};
    const char* const games[] = {"RealtimeGI", "RealtimeGISplit"};
    for (size_t g = 0; g < 2; ++g)
    {
        SCOPED_TRACE(games[g]);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame(games[g], "", 3, folder, frame, image, {}, &output));
        size_t cores = 0;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(folder / (std::string(games[g]) + "_Data") / "Lightmaps"))
            cores += entry.path().string().size() > 8 &&
                     entry.path().string().compare(entry.path().string().size() - 8, 8, ".rsc.sse") == 0;
        EXPECT_EQ(g + 1, cores) << "the systems' cores in the data folder";
        for (size_t i = 0; i < 2; ++i)
        {
            const uint8_t* pixel =
                &image.rgb[(size_t(pixels[i].second) * size_t(image.width) + size_t(pixels[i].first)) * 3];
            reds[g][i] = pixel[0];
            EXPECT_LE(int(pixel[1]), 2) << "red light alone: pixel (" << pixels[i].first << ", " << pixels[i].second
                                        << ")";
        }
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
    EXPECT_GT(reds[1][0], 20) << "the split back wall shows red bounce";
    EXPECT_GT(reds[1][0], reds[1][1] + 5) << "more near the lit wall";
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(reds[0][i], reds[1][i], 3)
            << "as in one system, pixel (" << pixels[i].first << ", " << pixels[i].second << ")";
}

// What stands between keeps light away, judged by the frame alone (no solve of the test's own):
// Games/RealtimeGIPartition.json is Games/RealtimeGI.json without its ball, with a partition
// (x 0.5, facing the lit side wall, seen edge-on at pixel column 200) between the side wall and
// most of the back wall: the back wall left of it shows no red, right of it the side wall's red
// bounce. Games/RealtimeGIRoof.json: the white back wall (z 1) above a white floor (y -1, facing
// up, seen edge-on) that a white sun from straight above lights, edge-on to the back wall, so
// the back wall shows only the floor's bounce; a roof (y 1, facing the sun, seen edge-on) over
// the floor's left half (x -1..0) shades it, so the back wall's lower left, above the shaded
// floor, takes far less bounce than its lower right, above the lit one (each the mirror of the
// other: without the roof's shade the two would be alike).
TEST(PlayerRealtimeGIFrame, WhatStandsBetweenALightOrALitWallAndASurfaceKeepsItsLightAway)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const auto redAt = [](const RGBImage& image, int x, int y) {
        return int(image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3]);
    };
    {
        SCOPED_TRACE("RealtimeGIPartition");
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("RealtimeGIPartition", "", 3, folder, frame, image, {}, &output));
        for (const int x : {110, 190}) // X -0.625 and 0.375, left of the partition
            EXPECT_LE(redAt(image, x, 110), 3) << "pixel (" << x << ", 110), hidden from the lit wall\n" << output;
        EXPECT_GE(redAt(image, 225, 110), 20) << "pixel (225, 110), between the partition and the lit wall";
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
    {
        SCOPED_TRACE("RealtimeGIRoof");
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("RealtimeGIRoof", "", 3, folder, frame, image, {}, &output));
        const int shaded = redAt(image, 120, 180), lit = redAt(image, 200, 180); // X -0.5 and 0.5, Y -0.75
        EXPECT_GE(lit, 20) << "above the lit floor\n" << output;
        EXPECT_LT(shaded * 2, lit) << "above the shaded floor";
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
}

namespace
{
// The GI kit's solve of the two white walls of Games/RealtimeGI.json and the games made from it:
// the system's core the builder wrote into the data folder's "Lightmaps", each patch the white the
// meta pass draws, lit by the red light travelling +X; the atlas's irradiance and directions.
struct WhiteWallsSolve
{
    uint32_t atlasWidth = 0;
    std::vector<GIKit::Rgb> atlas;
    std::vector<GIKit::Vec3> directions;
};

void SolveWhiteWalls(const fs::path& dataFolder, WhiteWallsSolve& solve)
{
    std::vector<fs::path> cores;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dataFolder / "Lightmaps"))
        if (entry.path().string().size() > 8 &&
            entry.path().string().compare(entry.path().string().size() - 8, 8, ".rsc.sse") == 0)
            cores.push_back(entry.path());
    ASSERT_EQ(1u, cores.size()) << "one system's core in the data folder";
    std::ifstream in(cores[0], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GIKit::Guid guid;
    GIKit::SystemData system;
    std::string error;
    ASSERT_TRUE(GIKit::ReadSystemCoreFile(bytes.data(), bytes.size(), guid, system, error)) << error;
    for (GIKit::Patch& patch : system.patches)
        patch.albedo = {247 / 255.0f, 247 / 255.0f, 247 / 255.0f}; // the meta pass's white
    GIKit::Runtime kit;
    ASSERT_TRUE(kit.AddSystem(guid, system));
    kit.SetDirectionalOutput(true);
    GIKit::Light red;
    red.direction = {1, 0, 0};
    red.color = {1, 0, 0};
    ASSERT_TRUE(kit.SetLight({1, 1}, red));
    kit.Update();
    solve.atlasWidth = system.atlasWidth;
    solve.atlas = *kit.GetSystemOutput(guid);
    solve.directions = *kit.GetSystemDirectionalOutput(guid);
}
} // namespace

// Games/RealtimeGIDirectional.json is Games/RealtimeGI.json in the combined directional lightmap
// mode (Games/RealtimeGIDirectionalSeparate.json: the separate one), in which realtime GI also
// writes where each texel's bounce comes from and the base pass shapes the realtime lightmap by
// it. The back wall faces the camera (-Z) while its bounce comes from the side wall, at +X and -Z
// of it: each of its texels reads the kit's irradiance c times (1 + n . d) / (1 + |d|), n = (0, 0,
// -1) and d the texel's mean direction in the kit's solve, less than c. On OpenGL, OpenGL ES 3.0
// and OpenGL ES 2.0. In Games/RealtimeGIDirectionalBaked.json the back wall also has a baked
// lightmap, the green quadrant of Games/Art/LightmapQuadrants.png (40, 200, 40 as the Lightmaps
// frame shows it) everywhere: it reads both, the baked light and the shaped bounce added. In
// Games/RealtimeGIDirectionalShadowed.json the light casts shadows, which the ES devices read from
// the light's own map in the base pass: the back wall, edge-on to the light, reads the same.
TEST(PlayerRealtimeGIFrame, InTheDirectionalModesAWallTurnedFromItsBounceReadsDarker)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const struct
    {
        const char* game;
        const FrameDevice& device;
        int baked[3]; // the baked lightmap's bytes in the frame
    } runs[] = {
        {"RealtimeGIDirectional", kOpenGL, {0, 0, 0}},          {"RealtimeGIDirectional", kGLES30, {0, 0, 0}},
        {"RealtimeGIDirectional", kGLES20, {0, 0, 0}},          {"RealtimeGIDirectionalSeparate", kOpenGL, {0, 0, 0}},
        {"RealtimeGIDirectionalBaked", kOpenGL, {40, 200, 40}}, {"RealtimeGIDirectionalBaked", kGLES20, {40, 200, 40}},
        {"RealtimeGIDirectionalShadowed", kOpenGL, {0, 0, 0}},  {"RealtimeGIDirectionalShadowed", kGLES30, {0, 0, 0}},
        {"RealtimeGIDirectionalShadowed", kGLES20, {0, 0, 0}}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(std::string(run.game) + " on " + run.device.name);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame(run.game, "", 3, folder, frame, image, {}, &output, run.device));

        WhiteWallsSolve solve;
        ASSERT_NO_FATAL_FAILURE(SolveWhiteWalls(folder / (std::string(run.game) + "_Data"), solve));
        const std::vector<GIKit::Rgb>& atlas = solve.atlas;
        const std::vector<GIKit::Vec3>& directions = solve.directions;
        const struct
        {
            int texelX, texelY, x, y;
        } probes[] = {{5, 4, 190, 110}, {1, 4, 110, 110}};
        for (const auto& p : probes)
        {
            const size_t texel = size_t(p.texelY) * solve.atlasWidth + size_t(p.texelX);
            const GIKit::Vec3& d = directions[texel];
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            ASSERT_GT(d.x, 0.1f) << "the bounce comes from the side wall, at +X";
            ASSERT_LT(d.z, -0.1f) << "in front of the back wall";
            const float factor = (1 - d.z) / (1 + length);
            ASSERT_LT(factor, 0.95f) << "the bounce arrives obliquely";
            const uint8_t* pixel = &image.rgb[(size_t(p.y) * size_t(image.width) + size_t(p.x)) * 3];
            EXPECT_NEAR(float(run.baked[0]) + atlas[texel].r * factor * 255.0f, float(pixel[0]), 4.0f)
                << "pixel (" << p.x << ", " << p.y << ")\n"
                << output;
            EXPECT_LT(float(pixel[0]) + 4, float(run.baked[0]) + atlas[texel].r * 255.0f)
                << "darker than its irradiance alone";
            EXPECT_NEAR(run.baked[1], int(pixel[1]), 3) << "pixel (" << p.x << ", " << p.y << "), green";
            EXPECT_NEAR(run.baked[2], int(pixel[2]), 3) << "pixel (" << p.x << ", " << p.y << "), blue";
        }
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
}

// Games/RealtimeGIPrePass.json is Games/RealtimeGI.json seen through a perspective camera (an
// orthographic one is drawn forward) drawn by the light pre-pass path, whose final pass adds the
// realtime lightmap to the flat ambient light; Games/RealtimeGIDeferred.json the same by the
// G-buffer path, whose deferred pass adds it into the light accumulation. The camera's field of
// view, 2 atan(1/4), puts the back wall, 6 units away, at 80 pixels a unit as in the orthographic
// frames; a script logs the path the camera drew with. The back wall reads each texel's
// irradiance. In Games/RealtimeGIPrePassDirectional.json and RealtimeGIDeferredDirectional.json
// the lightmaps are in the combined directional mode, and the paths shape the bounce by its
// direction as the forward base pass does: each texel reads c (1 + n . d) / (1 + |d|). Without
// the paths' realtime variants the back wall stayed black.
TEST(PlayerRealtimeGIPathsFrame, ThePrePassAndDeferredPathsDrawTheRealtimeLightmap)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const struct
    {
        const char* game;
        const FrameDevice& device;
        const char* path;
        bool directional;
    } runs[] = {{"RealtimeGIPrePass", kOpenGL, "DeferredLighting", false},
                {"RealtimeGIPrePassDirectional", kOpenGL, "DeferredLighting", true},
                {"RealtimeGIPrePassDirectional", kGLES20, "DeferredLighting", true},
                {"RealtimeGIDeferred", kGLES30, "DeferredShading", false},
                {"RealtimeGIDeferredDirectional", kOpenGL, "DeferredShading", true},
                {"RealtimeGIDeferredDirectional", kGLES30, "DeferredShading", true}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(std::string(run.game) + " on " + run.device.name);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame(run.game, "", 3, folder, frame, image, {}, &output, run.device));
        EXPECT_NE(std::string::npos, output.find(std::string("[RenderingPath] ") + run.path)) << output;
        WhiteWallsSolve solve;
        ASSERT_NO_FATAL_FAILURE(SolveWhiteWalls(folder / (std::string(run.game) + "_Data"), solve));
        const struct
        {
            int texelX, texelY, x, y;
        } probes[] = {{5, 4, 190, 110}, {1, 4, 110, 110}};
        for (const auto& p : probes)
        {
            const size_t texel = size_t(p.texelY) * solve.atlasWidth + size_t(p.texelX);
            const GIKit::Rgb& irradiance = solve.atlas[texel];
            ASSERT_GT(irradiance.r, 0.02f) << "the kit bounces red onto texel (" << p.texelX << ", " << p.texelY << ")";
            const GIKit::Vec3& d = solve.directions[texel];
            const float factor = (1 - d.z) / (1 + std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            ASSERT_LT(factor, 0.95f) << "the bounce arrives obliquely";
            const float expected = irradiance.r * 255.0f * (run.directional ? factor : 1.0f);
            const uint8_t* pixel = &image.rgb[(size_t(p.y) * size_t(image.width) + size_t(p.x)) * 3];
            EXPECT_NEAR(expected, float(pixel[0]), 4.0f) << "pixel (" << p.x << ", " << p.y << ")\n" << output;
            EXPECT_LE(int(pixel[1]), 3) << "pixel (" << p.x << ", " << p.y << "), green";
            EXPECT_LE(int(pixel[2]), 3) << "pixel (" << p.x << ", " << p.y << "), blue";
        }
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
}

// Games/RealtimeGITerrain.json: a flat terrain of 8 x 8 units at y -3 (centred under the origin),
// one orange layer (200, 100, 50), in four chunk systems of 4 x 4 texels, lit from straight above
// by a white directional light; the camera of Games/RealtimeGI.json looks at a ball of the default
// material on light probe 0 at the origin, whose centre pixel (160, 120) faces the camera, edge-on
// to the light: it shows the probe's harmonics for its normal (ProbeLitColour). The probe holds
// the light the terrain's patches send it: the kit's solve of the four chunks the builder wrote,
// with the albedo the terrain's GI material draws in the meta pass (its base map, the layer's
// colour: each channel's byte), lit by that light. With the builder's white albedo (the meta pass
// not drawing the terrain) the ball would be grey, its three channels alike.
TEST(PlayerRealtimeGIFrame, ATerrainsChunksBounceItsBaseMapColourOntoAProbe)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    fs::path folder, frame;
    RGBImage image;
    std::string output;
    ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame("RealtimeGITerrain", "", 3, folder, frame, image, {}, &output));
    GIKit::Runtime kit;
    size_t cores = 0;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(folder / "RealtimeGITerrain_Data" / "Lightmaps"))
    {
        const std::string path = entry.path().string();
        if (path.size() <= 8 || path.compare(path.size() - 8, 8, ".rsc.sse") != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GIKit::Guid guid;
        GIKit::SystemData system;
        std::string error;
        ASSERT_TRUE(GIKit::ReadSystemCoreFile(bytes.data(), bytes.size(), guid, system, error)) << error;
        ASSERT_EQ(16u, system.patches.size()) << "a chunk of 4 x 4 texels";
        for (GIKit::Patch& patch : system.patches)
            patch.albedo = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f};
        ASSERT_TRUE(kit.AddSystem(guid, system));
        ++cores;
    }
    ASSERT_EQ(4u, cores) << "the terrain's four chunks";
    ASSERT_TRUE(kit.AddProbeSet({2, 2}, {{0, 0, 0}}));
    GIKit::Light sun;
    sun.direction = {0, -1, 0};
    sun.color = {1, 1, 1};
    ASSERT_TRUE(kit.SetLight({1, 1}, sun));
    kit.Update();
    const GIKit::ProbeSH& probe = (*kit.GetProbeOutput({2, 2}))[0];
    ASSERT_GT(probe.values[0], 0.02f) << "the lit terrain lights the probe above it";
    ASSERT_LT(probe.values[2], -0.02f) << "from below";
    const GIKit::Rgb lit = ProbeLitColour(probe, BallNormalAtPixel(160, 120, 160, 120, 16));
    const uint8_t* ball = &image.rgb[(size_t(120) * size_t(image.width) + size_t(160)) * 3];
    EXPECT_NEAR(lit.r * 255.0f, float(ball[0]), 4.0f) << "the ball's centre, red\n" << output;
    EXPECT_NEAR(lit.g * 255.0f, float(ball[1]), 4.0f) << "the ball's centre, green";
    EXPECT_NEAR(lit.b * 255.0f, float(ball[2]), 4.0f) << "the ball's centre, blue";
    EXPECT_GT(int(ball[0]), int(ball[1]) + 10) << "orange: more red than green";
    EXPECT_GT(int(ball[1]), int(ball[2]) + 5) << "orange: more green than blue";
    if (!testing::Test::HasFailure())
        fs::remove_all(folder);
}

// Games/RealtimeGITerrainValleys.json: one white terrain asset of 8 x 4 x 8 units whose heights
// run in valleys along z: over x 0..4 down to nothing at x 2 and up again, over x 4..8 down to
// half at x 6 and up again, all scaled by 0.5 + z / 16 (deeper at larger z). Two terrains of it lie
// side by side, each with an atlas (8 x 8 texels) and a realtime lightmap index of its own: "Near"
// at (-8, 0, -4) in 2 x 1 chunk systems of 4 x 4 texels (a texel 1 x 2 units, the chunks filling
// the atlas's lower half: scale-offset (1, 0.5, 0, 0)), drawn with its splat passes, and "Far" at
// (0, 0, -4) in 1 x 2 chunks (a texel 2 x 1 units, the atlas's left half: (0.5, 1, 0, 0)), drawn
// with its base map (base-map distance 0). A white directional light of intensity 0.8 (0.60 in
// linear terms, so that no texel's bounce passes white) travels along +X, falling 0.45
// a unit (24 degrees, less steep than the gentlest slope, 0.5): it lights the slopes rising with x
// where the ridge before them leaves them in its light (a level light would leave them all in the
// ridges' shade) and misses those falling with x, which face the lit ones across their valleys and
// take their bounce alone (the ambient light is black). An orthographic camera
// looks straight down from y 10 (half-height 6: 20 pixels a unit, x = 160 + 20 X, y = 120 - 20 Z),
// so each pixel on a falling slope shows the realtime lightmap's texel there. The expected texels
// are the kit's solve of the systems the builder wrote (their core and visibility files in the data
// folder's "Lightmaps"), with the meta pass's white albedo (247 / 255), under that light; the texel under a
// point is that of the patch over it (the probes lie over texel centres).
TEST(PlayerRealtimeGIFrame, ATerrainDrawsTheKitsBounceOnItsOwnSlopes)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    struct Solved
    {
        GIKit::Guid guid;
        GIKit::SystemData system;
    };
    const struct
    {
        float x, z; // world, over the centre of a texel of a falling slope
        const char* what;
    } probes[] = {{-6.5f, -3, "Near, chunk 0, its first texel row"},
                  {-6.5f, 3, "Near, chunk 0, its last texel row"},
                  {-2.5f, -1, "Near, chunk 1"},
                  {-3.5f, 1, "Near, chunk 1, the ridge side"},
                  {5, -2.5f, "Far, chunk 0"},
                  {5, 2.5f, "Far, chunk 1"}};
    for (const FrameDevice* device : {&kOpenGL, &kGLES30})
    {
        SCOPED_TRACE(device->name);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(
            RunBuiltGameToFrame("RealtimeGITerrainValleys", "", 3, folder, frame, image, {}, &output, *device));
        GIKit::Runtime kit;
        std::vector<Solved> systems;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(folder / "RealtimeGITerrainValleys_Data" / "Lightmaps"))
        {
            const std::string path = entry.path().string();
            if (path.size() <= 8 || path.compare(path.size() - 8, 8, ".rsc.sse") != 0)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Solved solved;
            std::string error;
            ASSERT_TRUE(GIKit::ReadSystemCoreFile(bytes.data(), bytes.size(), solved.guid, solved.system, error))
                << error;
            for (GIKit::Patch& patch : solved.system.patches)
                patch.albedo = {247 / 255.0f, 247 / 255.0f, 247 / 255.0f};
            ASSERT_TRUE(kit.AddSystem(solved.guid, solved.system));
            // Which patches see each other past the ridges, as the builder wrote it beside the core.
            std::ifstream visibilityIn(path.substr(0, path.size() - 8) + ".vis", std::ios::binary);
            const std::vector<uint8_t> visibilityBytes((std::istreambuf_iterator<char>(visibilityIn)),
                                                       std::istreambuf_iterator<char>());
            GIKit::Visibility visibility;
            ASSERT_TRUE(GIKit::ReadVisibilityFile(visibilityBytes.data(), visibilityBytes.size(), visibility, error))
                << error;
            ASSERT_TRUE(kit.SetSystemVisibility(solved.guid, visibility));
            systems.push_back(solved);
        }
        ASSERT_EQ(4u, systems.size()) << "the two chunks of each terrain";
        GIKit::Light sun;
        sun.direction = {0.91192151f, -0.41036468f, 0};
        const float linear = std::pow((0.8f + 0.055f) / 1.055f, 2.4f); // intensity 0.8 made linear
        sun.color = {linear, linear, linear};
        ASSERT_TRUE(kit.SetLight({1, 1}, sun));
        kit.Update();

        float texels[std::size(probes)] = {};
        for (size_t i = 0; i < std::size(probes); ++i)
        {
            const auto& p = probes[i];
            SCOPED_TRACE(p.what);
            const Solved* owner = nullptr;
            const GIKit::Patch* nearest = nullptr;
            float best = 0.25f; // patches sit over their texels' centres, a unit or more apart
            for (const Solved& solved : systems)
                for (const GIKit::Patch& patch : solved.system.patches)
                {
                    const float d = std::hypot(patch.position.x - p.x, patch.position.z - p.z);
                    if (d < best)
                    {
                        best = d;
                        owner = &solved;
                        nearest = &patch;
                    }
                }
            ASSERT_NE(nearest, nullptr) << "a patch over (" << p.x << ", " << p.z << ")";
            const GIKit::Rgb expected = (*kit.GetSystemOutput(
                owner->guid))[size_t(nearest->texelY) * owner->system.atlasWidth + size_t(nearest->texelX)];
            ASSERT_GT(expected.r, 0.02f) << "the lit slope across the valley bounces onto it";
            texels[i] = expected.r;
            const int x = int(160 + 20 * p.x), y = int(120 - 20 * p.z);
            const uint8_t* pixel = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
            // The texel's RGBM bytes round to a step of its multiplier on top of the frame's own
            // rounding.
            EXPECT_NEAR(expected.r * 255.0f, float(pixel[0]), 4.0f) << "pixel (" << x << ", " << y << ")\n" << output;
            EXPECT_NEAR(expected.g * 255.0f, float(pixel[1]), 4.0f) << "pixel (" << x << ", " << y << ")";
            EXPECT_NEAR(expected.b * 255.0f, float(pixel[2]), 4.0f) << "pixel (" << x << ", " << y << ")";
        }
        // The deeper end of a valley bounces more: a terrain drawn with its rows flipped would
        // show the other end's texels.
        EXPECT_GT(texels[1], texels[0] + 8 / 255.0f) << "Near's first valley, deeper at larger z";
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
}

// Games/RealtimeGISky.json: the two white walls of Games/RealtimeGI.json without a light or
// probes, under a six-sided sky that lights the scene's ambient light and realtime GI's
// environment: black but for its -X face (_RightTex), the warm 4 x 4 Art/SkyWarm.png
// (255, 204, 102). The side wall faces -X, into the warm face, and bounces its light onto the
// back wall. Games/RealtimeGISkyMirrored.json puts the warm face at +X (_LeftTex), behind the side
// wall. The back wall faces -Z, so the render loops' own ambient light on it (from the sky's
// ambient probe, even in x) is the same in both frames: the difference of its pixels is the
// difference of the realtime lightmap alone. The expected texels are the kit's solve of the
// system the builder wrote, with the meta pass's white albedo (247 / 255) and the sky as the
// kit's cube of 8 x 8 texels a face: the warm face's bytes made linear (the frame is in gamma
// space), the rest black.
TEST(PlayerRealtimeGIFrame, ASkyBrighterOnOneSideLightsTheWallFacingItMore)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    const auto toLinear = [](float c) {
        return c <= 0.04045f ? c / 12.92f : c < 1.0f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : std::pow(c, 2.2f);
    };
    const GIKit::Rgb warm = {toLinear(1.0f), toLinear(204 / 255.0f), toLinear(102 / 255.0f)};
    const struct
    {
        const char* game;
        int warmFace; // of the kit's cube: 0 +X, 1 -X
    } games[] = {{"RealtimeGISky", 1}, {"RealtimeGISkyMirrored", 0}};
    const struct
    {
        int texelX, texelY, x, y;
    } probes[] = {{5, 4, 190, 110}, {1, 4, 110, 110}};
    GIKit::Rgb texels[2][2];
    int pixels[2][2][3] = {};
    for (const auto& g : games)
    {
        SCOPED_TRACE(g.game);
        const size_t gameIndex = size_t(&g - games);
        fs::path folder, frame;
        RGBImage image;
        std::string output;
        ASSERT_NO_FATAL_FAILURE(RunBuiltGameToFrame(g.game, "", 3, folder, frame, image, {}, &output));

        std::vector<fs::path> cores;
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(folder / (std::string(g.game) + "_Data") / "Lightmaps"))
            if (entry.path().string().size() > 8 &&
                entry.path().string().compare(entry.path().string().size() - 8, 8, ".rsc.sse") == 0)
                cores.push_back(entry.path());
        ASSERT_EQ(1u, cores.size()) << "one system's core in the data folder";
        std::ifstream in(cores[0], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GIKit::Guid guid;
        GIKit::SystemData system;
        std::string error;
        ASSERT_TRUE(GIKit::ReadSystemCoreFile(bytes.data(), bytes.size(), guid, system, error)) << error;
        for (GIKit::Patch& patch : system.patches)
            patch.albedo = {247 / 255.0f, 247 / 255.0f, 247 / 255.0f};
        GIKit::Runtime kit;
        ASSERT_TRUE(kit.AddSystem(guid, system));
        std::vector<GIKit::Rgb> sky(8 * 8 * 6);
        std::fill(sky.begin() + g.warmFace * 64, sky.begin() + (g.warmFace + 1) * 64, warm);
        ASSERT_TRUE(kit.SetEnvironmentCube(8, sky));
        kit.Update();
        const std::vector<GIKit::Rgb>& atlas = *kit.GetSystemOutput(guid);
        for (size_t i = 0; i < std::size(probes); ++i)
        {
            const auto& p = probes[i];
            texels[gameIndex][i] = atlas[size_t(p.texelY) * system.atlasWidth + size_t(p.texelX)];
            const uint8_t* pixel = &image.rgb[(size_t(p.y) * size_t(image.width) + size_t(p.x)) * 3];
            for (int c = 0; c < 3; ++c)
                pixels[gameIndex][i][c] = pixel[c];
        }
        if (!testing::Test::HasFailure())
            fs::remove_all(folder);
    }
    for (size_t i = 0; i < std::size(probes); ++i)
    {
        const GIKit::Rgb& lit = texels[0][i];
        const GIKit::Rgb& dark = texels[1][i];
        ASSERT_GT(lit.r - dark.r, 0.02f) << "the kit: the wall facing the warm sky bounces it onto texel " << i;
        const float expected[3] = {lit.r - dark.r, lit.g - dark.g, lit.b - dark.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c] * 255.0f, float(pixels[0][i][c] - pixels[1][i][c]), 6.0f)
                << "pixel (" << probes[i].x << ", " << probes[i].y << "), channel " << c;
    }
    EXPECT_GT(pixels[0][0][0] - pixels[1][0][0], pixels[0][1][0] - pixels[1][1][0] + 2)
        << "the back wall takes more of the bounce nearer the side wall";
}
