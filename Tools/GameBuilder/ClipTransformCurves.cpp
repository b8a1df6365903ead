/*
 * Fills in the transform curves that a clip leaves out and turns Euler angle curves into
 * quaternion curves, leaving the results in each clip's addedCurves. Curves are first grouped by
 * path and kind; a component without a curve takes its value from the scene objects that the clip
 * animates. Position, scale and quaternion groups then gain constant curves, while an Euler group
 * is sampled into four localRotation curves. Faults are raised through Place and pass out to the
 * caller. The code reads first keys without a check, so each transform curve must already hold at
 * least one key of four floats: time, value, incoming slope and outgoing slope.
 */
#include "Tools/GameBuilder/ClipTransformCurves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

using namespace DescriptionReading;

namespace
{
enum TransformKind
{
    // These values index kKindNames, so both must keep the same order.
    kPosition,
    kRotation,
    kScale,
    kEulerAngles,
    kKindCount
};

struct TransformKindNames
{
    const char* scriptName;
    const char* storedName; // null when the kind has none
    // A letter's position in this string is the component's index throughout, so 'w' of a rotation
    // is 3.
    const char* components;
};

const TransformKindNames kKindNames[kKindCount] = {{"localPosition", "m_LocalPosition", "xyz"},
                                                   {"localRotation", "m_LocalRotation", "xyzw"},
                                                   {"localScale", "m_LocalScale", "xyz"},
                                                   {"localEulerAngles", nullptr, "xyz"}};

constexpr int32_t kClampWrap = 8;
constexpr double kPi = 3.14159265358979323846;

// Lists the spellings ParseTransformProperty accepts, to suggest the closest one for a misspelt
// name. A kind without a stored name adds only its script spellings.
std::vector<std::string> TransformPropertyNames()
{
    std::vector<std::string> names;
    for (const TransformKindNames& kind : kKindNames)
    {
        for (const char* name : {kind.scriptName, kind.storedName})
        {
            for (const char* c = kind.components; name != nullptr && *c != '\0'; ++c)
                names.push_back(std::string(name) + "." + *c);
        }
    }
    return names;
}

// The kind and component a transform property names; false for any other name.
bool ParseTransformProperty(const std::string& property, int& kind, int& component)
{
    // Exactly one character must follow the first dot. In "localPosition.x" the dot is at 13 and
    // the size is 15, so it passes; "localPosition." and "localPosition.xy" do not.
    const size_t dot = property.find('.');
    if (dot == std::string::npos || dot + 2 != property.size())
        return false;
    const std::string name = property.substr(0, dot);
    for (int k = 0; k < kKindCount; ++k)
    {
        const TransformKindNames& names = kKindNames[k];
        if (name != names.scriptName && (names.storedName == nullptr || name != names.storedName))
            continue;
        const char* found = std::strchr(names.components, property.back());
        if (found == nullptr)
            return false;
        // Both spellings give the same result: "localRotation.w" and "m_LocalRotation.w" are kind
        // 1, component 3. The outputs are written only on success.
        kind = k;
        component = int(found - names.components);
        return true;
    }
    return false;
}

// The curves of one path and kind: the index of the curve keying each component (-1: none).
struct CurveGroup
{
    std::string path;
    int kind = 0;
    // Entries are indexes into the clip's curves. For a kind of three components the fourth stays
    // -1, so a test for a complete group must stop at the kind's own component count.
    std::array<int, 4> given = {-1, -1, -1, -1};

    // Groups made by GroupTransformCurves hold at least one curve, and callers use the result as
    // an index without testing for -1.
    int FirstGiven() const
    {
        for (int index : given)
            if (index >= 0)
                return index;
        return -1;
    }
};

std::string ComponentName(int kind, int component)
{
    return std::string(kKindNames[kind].scriptName) + "." + kKindNames[kind].components[component];
}

// "localPosition.x and localPosition.z".
std::string MissingNames(const CurveGroup& group)
{
    std::vector<std::string> names;
    for (size_t c = 0; c < std::strlen(kKindNames[group.kind].components); ++c)
        if (group.given[c] < 0)
            names.push_back(ComponentName(group.kind, int(c)));
    std::string text;
    // Joins the names as a sentence would: two become "a and b", three become "a, b and c". Script
    // names are used even when the clip's own curves use the stored spelling.
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

struct AnimatedObject
{
    const SceneDescription* scene;
    const GameObjectDescription* object;
};

// The clip counts whether it is the component's single clip or one of its list.
bool PlaysClip(const GameObjectDescription& object, const std::string& clip)
{
    const AnimationComponentDescription* animation = FindComponent<AnimationComponentDescription>(object);
    return animation != nullptr &&
           (animation->clip == clip ||
            std::find(animation->clips.begin(), animation->clips.end(), clip) != animation->clips.end());
}

// The object at path below the object at index (its first child of each name, as the player
// finds it); -1 when there is none.
int FindBelow(const SceneDescription& scene, int index, const std::string& path)
{
    // An empty path is the object itself. "Arm/Hand" takes the first child named "Arm" and then
    // its first child named "Hand"; a second "Arm" is not tried when the first has no "Hand".
    // Scanning the object list in order is what makes a child the first.
    size_t start = 0;
    while (!path.empty() && index >= 0)
    {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        int child = -1;
        for (size_t i = 0; i < scene.objects.size() && child < 0; ++i)
            if (scene.objects[i].parent == index && scene.objects[i].name == part)
                child = int(i);
        index = child;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return index;
}

// The objects a clip's curve of the path animates: the path below every object playing the clip.
std::vector<AnimatedObject> AnimatedObjects(const GameDescription& game, const std::string& clip,
                                            const std::string& path)
{
    // The entries point into the game's scenes, so they hold only while the scene and object lists
    // are unchanged.
    std::vector<AnimatedObject> found;
    for (const SceneDescription& scene : game.scenes)
    {
        for (size_t i = 0; i < scene.objects.size(); ++i)
        {
            if (!PlaysClip(scene.objects[i], clip))
                continue;
            const int below = FindBelow(scene, int(i), path);
            if (below >= 0)
                found.push_back({&scene, &scene.objects[size_t(below)]});
        }
    }
    return found;
}

// The object's own value of each component of the kind (Euler angles in degrees, as its
// rotation gives them).
std::array<float, 4> OwnValues(const GameObjectDescription& object, int kind)
{
    // Kinds of three components put 0 in the fourth slot, which lets UnkeyedValues compare all
    // four slots for any kind.
    switch (kind)
    {
        case kPosition: return {object.position[0], object.position[1], object.position[2], 0.0f};
        case kScale: return {object.scale[0], object.scale[1], object.scale[2], 0.0f};
        case kRotation: return {object.rotation[0], object.rotation[1], object.rotation[2], object.rotation[3]};
        default:
        {
            // The stored rotation is normalized before the conversion, and the resulting radians
            // become degrees to match the unit of the Euler curves.
            const Vector3f euler = QuaternionToEuler(NormalizeSafe(Quaternionf(object.rotation))) * kRad2Deg;
            return {euler.x, euler.y, euler.z, 0.0f};
        }
    }
}

std::string ObjectLabel(const AnimatedObject& animated)
{
    return "object '" + animated.object->name + "' of scene '" + animated.scene->name + "'";
}

// The values the group's unkeyed components hold: those of every object the clip animates at the
// path, which must agree.
std::array<float, 4> UnkeyedValues(const GameDescription& game, const AnimationClipAssetDescription& clip,
                                   const CurveGroup& group, const Place& place)
{
    const AnimationClipCurveDescription& first = clip.curves[size_t(group.FirstGiven())];
    const std::string what = "names '" + first.property + "', but the clip does not key " + MissingNames(group) +
                             " of path '" + group.path + "'";
    const std::string advice = ": key " + MissingNames(group) + " too";
    const std::vector<AnimatedObject> animated = AnimatedObjects(game, clip.path, group.path);
    // Without an animated object there is nothing to take the values from, and animated[0] below
    // needs at least one entry.
    if (animated.empty())
        place.FailField("property", what + " and no object of the scenes plays the clip (an Animation component's " +
                                        "'clips') with that path below it, so their values are unknown" + advice);
    const std::array<float, 4> values = OwnValues(*animated[0].object, group.kind);
    for (const AnimatedObject& other : animated)
    {
        const std::array<float, 4> otherValues = OwnValues(*other.object, group.kind);
        for (size_t c = 0; c < 4; ++c)
        {
            // Only unkeyed components have to agree, within 0.00001. If x is keyed and two
            // animated objects have y 1 and y 2, one constant could not suit both, so this fails;
            // different x values do not matter.
            if (group.given[c] < 0 && std::fabs(otherValues[c] - values[c]) > 1e-5f)
                place.FailField("property", what + ", and the " + ObjectLabel(animated[0]) + " and the " +
                                                ObjectLabel(other) + " that it animates hold different values" +
                                                advice);
        }
    }
    return values;
}

// Makes a single key with zero slopes at the time of the model curve's first key, so the added
// curve lies within the span of the keyed one. Path, class and wrapping come from the model too.
AnimationClipCurveDescription ConstantCurve(const AnimationClipCurveDescription& like, const std::string& property,
                                            float value)
{
    AnimationClipCurveDescription curve;
    curve.path = like.path;
    curve.classID = like.classID;
    curve.property = property;
    curve.keys = {like.keys[0], value, 0.0f, 0.0f};
    curve.preWrap = like.preWrap;
    curve.postWrap = like.postWrap;
    return curve;
}

// --- Euler angles to quaternions, in double precision ---

struct Quat
{
    double x = 0, y = 0, z = 0, w = 0;
};
Quat operator+(const Quat& a, const Quat& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Quat operator*(double s, const Quat& a) { return {s * a.x, s * a.y, s * a.z, s * a.w}; }
// The Hamilton product, in which the order matters: a * b turns by b first and then by a.
Quat operator*(const Quat& a, const Quat& b)
{
    return {a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
            a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
double Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The turn by angle (radians) about axis (0 x, 1 y, 2 z) and its derivative at the given rate.
Quat AxisTurn(int axis, double angle, double rate, bool derivative)
{
    // A quaternion holds half the angle: 90 degrees about x gives x and w of about 0.7071. The
    // derivative follows by the chain rule, hence the factor of half the rate; angle and rate are
    // both in radians.
    const double s = std::sin(angle * 0.5), c = std::cos(angle * 0.5);
    double part[3] = {0, 0, 0};
    part[axis] = derivative ? 0.5 * rate * c : s;
    return {part[0], part[1], part[2], derivative ? -0.5 * rate * s : c};
}

// One Euler curve's value and slope (degrees, per second) at time t: the incoming slope (side
// < 0) or the outgoing one; before the first key and after the last the curve holds its end.
void EvaluateEuler(const std::vector<float>& keys, double t, int side, double& value, double& slope)
{
    const size_t count = keys.size() / 4;
    const auto time = [&](size_t k) { return double(keys[4 * k]); };
    slope = 0.0;
    // The incoming side of the first key belongs to the flat stretch before it, so its slope is 0;
    // the outgoing side of the last key is treated alike. A single key is flat everywhere.
    if (count == 1 || t < time(0) || (t == time(0) && side < 0))
    {
        value = keys[1];
        return;
    }
    if (t > time(count - 1) || (t == time(count - 1) && side > 0))
    {
        value = keys[4 * (count - 1) + 1];
        return;
    }
    size_t k = 0;
    // On a key the side decides the segment. With keys at 0, 1 and 2 and t = 1, the incoming side
    // stops at the segment from 0 to 1 and the outgoing side moves on to the one from 1 to 2. The
    // bound on k keeps k + 1 a valid key.
    while (k + 2 < count && (side < 0 ? time(k + 1) < t : time(k + 1) <= t))
        ++k;
    const double dt = time(k + 1) - time(k);
    const double u = (t - time(k)) / dt;
    // Cubic Hermite interpolation over u from 0 to 1, so slopes per second are scaled by dt here
    // and the result's slope is divided by dt again. From 0 at time 0 to 90 at time 2 with slopes
    // of 45, both scaled slopes are 90, and at time 1 the value is 45 and the slope 45.
    const double p0 = keys[4 * k + 1], m0 = keys[4 * k + 3] * dt;
    const double p1 = keys[4 * (k + 1) + 1], m1 = keys[4 * (k + 1) + 2] * dt;
    const double u2 = u * u, u3 = u2 * u;
    value = (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
    slope = ((6 * u2 - 6 * u) * p0 + (3 * u2 - 4 * u + 1) * m0 + (-6 * u2 + 6 * u) * p1 + (3 * u2 - 2 * u) * m1) / dt;
}

struct RotationKey
{
    double time = 0;
    Quat value, inSlope, outSlope;
};

// The rotation of the three Euler curves at time t, turning about z, then x, then y, with its
// incoming and outgoing slopes (the product rule over the three turns).
RotationKey RotationAt(const std::array<const std::vector<float>*, 3>& curves, double t)
{
    double angle[3], in[3], out[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // The curve's value is the same from either side, so only the slopes need two evaluations.
        double ignored = 0;
        EvaluateEuler(*curves[axis], t, -1, ignored, in[axis]);
        EvaluateEuler(*curves[axis], t, 1, angle[axis], out[axis]);
        angle[axis] *= kPi / 180.0;
        in[axis] *= kPi / 180.0;
        out[axis] *= kPi / 180.0;
    }
    const auto turn = [&](int axis) { return AxisTurn(axis, angle[axis], 0, false); };
    const auto derivative = [&](const double* rates) {
        const auto rate = [&](int axis) { return AxisTurn(axis, angle[axis], rates[axis], true); };
        // Quaternion products do not commute, so each term of the product rule keeps the order y,
        // x, z and replaces just one factor by its derivative.
        return rate(1) * turn(0) * turn(2) + turn(1) * rate(0) * turn(2) + turn(1) * turn(0) * rate(2);
    };
    RotationKey key;
    key.time = t;
    key.value = turn(1) * turn(0) * turn(2);
    key.inSlope = derivative(in);
    key.outSlope = derivative(out);
    return key;
}

double TurnDegrees(const Quat& a, const Quat& b)
{
    // The absolute value is there because q and -q are the same rotation. The cap at 1 keeps a dot
    // product that rounds slightly above it from making acos return NaN. A dot of 0.7071 gives 90
    // degrees.
    return 2.0 * std::acos(std::min(1.0, std::fabs(Dot(a, b)))) * 180.0 / kPi;
}

// The rotation keys between two samples, halving the span while it turns too far.
void Subdivide(const std::array<const std::vector<float>*, 3>& curves, const RotationKey& from, const RotationKey& to,
               int depth, std::vector<RotationKey>& keys)
{
    // Adds only keys strictly between the two samples, in time order; the caller adds the ends.
    // The depth bounds the work: 10 halvings give at most 1023 new keys for one span.
    if (depth > 0 && TurnDegrees(from.value, to.value) > kEulerSampleDegrees)
    {
        const RotationKey middle = RotationAt(curves, 0.5 * (from.time + to.time));
        // The earlier half must come first. It keeps the keys in order, and from may refer to an
        // element of keys, which push_back can move; from is not read again once a key has been
        // added.
        Subdivide(curves, from, middle, depth - 1, keys);
        keys.push_back(middle);
        Subdivide(curves, middle, to, depth - 1, keys);
    }
}

// The group's rotation curves (x, y, z, w) sampled from its Euler curves (given or constant).
std::vector<AnimationClipCurveDescription> SampleEulerRotation(const AnimationClipAssetDescription& clip,
                                                               const CurveGroup& group,
                                                               const std::array<const std::vector<float>*, 3>& curves,
                                                               const Place& place)
{
    const AnimationClipCurveDescription& first = clip.curves[size_t(group.FirstGiven())];
    // Collects the key times of the keyed components, so each original key becomes a sample.
    // Constant curves stand for the others and need no times of their own.
    std::vector<double> times;
    for (int index : group.given)
    {
        if (index < 0)
            continue;
        const AnimationClipCurveDescription& curve = clip.curves[size_t(index)];
        for (size_t k = 0; k < curve.keys.size(); k += 4)
            times.push_back(curve.keys[k]);
    }
    std::sort(times.begin(), times.end());
    const double start = times.front(), end = times.back();
    const double step = 1.0 / clip.frameRate;
    // Tested before the loop over the frames, which it bounds. At a frameRate of 60, keys from 0
    // to 10 seconds make about 600 steps.
    if ((end - start) / step > double(kMaxSampledRotationKeys))
        place.FailField("property", "names '" + first.property + "': sampling the rotation of path '" + group.path +
                                        "' at the clip's frameRate over its keys would take more than " +
                                        std::to_string(kMaxSampledRotationKeys) +
                                        " keys: lower the frameRate or key localRotation instead");
    // The frame times that fall between the keys, not on them.
    std::vector<double> frames;
    // Starts at 1 and stops before the end because both ends are key times already. Each time is
    // computed from start, so rounding does not add up over the frames.
    for (size_t n = 1; start + double(n) * step < end; ++n)
    {
        const double t = start + double(n) * step;
        // Since t lies before the last key time, next never is the end of the list. A frame within
        // 0.00001 seconds of a key is dropped: at 30 frames per second the third frame and a float
        // key at 0.1 differ by about a billionth of a second and would make two nearly equal
        // samples.
        const auto next = std::lower_bound(times.begin(), times.end(), t);
        if (std::fabs(*next - t) > 1e-5 && (next == times.begin() || std::fabs(*(next - 1) - t) > 1e-5))
            frames.push_back(t);
    }
    // The frames are merged only now because the binary search above needs times sorted and
    // unchanged. Equal times, such as those of x and y keys set together, then shrink to one.
    times.insert(times.end(), frames.begin(), frames.end());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    constexpr int kMaxHalvings = 10;
    std::vector<RotationKey> keys;
    for (double t : times)
    {
        RotationKey key = RotationAt(curves, t);
        if (!keys.empty())
        {
            // The last key is passed by reference into the vector that grows; Subdivide's order of
            // work allows for that.
            Subdivide(curves, keys.back(), key, kMaxHalvings, keys);
            if (keys.size() > kMaxSampledRotationKeys)
                place.FailField("property", "names '" + first.property + "': the rotation of path '" + group.path +
                                                "' turns too fast to sample in " +
                                                std::to_string(kMaxSampledRotationKeys) +
                                                " keys: key localRotation instead");
        }
        keys.push_back(key);
    }
    // Each key on the side of the one before, so the curve never takes the long way round.
    for (size_t k = 1; k < keys.size(); ++k)
    {
        // A quaternion and its negative are the same rotation, but interpolating between opposite
        // signs passes through other rotations. Value and slopes are negated together so that the
        // slopes still fit the value. Going forward, each key is compared with a neighbour whose
        // sign is already settled.
        if (Dot(keys[k - 1].value, keys[k].value) < 0)
        {
            keys[k].value = -1.0 * keys[k].value;
            keys[k].inSlope = -1.0 * keys[k].inSlope;
            keys[k].outSlope = -1.0 * keys[k].outSlope;
        }
    }
    // At the first time no curve has started, so the incoming slope computed there is the flat 0
    // of the stretch before the keys, and likewise for the outgoing slope at the last time. Each
    // takes the slope from inside the span.
    keys.front().inSlope = keys.front().outSlope;
    keys.back().outSlope = keys.back().inSlope;

    std::vector<AnimationClipCurveDescription> rotation(4);
    for (int c = 0; c < 4; ++c)
    {
        rotation[size_t(c)].path = group.path;
        rotation[size_t(c)].classID = ClassID(Transform);
        rotation[size_t(c)].property = ComponentName(kRotation, c);
        // One curve's wrapping can stand for the whole group because CheckEulerWraps has refused
        // groups whose curves differ.
        rotation[size_t(c)].preWrap = first.preWrap;
        rotation[size_t(c)].postWrap = first.postWrap;
    }
    // Starting below all finite times lets the first key through. After that, a key is stored only
    // if its time is still later once rounded to float, which keeps the stored times strictly
    // rising.
    float lastTime = -INFINITY;
    for (const RotationKey& key : keys)
    {
        if (!(float(key.time) > lastTime))
            continue; // two samples closer than a float time tells apart
        lastTime = float(key.time);
        // The rows are value, incoming slope and outgoing slope, the order in which they follow
        // the time in a stored key.
        const double values[3][4] = {{key.value.x, key.value.y, key.value.z, key.value.w},
                                     {key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w},
                                     {key.outSlope.x, key.outSlope.y, key.outSlope.z, key.outSlope.w}};
        for (int c = 0; c < 4; ++c)
            rotation[size_t(c)].keys.insert(rotation[size_t(c)].keys.end(),
                                            {lastTime, float(values[0][c]), float(values[1][c]), float(values[2][c])});
    }
    return rotation;
}

// The Euler curves of one path wrap alike, and a looping or ping-pong one spans the others' keys
// (the sampled rotation wraps over all of them).
void CheckEulerWraps(const AnimationClipAssetDescription& clip, const CurveGroup& group, const Place& clipPlace)
{
    const int firstIndex = group.FirstGiven();
    const AnimationClipCurveDescription& first = clip.curves[size_t(firstIndex)];
    for (int index : group.given)
    {
        if (index < 0)
            continue;
        const AnimationClipCurveDescription& curve = clip.curves[size_t(index)];
        const Place place = clipPlace.Inside("curve #" + std::to_string(index + 1));
        if (curve.preWrap != first.preWrap || curve.postWrap != first.postWrap)
            place.FailField("preWrap", "and 'postWrap' differ from those of curve #" + std::to_string(firstIndex + 1) +
                                           ": the localEulerAngles curves of one path become one rotation, which " +
                                           "wraps one way");
        for (int other : group.given)
        {
            // A curve clamped at both ends may be shorter, since holding its end value is what
            // EvaluateEuler does outside its keys. A looping curve over 0 to 1 beside one keyed
            // from 0 to 2 fails, because past time 1 the sampling would hold it where it should
            // repeat.
            if (other < 0 || (curve.preWrap == kClampWrap && curve.postWrap == kClampWrap))
                continue;
            const std::vector<float>& keys = clip.curves[size_t(other)].keys;
            // The last key's time sits four floats before the end of the list.
            if (keys.front() < curve.keys.front() || keys[keys.size() - 4] > curve.keys[curve.keys.size() - 4])
                place.FailField("keys", "span less time than those of curve #" + std::to_string(other + 1) +
                                            ": a looping or ping-pong localEulerAngles curve spans the keys of " +
                                            "the others of its path");
        }
    }
}

// The curve groups of a clip's transform curves, each property checked.
std::vector<CurveGroup> GroupTransformCurves(const AnimationClipAssetDescription& clip, const Place& clipPlace)
{
    // Groups stand in the order of their first curve, which also decides the order of the added
    // curves.
    std::vector<CurveGroup> groups;
    for (size_t i = 0; i < clip.curves.size(); ++i)
    {
        const AnimationClipCurveDescription& curve = clip.curves[i];
        if (curve.classID != ClassID(Transform))
            continue;
        const Place place = clipPlace.Inside("curve #" + std::to_string(i + 1));
        int kind = 0, component = 0;
        if (!ParseTransformProperty(curve.property, kind, component))
            place.FailField("property", "names '" + curve.property + "', which is not a property of Transform" +
                                            DidYouMean(curve.property, TransformPropertyNames()) +
                                            ": a transform curve animates localPosition, localRotation, localScale " +
                                            "or localEulerAngles, a dot and a component (x, y, z; w for " +
                                            "localRotation)");
        // Grouping goes by kind and not by spelling, so "localPosition.x" and "m_LocalPosition.y"
        // of one path share a group, and giving x in both spellings counts as keying it twice.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const CurveGroup& g) { return g.path == curve.path && g.kind == kind; });
        if (group == groups.end())
        {
            groups.push_back({curve.path, kind});
            // Adding a group can move the vector's elements, so the iterator is taken afresh.
            group = groups.end() - 1;
        }
        if (group->given[size_t(component)] >= 0)
            place.FailField("property", "names '" + curve.property + "', which curve #" +
                                            std::to_string(group->given[size_t(component)] + 1) +
                                            " keys already for path '" + curve.path + "'");
        group->given[size_t(component)] = int(i);
    }
    // Needs the finished groups, as the Euler curves may come before or after the quaternion
    // curves of the same path.
    for (const CurveGroup& euler : groups)
    {
        for (const CurveGroup& rotation : groups)
        {
            if (euler.kind == kEulerAngles && rotation.kind == kRotation && euler.path == rotation.path)
                clipPlace.Inside("curve #" + std::to_string(euler.FirstGiven() + 1))
                    .FailField("property", "names '" + clip.curves[size_t(euler.FirstGiven())].property +
                                               "', but curve #" + std::to_string(rotation.FirstGiven() + 1) +
                                               " keys localRotation of path '" + euler.path +
                                               "': key the rotation one way");
        }
    }
    return groups;
}

void CompleteClip(const GameDescription& game, AnimationClipAssetDescription& clip, const Place& clipPlace)
{
    // Clearing first means that a second run replaces the earlier results and does not add to
    // them. The clip's own curves are only read.
    clip.addedCurves.clear();
    for (const CurveGroup& group : GroupTransformCurves(clip, clipPlace))
    {
        const int firstIndex = group.FirstGiven();
        const AnimationClipCurveDescription& first = clip.curves[size_t(firstIndex)];
        const Place place = clipPlace.Inside("curve #" + std::to_string(firstIndex + 1));
        const size_t components = std::strlen(kKindNames[group.kind].components);
        const bool complete =
            std::all_of(group.given.begin(), group.given.begin() + long(components), [](int i) { return i >= 0; });
        // The scenes are consulted only when a component is missing, so a fully keyed group needs
        // no object that plays the clip. The zeros used otherwise are never read.
        const std::array<float, 4> own = complete ? std::array<float, 4>{} : UnkeyedValues(game, clip, group, place);
        if (group.kind != kEulerAngles)
        {
            // With only x keyed on an object at position 1, 2, 3, this adds a constant y of 2 and
            // a constant z of 3.
            for (size_t c = 0; c < components; ++c)
                if (group.given[c] < 0)
                    clip.addedCurves.push_back(ConstantCurve(first, ComponentName(group.kind, int(c)), own[c]));
            continue;
        }
        CheckEulerWraps(clip, group, clipPlace);
        // Owns the keys of the unkeyed angles. The pointers in curves refer to it or to the clip's
        // own keys, so it has to live until the sampling is done.
        std::array<std::vector<float>, 3> constants;
        std::array<const std::vector<float>*, 3> curves = {};
        for (size_t c = 0; c < 3; ++c)
        {
            constants[c] = {first.keys[0], own[c], 0.0f, 0.0f};
            curves[c] = group.given[c] >= 0 ? &clip.curves[size_t(group.given[c])].keys : &constants[c];
        }
        // The Euler curves themselves stay among the clip's curves; IsEulerAnglesCurve tells them
        // from the rest.
        for (AnimationClipCurveDescription& rotation : SampleEulerRotation(clip, group, curves, place))
            clip.addedCurves.push_back(std::move(rotation));
    }
}
} // namespace

// Works clip by clip and lets a fault out at once, so clips before the faulty one are already
// completed by then. The scenes must be filled in beforehand, as the unkeyed values come from
// them.
void CompleteClipTransformCurves(GameDescription& game)
{
    for (size_t i = 0; i < game.animationClips.size(); ++i)
    {
        AnimationClipAssetDescription& clip = game.animationClips[i];
        CompleteClip(game, clip, Place("animation clip #" + std::to_string(i + 1) + " ('" + clip.path + "')"));
    }
}

// The class is tested first, so a curve on another class with the same property text does not
// count.
bool IsEulerAnglesCurve(const AnimationClipCurveDescription& curve)
{
    int kind = 0, component = 0;
    return curve.classID == ClassID(Transform) && ParseTransformProperty(curve.property, kind, component) &&
           kind == kEulerAngles;
}
