// Occlusion images made with the kit's writer: rooms with doors, a grid of cells, an image
// without objects; each with the header as written and with the bit that repairs it, and with
// portals closed.
#include "Tests/Fuzz/Seeds/OcclusionSeeds.h"

#include <vector>
#include "External/Occlusion/OcclusionDataWriter.h"

namespace
{
// Four rooms in a row along z, from 0 to 40, with one object in the middle of each and a door in
// each of the three shared walls.
std::vector<uint8_t> RoomsWithDoors()
{
    OcclusionKit::DataWriter writer;
    for (int room = 0; room < 4; ++room)
        writer.AddCell(OcclusionKit::Box{{-10, -10, 10.0f * float(room)}, {10, 10, 10.0f * float(room + 1)}});
    for (int room = 0; room < 4; ++room)
    {
        const float z = 10.0f * float(room) + 5;
        writer.AddObject(room, uint32_t(room), OcclusionKit::Box{{-1, -1, z - 1}, {1, 1, z + 1}});
    }
    for (int door = 0; door < 3; ++door)
    {
        const float z = 10.0f * float(door + 1);
        // Portal ids start at 4 because the objects took 0 to 3. Door 1 lies at z = 20 and joins
        // cells 1 and 2; its box runs from 19.5 to 20.5, so it reaches into both.
        writer.AddPortal(4 + door, uint32_t(door), uint32_t(door + 1),
                         OcclusionKit::Box{{-2, -5, z - 0.5f}, {2, 5, z + 0.5f}});
    }
    // The list names the doors crossed, counted from 0 and not by their ids: room 0 sees room 3
    // through doors 0, 1 and 2. Sights have a direction, and only some pairs get one.
    writer.AddSight(0, 1, {0});
    writer.AddSight(0, 2, {0, 1});
    writer.AddSight(0, 3, {0, 1, 2});
    writer.AddSight(1, 0, {0});
    writer.AddSight(3, 2, {2});
    return writer.Write();
}

std::vector<uint8_t> CellGrid()
{
    OcclusionKit::DataWriter writer;
    const float origin[3] = {-20, 0, -20};
    writer.AddCellGrid(4, 4, 10, 8, origin, 1);
    // 24 objects for 16 cells: the last eight wrap round to cells 0 to 7 and lie exactly on the
    // first eight. Objects 5 and 21 both go to cell 5 at x = -8, z = -8.
    for (int i = 0; i < 24; ++i)
    {
        const float x = -20 + float(i % 4) * 10 + 2, z = -20 + float(i / 4 % 4) * 10 + 2;
        writer.AddObject(i, uint32_t(i % 16), OcclusionKit::Box{{x, 0, z}, {x + 1, 2, z + 1}});
    }
    return writer.Write();
}

std::vector<uint8_t> WithoutObjects()
{
    OcclusionKit::DataWriter writer;
    writer.AddCell(OcclusionKit::Box{{0, 0, 0}, {1, 1, 1}});
    return writer.Write();
}
} // namespace

void WriteOcclusionSeeds(OcclusionSeedEmitter emit)
{
    struct Seed
    {
        const char* name;
        std::vector<uint8_t> image;
    };
    // Each image is built once and then copied behind every mode byte, which makes twelve seeds.
    const Seed seeds[] = {
        {"rooms-with-doors", RoomsWithDoors()}, {"cell-grid", CellGrid()}, {"one-cell-no-objects", WithoutObjects()}};
    for (const Seed& seed : seeds)
        for (uint8_t mode : {0, 1, 7, 9})
        {
            std::vector<uint8_t> input(1, mode);
            input.insert(input.end(), seed.image.begin(), seed.image.end());
            emit("OcclusionDataFuzzer", std::string(seed.name) + "-mode" + std::to_string(int(mode)), input.data(),
                 input.size());
        }
}
