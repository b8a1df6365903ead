// The real kavri-player process on data folders written by kavri-game-builder: a game of two
// scenes in batch mode until a close request (SIGTERM), the sample game that quits by itself,
// scripts that load levels in every way, a legacy clip that drives script fields and swaps a
// sprite, a player stuck in a script that a close request still ends, and the start-up failures
// a user can cause, each with its exit code and message.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/VirtualXServer.h"

namespace fs = std::filesystem;

namespace
{
// Bounds for a hung player; a healthy one takes a small part of them.
constexpr std::chrono::seconds kStartBound(60);
constexpr std::chrono::seconds kExitBound(30);

class PlayerEndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder =
            fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_Player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), "Orbit");
        ASSERT_FALSE(m_Player.empty());
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    fs::path DataFolder() const { return m_Folder / "Orbit_Data"; }
    // Writes the data folder of a game description with the game builder.
    void BuildGame(const char* description = KAVRI_END_TO_END_GAME)
    {
        std::string output;
        ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, description, DataFolder().string(), output)) << output;
    }

    fs::path m_Folder;
    std::string m_Player;
};

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file's text once it holds text, or whatever it holds when the start bound passes.
std::string WaitForFileText(const std::string& path, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    std::string contents = ReadText(path);
    while (contents.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        usleep(20 * 1000);
        contents = ReadText(path);
    }
    return contents;
}
} // namespace

TEST_F(PlayerEndToEndTest, AGameRunsInBatchModeAndLogsToTheLogFile)
{
    BuildGame();
    const std::string logFile = (m_Folder / "player.log").string();
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-logfile", logFile})) << player.Output();
    // The first frame's line goes to the log file: wait for the file to hold it.
    const std::string log = WaitForFileText(logFile, "First frame completed");
    ASSERT_NE(std::string::npos, log.find("First frame completed")) << log << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << log << player.Output();
    const std::string whole = ReadText(logFile);
    EXPECT_NE(std::string::npos, whole.find("Initialize engine version")) << whole;
    // The engine assembly was loaded from the data folder the tool wrote, which carries its
    // documentation file beside it.
    EXPECT_NE(std::string::npos, whole.find("Orbit_Data/Managed/KavriEngine.dll")) << whole;
    EXPECT_TRUE(fs::is_regular_file(DataFolder() / "Managed" / "KavriEngine.xml"));
}

TEST_F(PlayerEndToEndTest, ACloseRequestEndsTheGameCleanlyWithExitCodeZero)
{
    BuildGame();
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
}

// "-screenshot" in batch mode says once that nothing can be captured; a frame the player never
// reaches is named when it stops.
TEST_F(PlayerEndToEndTest, AScreenshotThatCannotBeTakenIsSaidOnce)
{
    BuildGame();
    const std::string file = (m_Folder / "never.png").string();
    {
        PlayerProcess player;
        ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog", "-screenshot", file, "2"})) << player.Output();
        ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
        player.Signal(SIGTERM);
        EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
        const std::string output = player.Output();
        const std::string line = "-screenshot: batch mode has no screen to capture; '" + file + "' is not written";
        EXPECT_EQ(output.find(line), output.rfind(line)) << output;
        EXPECT_NE(std::string::npos, output.find(line)) << output;
        EXPECT_EQ(std::string::npos, output.find("Screenshot of frame")) << output;
    }
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
    VirtualXServer server(320, 240);
    ASSERT_TRUE(server.Started());
    setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
    setenv("DISPLAY", server.Display().c_str(), 1);
    PlayerProcess player;
    const bool started = player.Start(m_Player, {"-screen-width", "160", "-screen-height", "120", "-screen-fullscreen",
                                                 "0", "-nolog", "-screenshot", file, "100000"});
    const bool ran = started && player.WaitForOutput("First frame completed", kStartBound);
    player.Signal(SIGTERM);
    const int exitCode = started ? player.WaitForExit(kExitBound) : -1;
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(ran) << player.Output();
    EXPECT_EQ(0, exitCode) << player.Output();
    EXPECT_NE(std::string::npos, player.Output().find("before frame 100000; '" + file + "' was not written"))
        << player.Output();
}

TEST_F(PlayerEndToEndTest, AudioStartsInBatchModeAndRecordsItsSilentMixAtGameTime)
{
    BuildGame();
    const std::string mix = (m_Folder / "mix.wav").string();
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog", "-audio-output-wav", mix})) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
    EXPECT_EQ(std::string::npos, player.Output().find("Audio kit")) << player.Output();
    // A float WAV file of whole blocks of the kit's 1024 stereo frames, as many as the game's time
    // adds up to (the first frame mixes one), and nothing plays in this game, so every sample is 0.
    const std::string bytes = ReadText(mix);
    ASSERT_GT(bytes.size(), 58u + 1024u * 8u);
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ((bytes.size() - 58) % (1024 * 8), 0u);
    EXPECT_EQ(bytes.find_first_not_of('\0', 58), std::string::npos);
}

TEST_F(PlayerEndToEndTest, TheSampleGameRunsThroughTheScriptingApiAndQuitsByItself)
{
    BuildGame(KAVRI_SAMPLE_GAME);
    const std::string mix = (m_Folder / "mix.wav").string();
    PlayerProcess player;
    ASSERT_TRUE(player.Start(
        m_Player, {"-batchmode", "-nolog", "-audio-output-wav", mix, "-replay-input", KAVRI_SAMPLE_DEMO_KEYS}))
        << player.Output();
    // The director loads the second scene after three seconds of real time; there the demo's
    // keys roll the ball and press Escape, and the game quits: no close request is needed.
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    // The scripts log through Debug.Log, with the log binding as the entry's source; the almanac
    // is a text asset among the game's resources.
    for (const char* line :
         {"[Orbit] SceneDirector#", ": Awake", ": Start", "orbits at radius 10, 45 degrees per second",
          "update 30:", "Spinner#", "in scene 'Solar': loading scene 'Rest'", "level 1 'Rest' loaded",
          "escape pressed in scene 'Rest': quitting", ": frame time: ", "read 'Almanac': 103 bytes, 2 lines",
          "almanac: Orbit almanac", "clip 'Bob': 2 seconds at 30 frames a second", "eased halfway: 0.5",
          "SceneDirector", "OnDisable after", "the pulse of Sun beat ",
          "Filename: artifacts/generated/common/runtime/KavriEngineDebug",
          // The rendering bindings: a camera a script moves, a material's own copy whose colour a
          // script animates, a mesh and a line made at run time, sprites made from a texture, a
          // camera drawing into a render texture shown on a quad, and a screenshot request.
          "CameraRig#", "the camera moved to", "animates the colour of material 'Planet (Instance)'",
          "built mesh 'Ring' of 96 vertices and 192 triangles", "draws a line through 65 points at radius 10",
          "placed 3 sprites of 32x32 pixels", "shows camera 'SpyCamera' on 'Monitor' through a 128x128 render texture",
          "no screenshot in 'orbit-solar.png': the null graphics device draws no screen",
          // The physics bindings: a script nudges the top crate of a stack with a velocity and an
          // impulse, reads the settings and the mass, and after a second of fixed steps reads where
          // the physics put the crates: stacked on the floor, asleep.
          "[CrateStack] 3 crates, gravity -9.81, top crate mass 1.0", "[CrateStack] crate 0 rests at y -0.50 (asleep)",
          "[CrateStack] crate 1 rests at y 0.50 (asleep)", "[CrateStack] crate 2 rests at y 1.50 (asleep)",
          // The audio bindings: the sun's source plays, pauses, resumes, stops and is scheduled by
          // a script, which reads its output and the spectrum heard in the sun's reverb zone; a
          // clip made with a PCM reader plays as a one-shot.
          "chime playing: True, clip 'Chime' of 11025 samples at 22050 Hz", "chime paused at ",
          "chime resumed, its last output peaks at ",
          "the sun's reverb zone: preset Room, radii 20 to 40; the heard spectrum peaks at more than 0",
          "chime stopped, then scheduled 0.1 s ahead; playing: True",
          "made clip 'Tone' of 4410 samples; its reader was called 2 times",
          // The arena's demo: its keys, through the player's input path and the input axes, roll
          // the ball through the goal into the backstop, whose knock plays, into the corner goal
          // and off the edge, from where it comes back to the start, and past the crates into the
          // last goal, which ends the round before its clock does.
          "the arena's 3 goals start at score 0 in load 1 of the arena", "goal: score 1 ('Goal')",
          "knocked 'Backstop' at ", "; the knock plays: True", "goal: score 2 ('Goal In The Corner')",
          "the ball fell off the edge: back at the start", "goal: score 3 ('Goal Past The Crates')",
          "all 3 goals scored in "})
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("script on this Behaviour is missing")) << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
    // The batch demo asks for no screenshot it cannot take, so it logs no failure to take one.
    EXPECT_EQ(std::string::npos, output.find("Failed to capture screen shot")) << output;
    // The chime and the script's tone reach the recorded mix: some of its float samples are not 0.
    const std::string bytes = ReadText(mix);
    ASSERT_GT(bytes.size(), 58u + 1024u * 8u);
    EXPECT_NE(bytes.find_first_not_of('\0', 58), std::string::npos);
}

TEST_F(PlayerEndToEndTest, ScriptsLoadLevelsInEveryWayAndEachLoadedLevelsScriptsRun)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/Levels.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    // The last level's script quits: no close request is needed.
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    // A single load by name, an additive one by index, an asynchronous single load, an
    // asynchronous additive one; additive levels keep the level index and name and get no
    // "OnLevelWasLoaded". The first level's script sets the capture frame rate in Awake, and game
    // time steps by it from the first frame on.
    const char* const kInOrder[] = {"[Levels] First: Start in level 0 'Start'",
                                    "[Levels] First: game time 0.5 at 4 frames a second",
                                    "[Levels] First: load Middle",
                                    "[Levels] Second: Awake",
                                    "[Levels] Second: OnLevelWasLoaded 1",
                                    "[Levels] Second: Start in level 1 'Middle'",
                                    "[Levels] Second: additiveIndex 2",
                                    "[Levels] Third: Awake",
                                    "[Levels] Third: Start in level 1 'Middle'",
                                    "[Levels] Third: async End",
                                    "[Levels] Fourth: Awake",
                                    "[Levels] Fourth: OnLevelWasLoaded 3",
                                    "[Levels] Fourth: Start in level 3 'End'",
                                    "[Levels] Fourth: additiveAsync Tail",
                                    "[Levels] Fifth: Awake",
                                    "[Levels] Fifth: Start in level 3 'End'",
                                    "[Levels] Fifth: quit"};
    size_t at = 0;
    for (const char* line : kInOrder)
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << output;
        at = found;
    }
    EXPECT_NE(std::string::npos, output.find("[Levels] Fourth: done additiveAsync Tail")) << output;
    for (const char* absent : {"Third: OnLevelWasLoaded", "Fifth: OnLevelWasLoaded", "First: OnLevelWasLoaded",
                               "script on this Behaviour is missing", "Exception", "couldn't be loaded"})
        EXPECT_EQ(std::string::npos, output.find(absent)) << absent << "\n" << output;
}

TEST_F(PlayerEndToEndTest, ALegacyClipDrivesScriptFieldsAndSwapsASprite)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/AnimatedFields.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    // The probe script quits by itself once the clip reaches 0.8 s.
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    // Games/AnimatedFields.json: speed runs from 0 to 2 and lean.y from 0 to -1 over the clip's
    // first second (straight lines); glowing is 0 until 0.5 s and 1 from 0.6 s; the sprite is Disc
    // before 0.5 s and Tile from then on.
    for (const char* line : {"[Curves] t=0.30 speed=0.60 lean.y=-0.30 glowing=False sprite=Disc",
                             "[Curves] t=0.80 speed=1.60 lean.y=-0.80 glowing=True sprite=Tile"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

TEST_F(PlayerEndToEndTest, AScriptEmitsMovesAndReadsBackParticles)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/ParticleScripting.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    // The probe script quits by itself after reading the particles back.
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    // Games/ParticleScripting.json: five particles emitted from script (no speed, no gravity, a
    // 50 s life), placed at x 0 to 4 with sizes 0.25 to 1.25 through SetParticles, and read back
    // two frames later, after the frame's particle update, where they were put.
    for (const char* line : {"[Particles] emitted=5 alive=True", "[Particles] set=5",
                             "[Particles] read=5 (0.00 0.25) (1.00 0.50) (2.00 0.75) (3.00 1.00) (4.00 1.25)"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

TEST_F(PlayerEndToEndTest, ParticlesFallingOnAColliderSendOnParticleCollisionWithTheirEvents)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/ParticleCollisions.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    // The probe script quits at the first message (or after 200 frames without one).
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    // Games/ParticleCollisions.json: five particles (one burst, no speed, no shape) fall from y 1
    // onto the top of a box collider at y 0; the world collision reaches the physics scene
    // through its raycast interface, and after the frame's particle pass the system's object hears
    // of the floor once, with the five events of that pass: the contact on the top face, the
    // normal up, the velocity before the bounce downwards, and the floor's collider. The handler
    // destroys both objects while the floor's message of the same pass is still queued: the
    // player skips it and goes on.
    const char* line = "[ParticleCollision] from=Floor events=5 y=0.00 normal.y=1.00 falling=True collider=Floor";
    EXPECT_NE(std::string::npos, output.find(line)) << output;
    EXPECT_NE(std::string::npos, output.find("[ParticleCollision] destroyed in the handler")) << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

// Games/ParticlePairs.json: twenty particles in a row across x -4 to 4 fall from y 1 together
// onto a floor made of two box colliders side by side (x below and above 0). Each collider the
// pass's events name makes one pair of messages: the system's object hears of the floor twice,
// the floor of the system twice.
TEST_F(PlayerEndToEndTest, ParticleCollisionMessagesComeInPairsPerCollidedComponent)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/ParticlePairs.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    EXPECT_NE(std::string::npos,
              output.find("[ParticlePairs] sparks heard=2 from Floor Floor; floor heard=2 from Sparks Sparks"))
        << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

TEST_F(PlayerEndToEndTest, LegacyParticlesBounceOffAColliderAndBothObjectsHearOfIt)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/LegacyParticleCollisions.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    // Games/LegacyParticleCollisions.json: a one-shot ellipsoid emitter of three particles at y 1,
    // falling at 5 units a second onto the top of a box collider at y 0; its world particle
    // collider casts each particle's path through the physics scene and bounces it (bounce 0.5:
    // up at 2.5). After the pass the emitter's object hears of the floor, its particles already
    // rising, then the floor of the emitter's object; the floor's handler destroys the emitter's
    // object while the pass's other messages are still queued: they are skipped.
    const std::string first = "[LegacyParticleCollision] from=Floor rising=True";
    const std::string second = "[LegacyParticleCollision] floor from=Sparks";
    const std::string last = "[LegacyParticleCollision] emitter destroyed in a handler";
    const size_t a = output.find(first), b = output.find(second), c = output.find(last);
    ASSERT_NE(std::string::npos, a) << output;
    ASSERT_NE(std::string::npos, b) << output;
    ASSERT_NE(std::string::npos, c) << output;
    EXPECT_LT(a, b) << "the particles' own object hears first";
    EXPECT_LT(b, c);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

namespace
{
// One "[Animator]" line of Games/Scripts/AnimatorProbe.cs.
struct AnimatorProbeLine
{
    int frame = 0;
    std::string state;
    float time = 0, transition = 0, clipWeight = 0, armX = 0;
};

std::vector<AnimatorProbeLine> ReadAnimatorProbeLines(const std::string& output)
{
    std::vector<AnimatorProbeLine> lines;
    for (size_t at = output.find("[Animator] "); at != std::string::npos; at = output.find("[Animator] ", at + 1))
    {
        AnimatorProbeLine line;
        char state[16] = {};
        if (std::sscanf(output.c_str() + at, "[Animator] frame=%d state=%15s t=%f w=%f clip=%f arm=%f", &line.frame,
                        state, &line.time, &line.transition, &line.clipWeight, &line.armX) == 6)
        {
            line.state = state;
            lines.push_back(line);
        }
    }
    return lines;
}
} // namespace

// Games/AnimatorWalk.json: the Arm's x is 0.5 + 2t in Idle (looping over one second) and 5 in
// Walk; from the fourth frame "Go" starts the half-second transition to Walk. Every frame the
// Arm sits where Idle's curve at the state's time and Walk's value, blended by the transition's
// weight, put it, and the current clip weighs what the transition leaves it; Walk alone plays at
// the end. Idle's animation event reaches the script once, and its "OnAnimatorMove" every frame.
// A twin character plays an override controller of the same controller.
TEST_F(PlayerEndToEndTest, AScriptDrivesAnAnimatorWhosePoseFollowsTheCurvesAndTheTransition)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/AnimatorWalk.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    const std::vector<AnimatorProbeLine> lines = ReadAnimatorProbeLines(output);
    ASSERT_EQ(lines.size(), 12u) << output;
    bool blended = false;
    for (const AnimatorProbeLine& line : lines)
    {
        SCOPED_TRACE(line.frame);
        const float w = line.transition;
        if (line.state == "Idle")
        {
            const float idle = 0.5f + 2.0f * (line.time - std::floor(line.time));
            EXPECT_NEAR(line.armX, (1.0f - w) * idle + w * 5.0f, 2e-3f);
            EXPECT_NEAR(line.clipWeight, 1.0f - w, 2e-4f);
            blended = blended || (w > 0.0f && w < 1.0f);
        }
        else
        {
            EXPECT_EQ(line.state, "Walk");
            EXPECT_NEAR(line.armX, 5.0f, 1e-4f);
        }
    }
    EXPECT_TRUE(blended) << output;
    EXPECT_EQ(lines.front().state, "Idle");
    EXPECT_GT(lines.front().time, 0.0f);
    EXPECT_EQ(lines.back().state, "Walk") << output;
    // Idle's event at 0.5 s fires once, in the fifth frame's pass (Idle at 0.5, the transition
    // at 0.2), with the state and clip that played it.
    const char* event = "[AnimatorEvent] frames=4 byAnimator=True idle=True weight=0.80";
    EXPECT_NE(std::string::npos, output.find(event)) << output;
    EXPECT_EQ(output.find("[AnimatorEvent]"), output.rfind("[AnimatorEvent]")) << output;
    // The script's "OnAnimatorMove" takes over the root motion: once per evaluation, before the
    // frame's LateUpdate.
    for (int frame = 0; frame < 12; ++frame)
    {
        const std::string move = "[AnimatorMove] frames=" + std::to_string(frame) + " delta=0.00";
        EXPECT_NE(std::string::npos, output.find(move)) << move << "\n" << output;
    }
    EXPECT_EQ(std::string::npos, output.find("[AnimatorMove] frames=12")) << output;
    // The StateLogger behaviours of Idle and Walk (a copy each for this Animator) hear their
    // states on layer 0: Idle entered at the first evaluation and updated until the transition
    // started in the fourth frame's pass ends five frames later; Walk entered as it starts; in
    // the frame it ends Idle's exit comes before Walk's update.
    std::vector<std::string> expected = {"frames=0 Enter Idle"};
    for (int frame = 1; frame <= 11; ++frame)
    {
        const std::string at = "frames=" + std::to_string(frame) + " ";
        if (frame <= 7)
            expected.push_back(at + "Update Idle");
        if (frame == 8)
            expected.push_back(at + "Exit Idle");
        if (frame >= 3)
            expected.push_back(at + (frame == 3 ? "Enter Walk" : "Update Walk"));
    }
    std::vector<std::string> heard;
    for (size_t at = output.find("[Behaviour] "); at != std::string::npos; at = output.find("[Behaviour] ", at + 1))
    {
        const size_t start = at + std::strlen("[Behaviour] ");
        const size_t layer = output.find(" layer=0", start);
        heard.push_back(output.substr(start, layer == std::string::npos ? 0 : layer - start));
    }
    EXPECT_EQ(heard, expected) << output;
    EXPECT_NE(std::string::npos, output.find("[Behaviours] loggers=2 first=True")) << output;
    // The twin plays an override controller of the Hero's whose Idle clip is Walk's: its Arm
    // stands where Walk puts it, and its controller's clips start with Walk.
    EXPECT_NE(std::string::npos, output.find("[Twin] arm=5.0000 clips=2 first=Walk override=True")) << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

// Games/AnimatorAvatar.json: three Animators answer about their avatars. The humanoid Hero's
// bones hang below Hero/Model, its avatar root; its left ankle stands 1 - 0.05 - 0.45 - 0.42 =
// 0.08 above the sole, the right 1 - 0.05 - 0.45 - 0.40 = 0.10; its mapped bones are found, the
// jaw, thumb and bone 54 are not; its skeleton's transforms are bones, its own transform and a
// prop are not; in its IK layer's pass its left knee's hint is the knee. The Crate's generic avatar
// has a root-motion bone, the Plain Animator no avatar.
TEST_F(PlayerEndToEndTest, AnimatorsAnswerAboutTheirAvatarsAndBones)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/AnimatorAvatar.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    for (const char* line :
         {"[Avatar] Hero human=True optimizable=True rootMotion=False left=0.080 right=0.100 root=Model hips=Hips "
          "jaw=null leftFoot=LFoot rightHand=RHand thumb=null outside=null",
          "[AvatarBones] foot=True model=True hero=False prop=False null=False",
          "[Avatar] Crate human=False optimizable=True rootMotion=True left=0.000 right=0.000 root=Crate hips=null "
          "jaw=null lid=True",
          "[Avatar] Plain human=False optimizable=False rootMotion=False left=0.000 right=0.000 root=Plain hips=null "
          "jaw=null",
          // The IK layer's callback finds the hints taken from this frame's knees.
          "[AvatarIK] layer=0 hintToKnee=0.00"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

// Games/RootMotionBone.json: the walker's generic avatar takes its root motion from its Body,
// whose clip moves it 2 units a second along x, looping each second. The walker moves by the
// Body's movement, 2 units from 0.5 s to 1.5 s across the wrap, and the Body stays on the
// walker's origin (without the rebase it would run ahead at twice the speed and jump back at the
// wrap).
TEST_F(PlayerEndToEndTest, AGenericAvatarsRootMotionBoneMovesItsAnimatorsObject)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/RootMotionBone.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    float walker[2] = {0, 0}, body[2] = {1, 1};
    const char* formats[2] = {"[RootBone] t=0.50 walker=%f body=%f", "[RootBone] t=1.50 walker=%f body=%f"};
    for (int i = 0; i < 2; ++i)
    {
        const size_t at = output.find(std::string(formats[i]).substr(0, 18));
        ASSERT_NE(std::string::npos, at) << output;
        ASSERT_EQ(2, std::sscanf(output.c_str() + at, formats[i], &walker[i], &body[i])) << output;
        EXPECT_NEAR(body[i], 0.0f, 0.011f) << output;
    }
    EXPECT_NEAR(walker[1] - walker[0], 2.0f, 0.021f) << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

// Games/RootMotion2D.json: an Animator whose clip moves its root 2 units a second along x, on a
// dynamic 2D body without gravity: the body takes the root motion as its velocity (2, 0), and
// after twenty frames of 0.02 s it has come about 0.8 along x (the first frame binds).
TEST_F(PlayerEndToEndTest, AnAnimatorsRootMotionMovesA2DBodyByVelocity)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/RootMotion2D.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    EXPECT_EQ(0, player.WaitForExit(kStartBound)) << player.Output();
    const std::string output = player.Output();
    const size_t at = output.find("[RootMotion2D] ");
    ASSERT_NE(std::string::npos, at) << output;
    float vx = 0, vy = 0, x = 0;
    ASSERT_EQ(3, std::sscanf(output.c_str() + at, "[RootMotion2D] velocity=%f,%f x=%f", &vx, &vy, &x)) << output;
    EXPECT_NEAR(vx, 2.0f, 0.05f) << output;
    EXPECT_NEAR(vy, 0.0f, 0.01f) << output;
    EXPECT_NEAR(x, 0.8f, 0.1f) << output;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << output;
}

TEST_F(PlayerEndToEndTest, ThePreloadedPluginsLoadAtStartUpAndLearnOfTheDevicesEvents)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/Plugins.json");
    fs::create_directories(DataFolder() / "Plugins");
    fs::copy_file(KAVRI_DEVICE_EVENT_PROBE, DataFolder() / "Plugins" / "DeviceEventProbe.so");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("First frame completed", kStartBound)) << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.WaitForExit(kExitBound)) << player.Output();
    // Loaded with the settings, before the device exists; told of the null device's creation
    // and of its shutdown. A plug-in the game does not ship is passed over.
    const std::string output = player.Output();
    size_t at = 0;
    for (const char* line :
         {"[probe] loaded", "Initialize engine version", "[probe] device event 0, renderer 4, no native device",
          "First frame completed", "[probe] device event 1, renderer 4, no native device"})
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << output;
        at = found;
    }
}

TEST_F(PlayerEndToEndTest, ACloseRequestEndsAPlayerStuckInAScript)
{
    BuildGame(KAVRI_END_TO_END_GAMES "/Hang.json");
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
    ASSERT_TRUE(player.WaitForOutput("[Levels] Spinner: hang", kStartBound)) << player.Output();
    // The stuck frame never takes the request; a second request before it is taken ends the
    // process at once (the first alone would after its grace time). The same signal within a
    // second of the first counts as that request delivered twice, so the second one waits longer.
    player.Signal(SIGTERM);
    player.WaitForOutput("not answered in time", std::chrono::milliseconds(1500));
    player.Signal(SIGTERM);
    EXPECT_EQ(128 + SIGTERM, player.WaitForExit(kExitBound)) << player.Output();
    EXPECT_NE(std::string::npos, player.Output().find("The close request was not answered in time")) << player.Output();
}

namespace
{
struct StartupFault
{
    const char* what;
    bool fromWrittenGame; // the fault is made in a complete data folder the builder wrote
    // Prepares the data folder (absent, empty, damaged ...).
    void (*prepare)(const fs::path& dataFolder);
    const char* message;
};

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// A folder without "mainData" is no data folder at all; the runtime loads before "mainData" is
// read, so damaged "mainData" files are tried in otherwise complete folders.
const StartupFault kStartupFaults[] = {
    {"no data folder", false, [](const fs::path&) {},
     "There should be 'Orbit_Data'\r\nfolder next to the executable (or one named 'Data')"},
    {"an empty data folder", false, [](const fs::path& data) { fs::create_directories(data); },
     "Data folder not found"},
    {"a data folder without mainData", true, [](const fs::path& data) { fs::remove(data / "mainData"); },
     "Data folder not found"},
    {"a data folder without its runtime", true, [](const fs::path& data) { fs::remove_all(data / "Mono"); },
     "Failed to load mono"},
    {"a mainData that is not a serialized file", true,
     [](const fs::path& data) { WriteFile(data / "mainData", std::string(4096, 'x')); }, "Failed to initialize player"},
    {"an empty mainData", true, [](const fs::path& data) { WriteFile(data / "mainData", std::string()); },
     "Failed to initialize player"},
    {"a truncated mainData", true,
     [](const fs::path& data) {
         std::ifstream whole(data / "mainData", std::ios::binary);
         std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
         whole.close();
         WriteFile(data / "mainData", bytes.substr(0, bytes.size() / 3));
     },
     "Failed to initialize player"},
};
} // namespace

TEST_F(PlayerEndToEndTest, StartUpFaultsEndWithExitCodeOneAndTheirMessage)
{
    for (const StartupFault& fault : kStartupFaults)
    {
        SCOPED_TRACE(fault.what);
        fs::remove_all(DataFolder());
        if (fault.fromWrittenGame)
            BuildGame();
        fault.prepare(DataFolder());
        PlayerProcess player;
        ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog"})) << player.Output();
        EXPECT_EQ(1, player.WaitForExit(kExitBound)) << player.Output();
        const std::string output = player.Output();
        EXPECT_NE(std::string::npos, output.find(fault.message)) << output;
        EXPECT_EQ(output.find(fault.message), output.rfind(fault.message)) << "said more than once:\n" << output;
    }
}
