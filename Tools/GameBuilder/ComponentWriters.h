#pragma once
// The table of the component kinds the builder puts on game objects besides the transform, the
// camera and the scripts: how each is read from a game object's "components" and written into its
// scene's file. A new kind of component is its record, its reader and writer, and a new row of
// the table (type, key table, class ID, reader, writer); the objects hold its records
// (ComponentRecords.h), and the reader, the scene layout, the scene writer and the key reference
// follow the table.
//
// A game object lists its components in the table's order after the transform, the camera and
// the scripts; their path IDs come kind by kind in the table's order after every camera.
#include <cstddef>
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTable.h"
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

// One row: a kind of component. Its records are held by the game objects (ComponentRecords.h);
// the row alone knows their type.
struct ComponentWriter
{
    const char* type; // the "type" of the JSON component and the stored class's name
    // The keys the component accepts: its reader checks them, and the key reference lists the
    // table among the components' in the rows' order.
    const KeyTable* keys;
    int classID;     // the stored object's class ID
    int16_t version; // the stored object's version
    bool single;     // a game object has at most one
    // Reads one component (checked; failures name the place) and adds its record to the object.
    std::function<void(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                       const ComponentReadContext& context, GameObjectDescription& object)>
        read;
    // Writes one of the object's records of this row.
    std::function<void(const ComponentWriteContext& context, const std::any& record, ObjectDataBuilder& out)> write;
};

const std::vector<ComponentWriter>& ComponentWriters();
// The row of the given type, or -1.
int FindComponentWriter(const std::string& type);
// The row's index in the table.
size_t ComponentRowIndex(const ComponentWriter& row);

// Adds a record for a component of the given type (a row's type) to the object, in the table's
// order after the object's other records of that row, and returns it. T is the row's record type.
ComponentRecord& InsertComponentRecord(GameObjectDescription& object, const char* type);
template<class T> T& AddComponent(GameObjectDescription& object, const char* type, T record = T())
{
    return InsertComponentRecord(object, type).payload.emplace<T>(std::move(record));
}
