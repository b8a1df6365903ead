// Movie textures written by the game builder: the movie texture read back by the player's own
// class from "resources.assets" (its name, loop flag and the Ogg file's bytes, ready to play at the
// file's size), a movie's sound clip which the movie fills, a material showing it, and the faults
// of a description, each naming the file, the movie texture and the field.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

using Kavri::Material;
using Tintral::FastPropertyName;

namespace
{
// Writes small Ogg movies and a game.json naming them into one temporary folder, runs the
// description through the reader and, where it is accepted, the writer, and then inspects the
// loaded objects. Movie files have to be in place before Read is called, because the reader itself
// opens them and refuses bad ones. WriteGameFiles puts its output into the same folder, from which
// LoadFirst fetches the movie texture or material by class. The refusal test ends at Read and
// compares the beginning of each error.
std::string MovieGame(const std::string& movies, const std::string& materials = "[]")
{
    // Both arguments go in as raw JSON values, which lets a case hand over an object where the
    // array of movies belongs.
    return R"({"companyName": "Studio", "productName": "Cinema", "movieTextures": )" + movies + R"(, "materials": )" +
           materials + R"(, "scenes": [{"name": "Main", "objects": []}]})";
}

// Creates the folders above the file as needed. Binary mode keeps the bytes from being altered as
// line ends on Windows, and the temporary stream closes at the end of the statement, so the file
// is complete when the reader opens it. An empty vector leaves an empty file.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class MovieTextureAssetsTest : public WrittenResourcesTest
{
protected:
    // A silent movie of three frames: zero audio channels leave the sound out, and the rest of the
    // shape keeps its defaults.
    std::vector<uint8_t> Movie() const
    {
        MovieTests::MovieShape shape;
        shape.frames = 3;
        shape.audioChannels = 0;
        return MovieTests::MakeMovie(shape);
    }
    // Reads the description written beside the files; the error when it is refused.
    bool Read(const std::string& text, GameDescription& game, std::string& error)
    {
        const std::filesystem::path description = std::filesystem::path(m_Folder.Path()) / "game.json";
        std::ofstream(description) << text;
        return ReadGameDescriptionFile(description.string(), game, error);
    }
};
} // namespace

TEST_F(MovieTextureAssetsTest, TheMovieComesBackWithItsBytesAndLoopAndAMaterialShowsIt)
{
    // Kept for the comparison below, which expects the movie's bytes to be stored unchanged.
    const std::vector<uint8_t> movie = Movie();
    WriteBytes(std::filesystem::path(m_Folder.Path()) / "Movies" / "clip.ogv", movie);
    GameDescription game;
    std::string error;
    // The material names "movies/clip" while the movie's path is "Movies/Clip", so the reference
    // must be found regardless of case.
    ASSERT_TRUE(Read(MovieGame(R"([{"path": "Movies/Clip", "file": "Movies/clip.ogv", "loop": true}])",
                               R"([{"path": "Materials/Screen", "shader": "Kavri/Unlit Texture",
                                    "textures": {"_MainTex": {"texture": "movies/clip"}}}])"),
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    auto* loaded = dynamic_pptr_cast<MovieTexture>(LoadFirst(ClassID(MovieTexture), "resources.assets"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Clip");
    EXPECT_TRUE(loaded->GetLoop());
    EXPECT_EQ(loaded->GetMovieData(), movie);
    EXPECT_EQ(loaded->GetAudioClip(), nullptr);
    // Wakes the movie as a load from disk does, before its readiness and size are asked for.
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(loaded->IsReadyToPlay());
    // The description gives no size, so 64 x 48 has to come from the movie's own data.
    EXPECT_EQ(loaded->GetVideoWidth(), 64);
    EXPECT_EQ(loaded->GetVideoHeight(), 48);

    auto* screen = dynamic_pptr_cast<Material>(LoadFirst(ClassID(Material), "resources.assets"));
    ASSERT_NE(screen, nullptr);
    // Compares addresses: the material must refer to the very movie texture loaded above, not to
    // another object like it.
    EXPECT_EQ(screen->GetTexture(FastPropertyName("_MainTex")), static_cast<Texture*>(loaded));
}

TEST_F(MovieTextureAssetsTest, AMovieWithSoundCarriesItsSoundClipWhichTheMovieFills)
{
    // The audio channels are left at their default here, which gives the movie a sound track of 2
    // channels at 44100 Hz, as the clip is expected to report below.
    MovieTests::MovieShape shape;
    shape.frames = 3;
    WriteBytes(std::filesystem::path(m_Folder.Path()) / "Movies" / "talk.ogv", MovieTests::MakeMovie(shape));
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(MovieGame(R"([{"path": "Movies/Talk", "file": "Movies/talk.ogv"}])"), game, error)) << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    auto* talk = dynamic_pptr_cast<MovieTexture>(LoadFirst(ClassID(MovieTexture), "resources.assets"));
    ASSERT_NE(talk, nullptr);
    AudioClip* clip = talk->GetAudioClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Talk");
    // Loading awoke both: the movie linked its clip.
    ASSERT_TRUE(talk->GetMoviePlayback().MovieHasAudio());
    EXPECT_EQ(clip->GetMoviePlayback(), &talk->GetMoviePlayback()) << "the movie fills the clip";
    EXPECT_EQ(clip->m_Channels, 2);
    EXPECT_EQ(clip->m_Frequency, 44100);
}

TEST_F(MovieTextureAssetsTest, MissingEmptyNonOggAndVideolessFilesAndBadEntriesAreRefusedByName)
{
    const std::filesystem::path folder = m_Folder.Path();
    WriteBytes(folder / "empty.ogv", {});
    // Begins like a WAVE file despite its movie extension, so the refusal must rest on the content
    // and not on the file's name.
    WriteBytes(folder / "picture.ogv", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    std::vector<uint8_t> soundOnly = {'O', 'g', 'g', 'S', 0, 2};
    const char vorbis[] = "\x01vorbis";
    // Copies the 7 bytes of the Vorbis mark, the leading 1 and six letters, and leaves out the
    // literal's closing zero. The file thus starts like an Ogg page of sound with no Theora stream
    // in it.
    soundOnly.insert(soundOnly.end(), vorbis, vorbis + 7);
    WriteBytes(folder / "sound.ogg", soundOnly);
    // A good movie for the cases whose fault lies elsewhere, so that the file cannot be what is
    // refused.
    WriteBytes(folder / "clip.ogv", Movie());
    const std::string place = (folder / "game.json").string();
    const std::string file = place + ": movie texture #1 ('M'): field 'file' names ";
    // The materials come last and have a default, so a case that leaves them out gets an empty
    // list. Only the final case fills them, to name a texture "N" that no movie provides.
    const struct
    {
        const char* what;
        std::string movies;
        std::string message;
        std::string materials = "[]";
    } cases[] = {
        {"missing file", R"([{"path": "M", "file": "gone.ogv"}])", file + "'gone.ogv', which cannot be read"},
        {"empty file", R"([{"path": "M", "file": "empty.ogv"}])", file + "'empty.ogv', which is empty"},
        {"not Ogg", R"([{"path": "M", "file": "picture.ogv"}])",
         file + "'picture.ogv', which is not an Ogg file (it does not start with an Ogg page)"},
        {"no video", R"([{"path": "M", "file": "sound.ogg"}])",
         file + "'sound.ogg', which holds no Theora video stream"},
        {"no file", R"([{"path": "M"}])", place + ": movie texture #1 ('M'): field 'file' is missing"},
        {"unknown key", R"([{"path": "M", "file": "clip.ogv", "speed": 2}])",
         place + ": movie texture #1: unknown field 'speed'"},
        {"not an array", R"({"path": "M"})", place + ": field 'movieTextures' must be an array of movie textures"},
        {"path taken", R"([{"path": "M", "file": "clip.ogv"}, {"path": "m", "file": "clip.ogv"}])",
         place + ": movie texture #2: field 'path' names 'm', which another movie texture has already"},
        {"material naming no movie", R"([{"path": "M", "file": "clip.ogv"}])",
         place + ": material #1 ('S'): field 'textures._MainTex' names texture 'N', which is not one of the game's "
                 "textures",
         R"([{"path": "S", "shader": "Kavri/Unlit Texture", "textures": {"_MainTex": {"texture": "N"}}}])"},
    };
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(MovieGame(c.movies, c.materials), game, error)) << c.what;
        // The error must begin with the expected text, which opens with the full path of
        // game.json; more may follow it.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}
