#pragma once
// The records of movie textures: plain data the description's reader fills and the writers read
// (MovieTextureAssets.h: the JSON form, the reading and the stored layout). They are part of the
// game description (GameDescription.h), which includes them; the header includes no reader or
// writer, so the description never reaches one.
#include <cstdint>
#include <string>
#include <vector>

struct MovieTextureAssetDescription
{
    std::string path;
    std::string file;
    bool loop = false;
    std::vector<uint8_t> bytes; // the Ogg file, read with the description's files
};
