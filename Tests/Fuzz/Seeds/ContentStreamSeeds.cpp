// Seeds of the content stream target: plain and LZMA streams of a small bundle, one with two
// levels, each behind the mode byte (a cut in the middle, with and without an expected CRC).
#include "Tests/Fuzz/Seeds/ContentStreamSeeds.h"

#include "Tools/ContentStreamWriter/ContentStreamWriter.h"

void WriteContentStreamSeeds(ContentStreamSeedEmitter emit)
{
    using namespace ContentStreamWriter;
    const std::vector<StreamFile> files = {
        {"CAB-0011223344556677", std::string(200, 'b') + "bundle"}, {"CAB-0011223344556677.resS", "texels"}, {"e", ""}};
    const Bytes data = MakeUncompressedData(files);
    HeaderFields twoLevels;
    twoLevels.levels = {{40, 40}, {uint32_t(data.size()), uint32_t(data.size())}};
    const struct
    {
        const char* name;
        Bytes stream;
        uint8_t mode;
    } seeds[] = {
        {"plain", MakeStream(files, false), 0x40},
        {"compressed", MakeStream(files, true), 0x40},
        {"compressed-crc", MakeStream(files, true), 0xC0},
        {"plain-two-levels", MakeStream(files, false, twoLevels), 0x10},
    };
    for (const auto& seed : seeds)
    {
        Bytes input{seed.mode};
        input.insert(input.end(), seed.stream.begin(), seed.stream.end());
        emit("ContentStreamFuzzer", seed.name, input.data(), input.size());
    }
}
