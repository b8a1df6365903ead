#pragma once
// The records of shader assets: plain data the description's reader fills and the writers read
// (ShaderAssets.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h), which includes them; the header includes no reader or writer, so
// the description never reaches one.
#include <cstdint>
#include <string>
#include <vector>

struct ShaderAssetDescription
{
    std::string path;    // the resource path; its last part names the asset
    std::string file;    // a shader-language file, relative to the description's folder
    std::string builtin; // or a built-in shader's name
    std::string text;    // the source, read with the description's files
    std::string name;    // the name the text gives its shader
    // The game's own shader's passes that have programs but none for Direct3D 9 (see
    // ShaderD3D9Programs.h), for the builder's warning.
    std::vector<std::string> passesWithoutD3D9Programs;
};
