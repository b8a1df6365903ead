/*
 * Builds the inputs for the GameDescriptionFuzzer and SpriteOutlineFuzzer targets and passes each
 * to the caller's emit function as a target, a name and a byte range. Description seeds are JSON
 * files read from the source tree plus one literal; outline seeds are computed from small shape
 * functions. The byte buffers are locals, so the emitter has to use them before it returns.
 */
#include "Tests/Fuzz/Seeds/DescriptionAndOutlineSeeds.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// A file that cannot be opened gives an empty string rather than an error, and the caller then
// leaves that seed out. Binary mode keeps the line endings as stored.
std::string ReadSeedSource(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

void WriteGameDescriptionSeeds(DescriptionSeedEmitter emit)
{
    const std::string root = KAVRI_SOURCE_ROOT;
    const std::pair<const char*, const char*> files[] = {
        {"orbit", "/Samples/Orbit/game.json"},
        {"round-trip", "/Tools/GameBuilder/Tests/RoundTrip/game.json"},
        {"run-on-load", "/Tools/GameBuilder/Tests/RoundTrip/RunOnLoad.json"},
        {"textures", "/Tools/GameBuilder/Tests/RoundTrip/TextureProbe.json"},
    };
    for (const auto& [name, path] : files)
    {
        const std::string text = ReadSeedSource(root + path);
        if (!text.empty())
            emit("GameDescriptionFuzzer", name, text.data(), text.size());
    }
    // 3e38 lies just under the largest float, about 3.4e38, so it still fits where a little more
    // would overflow.
    const std::string small = R"({"companyName": "S", "productName": "P", "settings": {"timeScale": 1e38},
        "scenes": [{"name": "A", "objects": [{"name": "O", "components": [
            {"type": "Transform", "position": [1, -2.5e-3, 3e38]},
            {"type": "Camera", "near": 0.3, "far": 1000, "fieldOfView": 60},
            {"type": "Light", "intensity": 1, "range": 10}]}]}]})";
    emit("GameDescriptionFuzzer", "small", small.data(), small.size());
}

void WriteSpriteOutlineSeeds(DescriptionSeedEmitter emit)
{
    // Header: width - 1, height - 1, tolerance, extrusion, detail, hole detection and mode.
    struct Shape
    {
        const char* name;
        int width, height;
        unsigned char settings[4];
        bool (*opaque)(int x, int y);
    };
    // The ring keeps pixels more than 4 and less than 10 away from (12, 12), which leaves a hole.
    // The islands are a checkerboard of 4x4 cells that touch only at corners.
    const Shape shapes[] = {
        {"ring",
         24,
         24,
         {0, 1, 156, 3},
         [](int x, int y) {
             const int dx = x - 12, dy = y - 12;
             return dx * dx + dy * dy < 100 && dx * dx + dy * dy > 16;
         }},
        {"islands", 32, 16, {10, 4, 50, 1}, [](int x, int y) { return (x / 4 + y / 4) % 2 == 0; }},
        {"full", 8, 8, {0, 0, 0, 0}, [](int, int) { return true; }},
        {"diagonal", 40, 40, {128, 32, 20, 3}, [](int x, int y) { return x > y; }},
    };
    for (const Shape& shape : shapes)
    {
        std::vector<unsigned char> input = {static_cast<unsigned char>(shape.width - 1),
                                            static_cast<unsigned char>(shape.height - 1)};
        input.insert(input.end(), shape.settings, shape.settings + 4);
        // Pixels go row by row, one byte each. Those outside the shape get 0, 40 or 80: x = 1, y =
        // 0 gives 7 % 3 * 40 = 40.
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                input.push_back(shape.opaque(x, y) ? 255 : static_cast<unsigned char>((x * 7 + y) % 3 * 40));
        emit("SpriteOutlineFuzzer", shape.name, input.data(), input.size());
    }
}
