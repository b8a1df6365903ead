#pragma once
// Movie textures in a game's description, among the game's resources:
//
//   "movieTextures": [{"path": "Movies/Intro", "file": "Movies/intro.ogv", "loop": true}]
//
// The file (relative to the description's folder) is an Ogg file with a Theora video stream,
// read when the description is read; a missing or empty file, one that is not Ogg or one without
// Theora video is a fault naming the description, the movie texture and the field. Its bytes are
// stored whole in the movie texture, which the player decodes as it plays. `loop` (false) starts
// the movie again at its end. A movie with a Vorbis sound stream carries its sound clip (named
// as the movie, stored after all movie textures), which the player's movie decoder fills: a
// script plays it with an AudioSource (`source.clip = movie.audioClip`). Movie textures are stored
// after the audio mixers; materials name
// one in "textures" by its path as they name a 2D texture, scripts load one with
// `Resources.Load("Movies/Intro") as MovieTexture` or take it in a field of type MovieTexture, and
// start it with `Play()`.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/MovieTextureRecords.h"

struct GameDescription;
class SerializedFileWriter;

void ReadMovieTextureAssets(const DescriptionReading::json& given, GameDescription& game);
// Reads and checks each movie's file.
bool ReadMovieTextureFiles(const std::string& descriptionPath, GameDescription& game, std::string& error);
// The index of the movie texture with the path (letter case aside), or -1.
int FindMovieTextureIndex(const GameDescription& game, const std::string& path);
void WriteMovieTextureAssets(const GameDescription& game, SerializedFileWriter& file);
