#pragma once
// The records of procedural materials: plain data the description's reader fills and the writer
// reads (ProceduralMaterialAssets.h: the JSON form, the checks and the stored objects). They are
// part of the game description (GameDescription.h); the header includes no reader or writer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/MaterialRecords.h"

// One input of a procedural graph: its kind as the kit numbers it, the kind scripts see, its
// default and range.
struct ProceduralInputDescription
{
    std::string name;
    std::string label;
    uint8_t kitType = 0;  // the kit's input type (0-3 floats, 4 int, 5 image, 8-10 ints)
    int propertyType = 1; // what scripts see (0 boolean, 1 float, 2-4 vectors, 5-6 colours, 8 texture)
    std::array<float, 4> value{};
    bool clamped = false;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
};

struct ProceduralBindingDescription
{
    int param = 0;
    int component = 0;
    std::string input;
};

struct ProceduralNodeDescription
{
    std::string name;
    uint8_t kind = 0; // ProceduralKit::NodeKind
    std::vector<float> params;
    std::vector<std::string> sources; // node names; empty for none
    std::vector<ProceduralBindingDescription> bindings;
    std::string image; // imageInput only: the image input it shows
};

struct ProceduralOutputDescription
{
    std::string name;     // the generated texture's name
    std::string node;     // the node whose image it is
    std::string property; // the material's texture property that shows it (empty: none)
    int format = 1;       // ProceduralOutputFormat: 0 compressed with alpha, 1 raw with alpha, 2 compressed, 3 raw
};

struct ProceduralMaterialAssetDescription
{
    MaterialAssetDescription material; // path, shader and the shader's other properties
    int loadingBehavior = 1;           // ProceduralLoadingBehavior
    bool readable = false;
    int widthLog2 = 8, heightLog2 = 8;
    int seed = 0;
    std::vector<ProceduralInputDescription> inputs;
    std::vector<ProceduralNodeDescription> nodes;
    std::vector<ProceduralOutputDescription> outputs;
};
