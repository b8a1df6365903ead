#pragma once
// The table of the component kinds the builder puts on game objects besides the transform, the
// camera and the scripts: how each is read from a game object's "components" and written into its
// scene's file. A new kind of component is a new row of the table (and its data in
// GameObjectDescription); the reader, the scene layout and the scene writer follow the table.
//
// A game object lists its components in the table's order after the transform, the camera and
// the scripts; their path IDs come kind by kind in the table's order after every camera.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/SceneLayout.h"

class ObjectDataBuilder;
class SerializedFileWriter;

// What a row's reader may look at beside the component's JSON.
struct ComponentReadContext
{
    const GameDescription& game;
    const SceneDescription& scene; // the objects read so far and the scene's flare assets
};

// What a row's writer may look at: the game object it writes for and the file it writes into.
struct ComponentWriteContext
{
    const GameDescription& game;
    const SceneDescription& scene;
    const SceneLayout& layout;
    SerializedFileWriter& file;
    int32_t resourcesFileIndex; // the file's index of "resources.assets" (0 without resources)
    size_t object;              // the game object's index in the scene
    int64_t gameObject;         // its path ID

    const GameObjectDescription& Object() const { return scene.objects[object]; }
    // The file index of the named file, added to the file's externals when not there yet.
    int32_t ExternalFileIndex(const char* name) const;
};

struct ComponentWriter
{
    const char* type; // the "type" of the JSON component and the stored class's name
    int classID;      // the stored object's class ID
    int16_t version;  // the stored object's version
    bool single;      // a game object has at most one
    // How many of this kind the object has.
    size_t (*count)(const GameObjectDescription& object);
    // Reads one component (checked; failures name the place) and adds it to the object.
    void (*read)(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                 const ComponentReadContext& context, GameObjectDescription& object);
    // Writes the object's element-th component of this kind.
    void (*write)(const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out);
};

const std::vector<ComponentWriter>& ComponentWriters();
// The row of the given type, or -1.
int FindComponentWriter(const std::string& type);
