/*
 * Builds one fixed, ordered list of curve names and a map from each name's hash to its position,
 * then answers lookups in both directions. A single running counter moves through the transforms,
 * goals, body muscles and fingers, so the position of a name follows from the order of the
 * constructor's loops and of the name arrays. Both lookup functions go through Table(), which
 * constructs the shared table at the first call; after that it is read without being changed.
 */
#include "Runtime/Animation/ClipMuscleCurveTable.h"

#include <array>
#include <string>
#include <unordered_map>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
// The position in this array plus 42 is the curve index, because 14 transform values and 4 × 7
// goal values come first: "Left Upper Leg Front-Back" is at 18 here and so is curve 60. Moving a
// name renumbers curves, and changing its spelling changes the CRC-32 by which curves find it.
const char* const kBodyMuscleNames[kBodyDoFCount] = {"Spine Front-Back",
                                                     "Spine Left-Right",
                                                     "Spine Twist Left-Right",
                                                     "Chest Front-Back",
                                                     "Chest Left-Right",
                                                     "Chest Twist Left-Right",
                                                     "Neck Nod Down-Up",
                                                     "Neck Tilt Left-Right",
                                                     "Neck Turn Left-Right",
                                                     "Head Nod Down-Up",
                                                     "Head Tilt Left-Right",
                                                     "Head Turn Left-Right",
                                                     "Left Eye Down-Up",
                                                     "Left Eye In-Out",
                                                     "Right Eye Down-Up",
                                                     "Right Eye In-Out",
                                                     "Jaw Close",
                                                     "Jaw Left-Right",
                                                     "Left Upper Leg Front-Back",
                                                     "Left Upper Leg In-Out",
                                                     "Left Upper Leg Twist In-Out",
                                                     "Left Lower Leg Stretch",
                                                     "Left Lower Leg Twist In-Out",
                                                     "Left Foot Up-Down",
                                                     "Left Foot Twist In-Out",
                                                     "Left Toes Up-Down",
                                                     "Right Upper Leg Front-Back",
                                                     "Right Upper Leg In-Out",
                                                     "Right Upper Leg Twist In-Out",
                                                     "Right Lower Leg Stretch",
                                                     "Right Lower Leg Twist In-Out",
                                                     "Right Foot Up-Down",
                                                     "Right Foot Twist In-Out",
                                                     "Right Toes Up-Down",
                                                     "Left Shoulder Down-Up",
                                                     "Left Shoulder Front-Back",
                                                     "Left Arm Down-Up",
                                                     "Left Arm Front-Back",
                                                     "Left Arm Twist In-Out",
                                                     "Left Forearm Stretch",
                                                     "Left Forearm Twist In-Out",
                                                     "Left Hand Down-Up",
                                                     "Left Hand In-Out",
                                                     "Right Shoulder Down-Up",
                                                     "Right Shoulder Front-Back",
                                                     "Right Arm Down-Up",
                                                     "Right Arm Front-Back",
                                                     "Right Arm Twist In-Out",
                                                     "Right Forearm Stretch",
                                                     "Right Forearm Twist In-Out",
                                                     "Right Hand Down-Up",
                                                     "Right Hand In-Out"};

// Each goal yields a "T" group of three values and then a "Q" group of four, so "LeftFootT.x" is
// curve 14, "LeftFootQ.x" 17 and "RightFootT.x" 21.
const char* const kGoalNames[kGoalCount] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
// The spread value sits second, before the second stretch. A finger value lies hand × 20 + finger
// × 4 + value past the first finger entry: "RightHand.Index.Spread" is 20 + 4 + 1 = 25 past it.
const char* const kFingerValueNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// The names in table order and the index of each name's hash, built on first use.
struct MuscleCurveTable
{
    std::array<std::string, kClipMuscleCurveCount> names;
    std::unordered_map<uint32_t, int> indexByHash;

    MuscleCurveTable()
    {
        // The next free entry, carried through the loops below. Together they must write exactly
        // kClipMuscleCurveCount names, so a name added to one of the arrays has to be matched in
        // that constant.
        int next = 0;
        // The last letter of the prefix tells the two kinds apart: "MotionT" takes three values
        // and "MotionQ" four, which makes 3 + 4 + 3 + 4 = 14 entries.
        for (const char* prefix : {"MotionT", "MotionQ", "RootT", "RootQ"})
            AddTransformValues(next, prefix, prefix[std::char_traits<char>::length(prefix) - 1] == 'Q');
        for (const char* goal : kGoalNames)
        {
            AddTransformValues(next, std::string(goal) + "T", false);
            AddTransformValues(next, std::string(goal) + "Q", true);
        }
        for (const char* muscle : kBodyMuscleNames)
            names[size_t(next++)] = muscle;
        for (const char* hand : {"LeftHand.", "RightHand."})
            for (const char* finger : kFingerNames)
                for (const char* value : kFingerValueNames)
                    names[size_t(next++)] = std::string(hand) + finger + "." + value;
        // Runs last, when the names are complete. emplace leaves an existing key alone, so of two
        // names with the same hash the lower index would be kept.
        for (int index = 0; index < kClipMuscleCurveCount; ++index)
            indexByHash.emplace(ComputeCRC32(names[size_t(index)].c_str()), index);
    }

    // Appends the prefix with .x, .y, .z and, for a rotation, .w, moving the caller's counter on
    // by three or four.
    void AddTransformValues(int& next, const std::string& prefix, bool rotation)
    {
        for (const char* axis : {".x", ".y", ".z", ".w"})
        {
            // axis[1] is the letter after the dot; as w comes last, leaving the loop here drops
            // nothing else.
            if (!rotation && axis[1] == 'w')
                break;
            names[size_t(next++)] = prefix + axis;
        }
    }
};

const MuscleCurveTable& Table()
{
    // A function-local static is constructed once, and C++ makes concurrent first callers wait
    // until it is ready.
    static const MuscleCurveTable table;
    return table;
}
} // namespace

int GetClipMuscleCurveIndex(uint32_t nameHash)
{
    const auto found = Table().indexByHash.find(nameHash);
    return found != Table().indexByHash.end() ? found->second : -1;
}

const char* GetClipMuscleCurveName(int index)
{
    if (index < 0 || index >= kClipMuscleCurveCount)
        return nullptr;
    // Points into the static table's own string, so the caller must not free it.
    return Table().names[size_t(index)].c_str();
}
