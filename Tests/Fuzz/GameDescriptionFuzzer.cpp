// One input is a game's JSON description, read by the game builder's reader as a file of that
// name would be. Whatever the text, the reader answers a game or a fault naming where it lies:
// an exception escaping it (a number beyond range, a value of the wrong kind reached without a
// check) ends the run, as it would end the builder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int TestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameDescription game;
    std::string error;
    if (!ReadGameDescription(text, "fuzz.json", game, error) && error.rfind("fuzz.json: ", 0) != 0)
        std::abort(); // every fault names the file
    return 0;
}

KAVRI_FUZZ_TARGET(GameDescriptionFuzzer, nullptr, TestOneInput);
