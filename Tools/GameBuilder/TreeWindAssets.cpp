/*
 * Reads the "treeWinds" entries into descriptions and stores each as a SpeedTreeWindAsset object.
 * An entry starts from the default parameters, and only the keys it gives replace them. Its
 * position in game.treeWinds then identifies it: FindTreeWindIndex turns a path into that index,
 * and TreeWindAssetPathID turns the index into the path ID under which WriteTreeWindAssets stores
 * the object. The list must therefore keep its order and length once references are being written.
 * The key tables at the end name the keys an entry may have.
 */
#include "Tools/GameBuilder/TreeWindAssets.h"
#include <iterator>

#include <cmath>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Tools/GameBuilder/AvatarAssets.h"
#include "Tools/GameBuilder/EngineClasses.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// Values as large as a tree model could mean.
constexpr double kWindValueLimit = 1e6;
// Also the number of floats ReadCurve writes through its out pointer, so each curve passed in
// needs room for ten. The fault messages spell the number out and have to change with it.
constexpr size_t kCurveSamples = 10;

float ReadWindValue(const json& given, const char* key, const Place& place, float fallback)
{
    // Callers pass the field's current value as the fallback, so an absent key leaves the default
    // standing.
    return ReadFloat(given, key, place, fallback, -kWindValueLimit, kWindValueLimit);
}

// A curve of exactly ten finite numbers into out (left as it is when the key is absent).
void ReadCurve(const json& given, const char* key, const Place& place, float* out)
{
    const json* value = Find(given, key);
    if (value == nullptr)
        return;
    if (!value->is_array() || value->size() != kCurveSamples)
        place.FailField(key, "must be an array of 10 numbers (the curve over the wind strength 0 .. 1)");
    ReadNumbers(*value, key, place, out, kCurveSamples);
}

void ReadBranchLevel(const json& given, const char* key, const Place& place, SBranchWindLevel& level)
{
    const json* value = Find(given, key);
    if (value == nullptr)
        return;
    // Extends the place with the branch's key, so a fault in a curve names "branch1" or "branch2"
    // as well as the curve.
    const Place inside = place.Inside(key);
    RequireObject(*value, inside, std::string("field '") + key + "'");
    CheckKeys(*value, inside, KeyTables::kTreeWindBranch);
    ReadCurve(*value, "distance", inside, level.m_afDistance);
    ReadCurve(*value, "directionAdherence", inside, level.m_afDirectionAdherence);
    ReadCurve(*value, "whip", inside, level.m_afWhip);
    level.m_fTurbulence = ReadWindValue(*value, "turbulence", inside, level.m_fTurbulence);
    level.m_fTwitch = ReadWindValue(*value, "twitch", inside, level.m_fTwitch);
    level.m_fTwitchFreqScale = ReadWindValue(*value, "twitchFreqScale", inside, level.m_fTwitchFreqScale);
}

void ReadOptions(const json& given, const Place& place, SpeedTreeWindParams& params)
{
    const json* value = Find(given, "options");
    if (value == nullptr)
        return;
    // Collected up front because the names serve both the comparison and the suggestion for a
    // misspelt one.
    std::vector<std::string> names;
    for (int option = 0; option < kWindOptionCount; ++option)
        names.push_back(SpeedTreeWindParams::OptionName(option));
    if (!value->is_array())
        place.FailField("options", "must be an array of switch names");
    for (size_t i = 0; i < value->size(); ++i)
    {
        const json& entry = (*value)[i];
        const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
        int found = -1;
        // The comparison is exact, letter case included, unlike that of resource paths.
        for (int option = 0; option < kWindOptionCount; ++option)
            if (name == names[size_t(option)])
                found = option;
        // The line after this check uses found as an index, so the code relies on FailField not
        // returning. Entries are counted from 1 in the message: a fault in the first one reads
        // "entry #1".
        if (found < 0)
            place.FailField("options", "entry #" + std::to_string(i + 1) +
                                           (entry.is_string() ? " names '" + name + "', which is not a wind switch" +
                                                                    DidYouMean(name, names)
                                                              : std::string(" must be a switch name")));
        // Naming a switch can only turn it on, and naming it twice changes nothing. Switches not
        // listed keep their default.
        params.m_Options[found] = true;
    }
}
} // namespace

void ReadTreeWindAssets(const json& winds, GameDescription& game)
{
    if (!winds.is_array())
        Place().FailField("treeWinds", "must be an array of tree wind assets");
    for (const json& given : winds)
    {
        // An entry joins the list only after it has been read in full, so the size plus one is the
        // number of the entry being read: with two stored, this is "tree wind #3".
        const std::string number = "tree wind #" + std::to_string(game.treeWinds.size() + 1);
        const Place numbered(number);
        RequireObject(given, numbered, "every entry of 'treeWinds'");
        CheckKeys(given, numbered, KeyTables::kTreeWind);
        TreeWindAssetDescription wind;
        wind.path = ReadString(given, "path", numbered, true);
        CheckResourcePath(game, wind.path, "tree wind", numbered);
        // The path is known from here on, so later faults give it beside the number.
        const Place place(number + " ('" + wind.path + "')");
        // A reference into wind.params, so the reads below fill the description directly and find
        // the defaults there as their fallbacks.
        SParams& p = wind.params.m_sParams;
        p.m_fStrengthResponse = ReadWindValue(given, "strengthResponse", place, p.m_fStrengthResponse);
        p.m_fDirectionResponse = ReadWindValue(given, "directionResponse", place, p.m_fDirectionResponse);
        p.m_fAnchorOffset = ReadWindValue(given, "anchorOffset", place, p.m_fAnchorOffset);
        p.m_fAnchorDistanceScale = ReadWindValue(given, "anchorDistanceScale", place, p.m_fAnchorDistanceScale);
        p.m_fGlobalHeight = ReadWindValue(given, "globalHeight", place, p.m_fGlobalHeight);
        p.m_fGlobalHeightExponent = ReadWindValue(given, "globalHeightExponent", place, p.m_fGlobalHeightExponent);
        ReadCurve(given, "globalDistance", place, p.m_afGlobalDistance);
        ReadCurve(given, "globalDirectionAdherence", place, p.m_afGlobalDirectionAdherence);
        if (const json* rows = Find(given, "oscillation"))
        {
            // Fewer rows than oscillators are allowed: three rows set oscillators 0 to 2 and leave
            // the rest at their defaults. More rows than oscillators would run past the end of the
            // table.
            if (!rows->is_array() || rows->size() > size_t(kWindOscillatorCount))
                place.FailField("oscillation", "must be an array of at most 10 curves, one per oscillator");
            for (size_t r = 0; r < rows->size(); ++r)
            {
                if (!(*rows)[r].is_array() || (*rows)[r].size() != kCurveSamples)
                    place.FailField("oscillation",
                                    "entry #" + std::to_string(r + 1) + " must be an array of 10 numbers");
                ReadNumbers((*rows)[r], "oscillation", place, p.m_afOscillation[r], kCurveSamples);
            }
        }
        ReadBranchLevel(given, "branch1", place, p.m_BranchLevel1);
        ReadBranchLevel(given, "branch2", place, p.m_BranchLevel2);
        if (const json* anchor = Find(given, "branchAnchor"))
        {
            // The parameters keep the anchor as three separate members, so it is read into an
            // array first and then spread over them.
            float point[3] = {};
            ReadNumbers(*anchor, "branchAnchor", place, point, 3);
            wind.params.BranchWindAnchor0 = point[0];
            wind.params.BranchWindAnchor1 = point[1];
            wind.params.BranchWindAnchor2 = point[2];
        }
        wind.params.m_fMaxBranchLevel1Length =
            ReadWindValue(given, "maxBranchLevel1Length", place, wind.params.m_fMaxBranchLevel1Length);
        ReadOptions(given, place, wind.params);
        game.treeWinds.push_back(wind);
    }
}

void WriteTreeWindAssets(const GameDescription& game, SerializedFileWriter& file)
{
    // A game without tree winds needs no engine classes registered on its behalf.
    if (game.treeWinds.empty())
        return;
    // Has to come before the first Produce, which creates the object by its class.
    EnsureEngineClassesRegistered();
    for (size_t i = 0; i < game.treeWinds.size(); ++i)
    {
        const TreeWindAssetDescription& wind = game.treeWinds[i];
        // The object lives only for this pass of the loop: it is filled from the description,
        // written out and destroyed.
        SpeedTreeWindAsset* asset = static_cast<SpeedTreeWindAsset*>(Object::Produce(ClassID(SpeedTreeWindAsset)));
        // Reset comes before the name and parameters are set, so that it cannot undo them.
        asset->Reset();
        asset->SetName(ResourceAssetName(wind.path).c_str());
        asset->SetParams(wind.params);
        PlaceholderReferences references;
        WriteEngineObject(*asset, TreeWindAssetPathID(game, i), references, file);
        DestroySingleObject(asset);
    }
}

int64_t TreeWindAssetPathID(const GameDescription& game, size_t index)
{
    // The tree winds follow the avatars directly: asking for the avatar one past the last gives
    // the first free path ID. With three avatars, tree wind 0 takes the ID avatar 3 would have
    // had, and tree wind 2 the one two higher. Adding an avatar thus moves each tree wind's ID.
    return AvatarAssetPathID(game, game.avatars.size()) + int64_t(index);
}

int FindTreeWindIndex(const GameDescription& game, const std::string& path)
{
    // Lowered once, outside the loop. If two paths differ only in letter case, the earlier entry
    // is found.
    const std::string key = StringToLower(path);
    for (size_t i = 0; i < game.treeWinds.size(); ++i)
        if (StringToLower(game.treeWinds[i].path) == key)
            return int(i);
    return -1;
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadTreeWindAssets checks an entry against this table, so a new key needs a row here as well as
// its read above. The defaults quoted are only text; the values themselves come from the
// parameters as constructed.
constexpr KeyInfo kTreeWindList[] = {
    {"path", "string", "the resource path (its last part names the asset)"},
    {"strengthResponse", "number", "how fast the tree follows the wind's strength (default 5)"},
    {"directionResponse", "number", "how fast the tree follows the wind's direction (default 2.5)"},
    {"anchorOffset", "number", "the sway's anchor offset (default 0)"},
    {"anchorDistanceScale", "number", "the sway's anchor distance scale (default 1)"},
    {"globalHeight", "number", "the height over which the whole tree sways (default 50)"},
    {"globalHeightExponent", "number", "the sway's growth with height (default 2)"},
    {"globalDistance", "10 numbers", "the whole tree's sway over the wind strength 0 .. 1"},
    {"globalDirectionAdherence", "10 numbers", "how closely the sway follows the wind's direction"},
    {"oscillation", "array of 10-number curves", "the oscillators' speeds over the wind strength, at most 10 rows"},
    {"branch1", "object",
     "the first branch level's motion (distance, directionAdherence, whip, turbulence, twitch, "
     "twitchFreqScale)"},
    {"branch2", "object", "the second branch level's motion"},
    {"branchAnchor", "[x, y, z]", "the branch anchor in the tree's space"},
    {"maxBranchLevel1Length", "number", "the longest first-level branch"},
    {"options", "array of strings", "the wind switches set, by name (\"GLOBAL_WIND\", \"BRANCH_DIRECTIONAL_1\", ...)"},
};
// Serves both branch levels, since ReadBranchLevel reads the same six keys for each.
constexpr KeyInfo kTreeWindBranchList[] = {
    {"distance", "10 numbers", "how far the branches move over the wind strength 0 .. 1"},
    {"directionAdherence", "10 numbers", "how closely they follow the wind's direction"},
    {"whip", "10 numbers", "how much they whip"},
    {"turbulence", "number", "their turbulence (default 0.3)"},
    {"twitch", "number", "their twitch (default 0.75)"},
    {"twitchFreqScale", "number", "the twitch's frequency scale (default 0.3)"},
};
} // namespace
// The row count is taken from the array, so adding a row needs no change here.
const KeyTable KeyTables::kTreeWind = {"tree wind", "an entry of \"treeWinds\"", kTreeWindList,
                                       std::size(kTreeWindList)};
const KeyTable KeyTables::kTreeWindBranch = {"tree wind branch level", "a tree wind's \"branch1\" or \"branch2\"",
                                             kTreeWindBranchList, std::size(kTreeWindBranchList)};
