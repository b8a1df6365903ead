// Movie textures: their entries, their Ogg Theora files and the stored movie texture objects.
#include "Tools/GameBuilder/MovieTextureAssets.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
// An Ogg file starts with a page ("OggS"); a Theora stream's first packet is its identification
// header, 0x80 then "theora", which stands in the file's first page of that stream.
bool StartsAsOgg(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

bool HoldsTheoraVideo(const std::vector<uint8_t>& bytes)
{
    static const uint8_t kTheoraHeader[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
    return std::search(bytes.begin(), bytes.end(), std::begin(kTheoraHeader), std::end(kTheoraHeader)) != bytes.end();
}

// A Vorbis stream's identification header: 0x01 then "vorbis".
bool HoldsVorbisSound(const std::vector<uint8_t>& bytes)
{
    static const uint8_t kVorbisHeader[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
    return std::search(bytes.begin(), bytes.end(), std::begin(kVorbisHeader), std::end(kVorbisHeader)) != bytes.end();
}

// The clip of a movie's sound: named as the movie, with no data of its own (the player's movie
// decoder fills it and sets its channels and rate when the movie texture wakes).
void WriteMovieSoundClip(const std::string& name, int64_t pathID, SerializedFileWriter& file)
{
    ObjectDataBuilder out("AudioClip");
    out.String("m_Name", name, kMetaInnerField);
    out.Int("m_LoadType", 0);
    out.Int("m_Channels", 0);
    out.Int("m_Frequency", 0);
    out.Int("m_BitsPerSample", 16);
    out.Float("m_Length", 0.0f);
    out.Bool("m_IsTrackerFormat", false);
    out.Align();
    out.Int("m_SubsoundIndex", 0);
    out.Bool("m_PreloadAudioData", false);
    out.Bool("m_LoadInBackground", false);
    out.Bool("m_Legacy3D", false);
    out.Align();
    out.Begin("StreamedResource", "m_Resource");
    out.String("m_Source", "", kMetaInnerField);
    out.Align();
    const uint64_t none = 0;
    out.Leaf("UInt64", "m_Offset", &none, sizeof(uint64_t), kMetaInnerField);
    out.Leaf("UInt64", "m_Size", &none, sizeof(uint64_t), kMetaInnerField);
    out.End();
    out.Int("m_CompressionFormat", 0);
    out.Align();
    AddBuiltObject(file, pathID, kClassIDAudioClip, out, kClassIDAudioClip);
}
} // namespace

void ReadMovieTextureAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("movieTextures", "must be an array of movie textures");
    for (const json& entry : given)
    {
        const std::string number = "movie texture #" + std::to_string(game.movieTextures.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'movieTextures'");
        CheckKeys(entry, numbered, KeyTables::kMovieTexture);
        MovieTextureAssetDescription movie;
        movie.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, movie.path, "movie texture", numbered);
        const Place place(number + " ('" + movie.path + "')");
        movie.file = ReadString(entry, "file", place, true);
        if (movie.file.empty())
            place.FailField("file", "must name the Ogg movie file");
        movie.loop = ReadBool(entry, "loop", place, false);
        game.movieTextures.push_back(movie);
    }
}

bool ReadMovieTextureFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    const std::filesystem::path folder = std::filesystem::path(descriptionPath).parent_path();
    for (size_t i = 0; i < game.movieTextures.size(); ++i)
    {
        MovieTextureAssetDescription& movie = game.movieTextures[i];
        const std::string place = descriptionPath + ": movie texture #" + std::to_string(i + 1) + " ('" + movie.path +
                                  "'): field 'file' names '" + movie.file + "', which ";
        std::ifstream stream(folder / movie.file, std::ios::binary);
        movie.bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        if (!stream.is_open() || stream.bad())
        {
            error = place + "cannot be read";
            return false;
        }
        if (movie.bytes.empty())
        {
            error = place + "is empty";
            return false;
        }
        if (!StartsAsOgg(movie.bytes))
        {
            error = place + "is not an Ogg file (it does not start with an Ogg page)";
            return false;
        }
        if (!HoldsTheoraVideo(movie.bytes))
        {
            error = place + "holds no Theora video stream";
            return false;
        }
    }
    return true;
}

int FindMovieTextureIndex(const GameDescription& game, const std::string& path)
{
    const std::string key = StringToLower(path);
    for (size_t i = 0; i < game.movieTextures.size(); ++i)
        if (StringToLower(game.movieTextures[i].path) == key)
            return int(i);
    return -1;
}

// The movie texture's stored form: its name, loop flag, sound clip (for a movie with Vorbis sound,
// written after the movie textures), the Ogg bytes and its colour space (sRGB).
void WriteMovieTextureAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.movieTextures.size(); ++i)
    {
        const MovieTextureAssetDescription& movie = game.movieTextures[i];
        ObjectDataBuilder out("MovieTexture");
        out.String("m_Name", ResourceAssetName(movie.path), kMetaInnerField);
        out.Bool("m_Loop", movie.loop);
        out.Align();
        const bool sound = HoldsVorbisSound(movie.bytes);
        out.PPtr("AudioClip", "m_AudioClip", 0, sound ? MovieSoundClipPathID(game, i) : 0);
        out.ByteVector("m_MovieData", movie.bytes);
        out.Align();
        out.Int("m_ColorSpace", 1);
        AddBuiltObject(file, MovieTextureAssetPathID(game, i), kClassIDMovieTexture, out, kClassIDMovieTexture);
    }
    for (size_t i = 0; i < game.movieTextures.size(); ++i)
        if (HoldsVorbisSound(game.movieTextures[i].bytes))
            WriteMovieSoundClip(ResourceAssetName(game.movieTextures[i].path), MovieSoundClipPathID(game, i), file);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
constexpr KeyInfo kMovieTextureList[] = {
    {"path", "string", "resource path of the movie texture"},
    {"file", "string", "the Ogg Theora file, relative to the description"},
    {"loop", "boolean", "plays again from the start at the end"},
};
} // namespace
const KeyTable KeyTables::kMovieTexture = {"movie texture", "an entry of \"movieTextures\"", kMovieTextureList,
                                           std::size(kMovieTextureList)};
