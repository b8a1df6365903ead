/*
 * Turns the JSON of a ParticleSystem component into the engine's own settings and module values,
 * and those values into the stored layout. Each module lists its fields once in its Transfer, and
 * two classes walk that list: one looks each field's name up in the JSON object, the other appends
 * the field to the output. Names of other scene objects are kept as text while reading. They are
 * checked once the scene's objects are all read, and the writer then needs their path IDs from the
 * caller. The key tables describe the accepted keys and are checked before the values are read.
 */
#include "Tools/GameBuilder/ParticleSystemWriters.h"
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/EngineValueWriters.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RendererWriters.h"

using DescriptionReading::CheckedFloat;
using DescriptionReading::CheckKeys;
using DescriptionReading::Find;
using DescriptionReading::json;
using DescriptionReading::Place;

namespace
{
// Passed with the m_GameObject reference, the first field of the component; 0 sets no flag.
constexpr uint32_t kParticleOwnerLinkFlags = 0;

// --- The key tables: the stored field names, each with its type and meaning -----------------

constexpr const char* kCurve = "number or curve value";
// Like a curve, a colour has a short form beside its object form. A plain number becomes a
// constant curve and a plain array of four bytes a single colour; the Transfer overloads for
// MinMaxCurve and MinMaxGradient tell the forms apart.
constexpr const char* kColor = "[r, g, b, a] bytes or colour value";

// The system's own settings stand beside the modules at the top level, because they are read from
// the component object itself. The names in these tables must be spelled as the field lists pass
// them to Transfer, and the module names as ReadModule is given them: values are looked up by
// those names.
constexpr KeyInfo kParticleSystemKeys[] = {
    {"type", "string", "\"ParticleSystem\""},
    {"lengthInSec", "number", "duration of one cycle in seconds (0.1 to 100000)"},
    {"startDelay", "number", "seconds from play to the first emission"},
    {"speed", "number", "playback speed, the factor on every delta time"},
    {"randomSeed", "integer", "seed of the random start values and shapes; 0 picks one per system"},
    {"looping", "boolean", "the cycle repeats"},
    {"prewarm", "boolean", "a looping system starts as if it had always been running"},
    {"playOnAwake", "boolean", "plays when the scene starts"},
    {"moveWithTransform", "boolean", "particles live in the object's space (else in the world)"},
    {"InitialModule", "object", "start values, gravity and the particle cap"},
    {"ShapeModule", "object", "where particles start and where they head"},
    {"EmissionModule", "object", "rate and bursts"},
    {"SizeModule", "object", "size over lifetime"},
    {"RotationModule", "object", "angular speed over lifetime"},
    {"ColorModule", "object", "colour over lifetime"},
    {"UVModule", "object", "texture-sheet animation"},
    {"VelocityModule", "object", "velocity over lifetime"},
    {"ForceModule", "object", "force over lifetime"},
    {"ExternalForcesModule", "object", "wind of the scene's wind zones"},
    {"ClampVelocityModule", "object", "limit velocity over lifetime"},
    {"SizeBySpeedModule", "object", "size by speed"},
    {"RotationBySpeedModule", "object", "angular speed by speed"},
    {"ColorBySpeedModule", "object", "colour by speed"},
    {"CollisionModule", "object", "collisions with planes or the physics scene"},
    {"SubModule", "object", "sub-emitters: other systems that particles' births, collisions and deaths emit into"},
};

constexpr KeyInfo kInitialKeys[] = {
    {"enabled", "boolean", "always on; accepted for symmetry"},
    {"startLifetime", kCurve, "lifetime of a new particle in seconds"},
    {"startSpeed", kCurve, "start speed along the emission direction"},
    {"startColor", kColor, "start colour"},
    {"startSize", kCurve, "start size"},
    {"startRotation", kCurve, "start rotation in radians"},
    {"gravityModifier", "number", "multiplier of the physics gravity"},
    {"inheritVelocity", "number", "share of the emitter's velocity a new particle takes"},
    {"maxNumParticles", "integer", "the most particles alive at once (the player lowers it to 1000000)"},
};

// Integer fields whose values have names: a description gives the name or the number, and a
// fault lists both.
struct NamedIntegerField
{
    // Compared with the name the module passes to Transfer, so it is the stored field name and not
    // a label.
    const char* field;
    // The position is the value stored, so names can be appended but not reordered: "box" is the
    // sixth name of the shape types and is read as 5.
    std::initializer_list<const char*> names; // the name of 0, 1, ...
};
// A field called "type" occurs in both the shape and the collision module with different names for
// its values. The lists are therefore kept per module, and ReadModule picks the one that applies.
// The numbering is repeated in the text of kShapeKeys and has to be kept in step with it.
const NamedIntegerField kShapeChoices[] = {
    {"type",
     {"sphere", "sphereSurface", "hemisphere", "hemisphereSurface", "cone", "box", "mesh", "coneRim", "coneBody",
      "coneBodyRim", "circle", "circleRim", "line"}},
    {"placementMode", {"vertices", "edges", "triangles"}},
};
const NamedIntegerField kEmissionChoices[] = {{"m_Type", {"perSecond", "perUnitTravelled"}}};
const NamedIntegerField kUVChoices[] = {{"animationType", {"wholeSheet", "oneRow"}}};
const NamedIntegerField kCollisionChoices[] = {{"type", {"planes", "world"}}, {"quality", {"high", "medium", "low"}}};

constexpr KeyInfo kShapeKeys[] = {
    {"enabled", "boolean", "the shape places new particles"},
    {"type", "name or integer",
     "0 \"sphere\", 1 \"sphereSurface\", 2 \"hemisphere\", 3 \"hemisphereSurface\", 4 \"cone\", 5 \"box\", "
     "6 \"mesh\", 7 \"coneRim\", 8 \"coneBody\", 9 \"coneBodyRim\", 10 \"circle\", 11 \"circleRim\", 12 \"line\""},
    {"radius", "number", "radius of spheres, cones, circles and lines"},
    {"angle", "number", "cone half-angle in degrees"},
    {"length", "number", "cone body length"},
    {"boxX", "number", "box size along x"},
    {"boxY", "number", "box size along y"},
    {"boxZ", "number", "box size along z"},
    {"arc", "number", "circle arc in degrees"},
    {"placementMode", "name or integer", "mesh placement: 0 \"vertices\", 1 \"edges\", 2 \"triangles\""},
    {"mesh", "string", "the mesh shape's mesh: a primitive's name or one of the game's meshes"},
    {"randomDirection", "boolean", "particles head in random directions"},
};

constexpr KeyInfo kEmissionKeys[] = {
    {"enabled", "boolean", "the module emits"},
    {"m_Type", "name or integer", "0 \"perSecond\", 1 \"perUnitTravelled\" (per unit the emitter travels)"},
    {"rate", kCurve, "particles per second or per unit of distance"},
    {"cnt0", "integer", "particles of burst 0"},
    {"cnt1", "integer", "particles of burst 1"},
    {"cnt2", "integer", "particles of burst 2"},
    {"cnt3", "integer", "particles of burst 3"},
    {"time0", "number", "time of burst 0 within the cycle"},
    {"time1", "number", "time of burst 1"},
    {"time2", "number", "time of burst 2"},
    {"time3", "number", "time of burst 3"},
    {"m_BurstCount", "integer", "bursts in use, 0 to 4 (the player uses at most 4)"},
};

// Shared by SizeModule and RotationModule, which both take a single curve; a key added for one of
// them would be accepted for the other too.
constexpr KeyInfo kCurveModuleKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"curve", kCurve, "the module's value over the particle's life"},
};

// Shared by SizeBySpeedModule and RotationBySpeedModule.
constexpr KeyInfo kBySpeedKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"curve", kCurve, "the module's value over the speed range"},
    {"range", "[low, high]", "speeds mapped onto the curve's times 0 and 1"},
};

constexpr KeyInfo kColorKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"gradient", kColor, "the colour multiplied into the particle's"},
};

constexpr KeyInfo kColorBySpeedKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"gradient", kColor, "the colour multiplied into the particle's"},
    {"range", "[low, high]", "speeds mapped onto the gradient's times 0 and 1"},
};

constexpr KeyInfo kUVKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"frameOverTime", kCurve, "position in the sheet over the particle's life"},
    {"tilesX", "integer", "columns of the sheet"},
    {"tilesY", "integer", "rows of the sheet"},
    {"animationType", "name or integer", "0 \"wholeSheet\", 1 \"oneRow\""},
    {"rowIndex", "integer", "the row of one-row animation"},
    {"cycles", "number", "times through the frames over the life"},
    {"randomRow", "boolean", "each particle takes a random row"},
};

constexpr KeyInfo kVelocityKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"x", kCurve, "velocity along x"},
    {"y", kCurve, "velocity along y"},
    {"z", kCurve, "velocity along z"},
    {"inWorldSpace", "boolean", "the axes are the world's (else the object's)"},
};

constexpr KeyInfo kForceKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"x", kCurve, "acceleration along x"},
    {"y", kCurve, "acceleration along y"},
    {"z", kCurve, "acceleration along z"},
    {"inWorldSpace", "boolean", "the axes are the world's (else the object's)"},
    {"randomizePerFrame", "boolean", "a fresh random force every step"},
};

constexpr KeyInfo kExternalForcesKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"multiplier", "number", "factor on the wind"},
};

constexpr KeyInfo kClampVelocityKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"x", kCurve, "limit along x"},
    {"y", kCurve, "limit along y"},
    {"z", kCurve, "limit along z"},
    {"magnitude", kCurve, "speed limit"},
    {"separateAxis", "boolean", "limit each axis instead of the speed"},
    {"inWorldSpace", "boolean", "the axes are the world's (else the object's)"},
    {"dampen", "number", "share of the excess removed each step, 0 to 1"},
};

// The plane keys must match kPlaneFields, through which a plane's name finds its slot.
constexpr KeyInfo kCollisionKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"type", "name or integer", "0 \"planes\", 1 \"world\" (the physics scene's colliders)"},
    {"plane0", "string", "a game object of the scene: the plane through it, normal its up axis"},
    {"plane1", "string", "the second plane's game object"},
    {"plane2", "string", "the third plane's game object"},
    {"plane3", "string", "the fourth plane's game object"},
    {"plane4", "string", "the fifth plane's game object"},
    {"plane5", "string", "the sixth plane's game object"},
    {"dampen", "number", "share of the speed lost on each collision, 0 to 1"},
    {"bounce", "number", "factor of the reflected normal motion kept, 0 to 2"},
    {"energyLossOnCollision", "number", "share of the start lifetime taken on each collision, 0 to 1"},
    {"minKillSpeed", "number", "a particle slower than this after a collision dies"},
    {"particleRadius", "number", "radius against the planes (at least 0.01)"},
    {"collidesWith", "integer", "layer mask of the colliders hit"},
    {"quality", "name or integer", "0 \"high\", 1 \"medium\", 2 \"low\""},
    {"voxelSize", "number", "cell size of the plane cache (at least 0.0001)"},
    {"collisionMessages", "boolean", "record collision events and send \"OnParticleCollision\""},
};

// These keys must match kSubEmitterFields. The values are object names here, while the stored
// fields are references to ParticleSystem components.
constexpr KeyInfo kSubEmitterKeys[] = {
    {"enabled", "boolean", "the module runs"},
    {"subEmitterBirth", "string", "a game object of the scene with a ParticleSystem: emits while particles live"},
    {"subEmitterBirth1", "string", "the second birth sub-emitter"},
    {"subEmitterCollision", "string", "emits when a particle collides"},
    {"subEmitterCollision1", "string", "the second collision sub-emitter"},
    {"subEmitterDeath", "string", "emits when a particle dies"},
    {"subEmitterDeath1", "string", "the second death sub-emitter"},
};

// The stored order of the plane and sub-emitter references.
constexpr const char* kPlaneFields[6] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
// A field's index here is its slot in subEmitterObjects and in the references given to the writer,
// and kPlaneFields does the same for the planes. Reading, checking and writing all rely on it:
// "subEmitterCollision" is slot 2 in each. Reordering the list would make the writer take another
// slot's path ID unless the caller's order changed as well.
constexpr const char* kSubEmitterFields[6] = {"subEmitterBirth",      "subEmitterBirth1", "subEmitterCollision",
                                              "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};

// Finds a field's slot by comparing the text, not the pointers, since the names come from the
// modules' own string literals. An unlisted name gives -1, which callers must test for before they
// index with the result.
int ReferenceSlot(const char* const (&fields)[6], const char* name)
{
    for (int i = 0; i < 6; ++i)
        if (std::string_view(fields[i]) == name)
            return i;
    return -1;
}

constexpr KeyInfo kCurveValueKeys[] = {
    {"minMaxState", "integer", "0 constant, 1 curve, 2 random between curves, 3 random between constants"},
    {"scalar", "number", "the constant, or the factor on the curves"},
    {"maxCurve", "curve", "{\"keys\": [[time, value, inSlope, outSlope], ...]}: the upper curve"},
    {"minCurve", "curve", "the lower curve"},
};

constexpr KeyInfo kColorValueKeys[] = {
    {"minMaxState", "integer", "0 colour, 1 gradient, 2 random between colours, 3 random between gradients"},
    {"maxColor", "[r, g, b, a] bytes", "the colour, or the upper one"},
    {"minColor", "[r, g, b, a] bytes", "the lower colour"},
    {"maxGradient", "gradient", "{\"colorKeys\": [[r, g, b, time], ...], \"alphaKeys\": [[alpha, time], ...]}"},
    {"minGradient", "gradient", "the lower gradient"},
};

// The number of entries is deduced from the array, so a table can grow without a count to keep in
// step.
template<size_t N> constexpr KeyTable Table(const char* kind, const char* where, const KeyInfo (&keys)[N])
{
    return {kind, where, keys, N};
}

// --- Reading: the modules' own field lists walked over their JSON object ----------------------

// A transfer that reads each field the module lists from the key of its name, when present.
class JsonFieldReader
{
public:
    // The object and the place are held by reference and must outlive the reader. The pointers are
    // optional: without meshPath a mesh field is skipped, without objectNames the object
    // references are skipped, and without choices integer fields take numbers only.
    JsonFieldReader(const json& object, const Place& place, std::string* meshPath,
                    std::array<std::string, 6>* objectNames = nullptr, const NamedIntegerField* choices = nullptr,
                    size_t choiceCount = 0)
        : m_Object(object), m_Place(place), m_MeshPath(meshPath), m_ObjectNames(objectNames), m_Choices(choices),
          m_ChoiceCount(choiceCount)
    {
    }

    // Answers false although values are being filled in, so whatever a module does only when
    // loading stored data is not run on a description. No version counts as old either, as JSON
    // fields are found by name. Versions and alignment belong to the stored layout and have no
    // effect here.
    bool IsReading() const { return false; }
    bool IsOldVersion(int) const { return false; }
    void SetVersion(int) {}
    void Align() {}

    void Transfer(float& value, const char* name, uint32_t = 0) { Number(name, value); }
    void Transfer(bool& value, const char* name, uint32_t = 0)
    {
        value = DescriptionReading::ReadBool(m_Object, name, m_Place, value);
    }
    // Covers the integer widths the modules use. bool is an integral type too but is left to its
    // own overload, which expects a JSON boolean.
    template<class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    void Transfer(T& value, const char* name, uint32_t = 0)
    {
        // A field with named values is handled first, because the plain integer path below would
        // not accept a name.
        if (const NamedIntegerField* choice = FindChoice(name))
        {
            value = T(ReadChoice(*choice, int64_t(value)));
            return;
        }
        // The limits are those of the field's own type, so the cast back loses nothing: a uint8_t
        // field takes 0 to 255. The present value is passed along as the one to use when the key
        // is missing.
        value = T(DescriptionReading::ReadInteger(m_Object, name, m_Place, int64_t(value),
                                                  int64_t(std::numeric_limits<T>::min()),
                                                  int64_t(std::numeric_limits<T>::max())));
    }
    // Reads a pair such as [2, 6] into x and y through a pointer to x, which needs the two floats
    // to lie next to each other.
    void Transfer(Vector2f& value, const char* name, uint32_t = 0)
    {
        if (const json* pair = Find(m_Object, name))
            DescriptionReading::ReadNumbers(*pair, name, m_Place, &value.x, 2);
    }
    // The pointer itself is left alone, because a description names the mesh by text. The text is
    // looked up under the fixed key "mesh", whatever name the module passes, and goes to the
    // string the caller supplied.
    void Transfer(PPtr<Mesh>&, const char*, uint32_t = 0)
    {
        if (m_MeshPath != nullptr)
            *m_MeshPath = DescriptionReading::ReadString(m_Object, "mesh", m_Place, false);
    }
    void Transfer(Particles::MinMaxCurve& value, const char* name, uint32_t = 0);
    void Transfer(Particles::MinMaxGradient& value, const char* name, uint32_t = 0);
    // References to other game objects of the scene, by name (checked once the scene is read).
    void Transfer(PPtr<Transform>&, const char* name, uint32_t = 0) { ObjectName(kPlaneFields, name); }
    void Transfer(PPtr<ParticleSystem>&, const char* name, uint32_t = 0) { ObjectName(kSubEmitterFields, name); }
    // The mask is given as a plain unsigned number. The range starts at 0, so a mask with every
    // bit set is written as 4294967295 and not as -1.
    void Transfer(BitField& value, const char* name, uint32_t = 0)
    {
        value.m_Bits = uint32_t(DescriptionReading::ReadInteger(m_Object, name, m_Place, int64_t(value.m_Bits), 0,
                                                                int64_t(std::numeric_limits<uint32_t>::max())));
    }

private:
    // With no choice list the count is 0 and the loop doesn't run, so m_Choices may be null.
    const NamedIntegerField* FindChoice(const char* name) const
    {
        for (size_t i = 0; i < m_ChoiceCount; ++i)
            if (std::string_view(m_Choices[i].field) == name)
                return &m_Choices[i];
        return nullptr;
    }

    // A name of the field's list or its number.
    int64_t ReadChoice(const NamedIntegerField& choice, int64_t fallback) const
    {
        // A missing key keeps the value the module already holds.
        const json* given = Find(m_Object, choice.field);
        if (given == nullptr)
            return fallback;
        // The list is built before the value is looked at, because both faults below quote it.
        std::string list;
        std::vector<std::string> names;
        for (const char* name : choice.names)
        {
            // names.size() is read before the name is added, so it is that name's number. For the
            // collision types the text becomes "0 'planes', 1 'world'".
            list += (names.empty() ? "" : ", ") + std::to_string(names.size()) + " '" + name + "'";
            names.emplace_back(name);
        }
        if (given->is_string())
        {
            const std::string text = given->get<std::string>();
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == text)
                    return int64_t(i);
            // Reaching this line means no name matched. The code counts on FailField not
            // returning, both here and at the end of the method, where no value is returned after
            // it.
            m_Place.FailField(choice.field, "is '" + text + "', which is not one of " + list +
                                                DescriptionReading::DidYouMean(text, names));
        }
        // Only a JSON integer within the list is accepted: the three quality names allow 0 to 2,
        // while 3 is refused, and so is 1.0, which is a floating-point number in JSON.
        if (given->is_number_integer() && given->get<int64_t>() >= 0 && given->get<int64_t>() < int64_t(names.size()))
            return given->get<int64_t>();
        m_Place.FailField(choice.field, "must be a name or its number: " + list);
    }

    // Stores the name given for a plane or a sub-emitter in the slot of its field. Nothing is
    // looked up yet, because the object named may come later in the scene;
    // CheckParticleSystemReferences does that.
    void ObjectName(const char* const (&fields)[6], const char* name)
    {
        const int slot = ReferenceSlot(fields, name);
        if (m_ObjectNames != nullptr && slot >= 0)
            (*m_ObjectNames)[size_t(slot)] = DescriptionReading::ReadString(m_Object, name, m_Place, false);
    }

    void Number(const char* name, float& value)
    {
        // A missing key leaves the value as it is, while a key with something other than a number
        // is a fault.
        if (const json* number = Find(m_Object, name))
        {
            if (!number->is_number())
                m_Place.FailField(name, "must be a number");
            value = CheckedFloat(*number, name, m_Place);
        }
    }

    const json& m_Object;
    const Place& m_Place;
    // Set only for ShapeModule; null in the other readers made here.
    std::string* m_MeshPath;
    // Set for CollisionModule, where it is the planes' array, and for SubModule, where it is the
    // sub-emitters'.
    std::array<std::string, 6>* m_ObjectNames;
    const NamedIntegerField* m_Choices;
    size_t m_ChoiceCount;
};

// Reads one curve given as an object with "keys". The keys are collected first and replace the
// curve's own as a whole, so an empty array gives a curve without keys.
void ReadCurveKeys(const json& given, const std::string& what, const Place& place, AnimationCurve& curve)
{
    DescriptionReading::RequireObject(given, place, what);
    const Place inside = place.Inside("field '" + what + "'");
    CheckKeys(given, inside, KeyTables::kCurveValue);
    // Without "keys" the curve stays as it was, and the wrap modes are not read.
    const json* keys = Find(given, "keys");
    if (keys == nullptr)
        return;
    if (!keys->is_array() || keys->size() > 1000)
        inside.FailField("keys", "must be an array of at most 1000 keys");
    std::vector<AnimationCurve::Keyframe> frames;
    for (const json& key : *keys)
    {
        float numbers[4];
        DescriptionReading::ReadNumbers(key, "keys", inside, numbers, 4);
        // The order in a JSON key is time, value, in-slope, out-slope: [0.5, 2, 0, 0] is the value
        // 2 at time 0.5 with flat slopes on both sides.
        frames.emplace_back(numbers[0], numbers[1], numbers[2], numbers[3]);
    }
    curve.Assign(frames.data(), frames.data() + frames.size());
    // A description may list its keys in any order, but a curve is looked up by time and needs
    // them ascending.
    curve.Sort();
    // Once keys are given, a missing wrap mode becomes 2 and doesn't keep what the curve held
    // before.
    curve.SetPreInfinityInternal(int(DescriptionReading::ReadInteger(given, "preWrapMode", inside, 2, 0, 8)));
    curve.SetPostInfinityInternal(int(DescriptionReading::ReadInteger(given, "postWrapMode", inside, 2, 0, 8)));
}

// Takes exactly four integers from 0 to 255, such as [255, 128, 0, 255]. A fraction like 0.5 is
// refused, and so is 1.0, because JSON tells integers from floating-point numbers. The colour is
// assigned only after all four channels have passed.
void ReadColorBytes(const json& given, const std::string& what, const Place& place, ColorRGBA32& color)
{
    if (!given.is_array() || given.size() != 4)
        place.FailField(what, "must be [r, g, b, a], each an integer from 0 to 255");
    uint8_t channels[4];
    for (size_t i = 0; i < 4; ++i)
    {
        if (!given[i].is_number_integer() || given[i].get<int64_t>() < 0 || given[i].get<int64_t>() > 255)
            place.FailField(what, "must be [r, g, b, a], each an integer from 0 to 255");
        channels[i] = uint8_t(given[i].get<int64_t>());
    }
    color = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
}

// Reads the colour keys and the alpha keys as two separate lists, each with its own times, so they
// may differ in length. Keys are gathered in vectors first and handed over at the end, after both
// lists have been checked.
void ReadGradientKeys(const json& given, const std::string& what, const Place& place, GradientNEW& gradient)
{
    DescriptionReading::RequireObject(given, place, what);
    const Place inside = place.Inside("field '" + what + "'");
    CheckKeys(given, inside, KeyTables::kGradientValue);
    std::vector<GradientNEW::ColorKey> colorKeys;
    std::vector<GradientNEW::AlphaKey> alphaKeys;
    if (const json* keys = Find(given, "colorKeys"))
    {
        // The limit comes from GradientNEW, but the message here and the one for the alpha keys
        // spell out 8, so they need changing along with kMaxKeys.
        if (!keys->is_array() || keys->size() > GradientNEW::kMaxKeys)
            inside.FailField("colorKeys", "must be an array of at most 8 keys");
        for (const json& key : *keys)
        {
            float k[4];
            DescriptionReading::ReadNumbers(key, "colorKeys", inside, k, 4);
            // The fourth number is the key's time and not an alpha: [1, 0, 0, 0.5] is red at time
            // 0.5. The colour's own alpha is set to 1, as transparency comes from the alpha keys.
            colorKeys.push_back({ColorRGBAf(k[0], k[1], k[2], 1.0f), k[3]});
        }
    }
    if (const json* keys = Find(given, "alphaKeys"))
    {
        if (!keys->is_array() || keys->size() > GradientNEW::kMaxKeys)
            inside.FailField("alphaKeys", "must be an array of at most 8 keys");
        for (const json& key : *keys)
        {
            float k[2];
            DescriptionReading::ReadNumbers(key, "alphaKeys", inside, k, 2);
            alphaKeys.push_back({k[0], k[1]});
        }
    }
    // A list that is missing or empty leaves the gradient's own keys in place, so giving only
    // "alphaKeys" changes the transparency and keeps the colours.
    if (!colorKeys.empty())
        gradient.SetColorKeys(colorKeys.data(), int(colorKeys.size()));
    if (!alphaKeys.empty())
        gradient.SetAlphaKeys(alphaKeys.data(), int(alphaKeys.size()));
}

// Accepts three cases: no key, which keeps the module's own curve; a plain number; or an object
// with the full value.
void JsonFieldReader::Transfer(Particles::MinMaxCurve& value, const char* name, uint32_t)
{
    const json* given = Find(m_Object, name);
    if (given == nullptr)
        return;
    if (given->is_number())
    {
        // The number 5 becomes the constant state with scalar 5. The state has to be set as well,
        // since the module's default may be a curve, on which the scalar would act as a factor.
        // The curves themselves are left as they were.
        value.minMaxState = Particles::kMinMaxConstant;
        value.scalar = CheckedFloat(*given, name, m_Place);
        return;
    }
    if (!given->is_object())
        m_Place.FailField(name, "must be a number or {\"minMaxState\", \"scalar\", \"maxCurve\", \"minCurve\"}");
    const Place inside = m_Place.Inside("field '" + std::string(name) + "'");
    CheckKeys(*given, inside, KeyTables::kParticleCurveValue);
    // An object without "minMaxState" is state 0, a constant, even if it gives curves; a
    // description that wants its curve used must say 1 or 2. The scalar differs: when missing, it
    // keeps the value the module had.
    value.minMaxState = int16_t(DescriptionReading::ReadInteger(*given, "minMaxState", inside, 0, 0, 3));
    value.scalar = DescriptionReading::ReadFloat(*given, "scalar", inside, value.scalar,
                                                 -double(std::numeric_limits<float>::max()),
                                                 double(std::numeric_limits<float>::max()));
    // Both curves are read whenever they are given, whatever the state, and one that is missing
    // keeps the module's own.
    if (const json* curve = Find(*given, "maxCurve"))
        ReadCurveKeys(*curve, "maxCurve", inside, value.maxCurve);
    if (const json* curve = Find(*given, "minCurve"))
        ReadCurveKeys(*curve, "minCurve", inside, value.minCurve);
}

// Works like the curve overload, but tells the forms apart by an array instead of a number: [255,
// 0, 0, 255] is a single colour, and an object gives the state with its colours and gradients.
void JsonFieldReader::Transfer(Particles::MinMaxGradient& value, const char* name, uint32_t)
{
    const json* given = Find(m_Object, name);
    if (given == nullptr)
        return;
    if (given->is_array())
    {
        // Only the upper colour is filled, the one a single colour is taken from; the lower colour
        // and the gradients keep their values.
        value.minMaxState = Particles::kGradientColor;
        ReadColorBytes(*given, name, m_Place, value.maxColor);
        return;
    }
    if (!given->is_object())
        m_Place.FailField(name, "must be [r, g, b, a] or {\"minMaxState\", \"maxColor\", \"minColor\", "
                                "\"maxGradient\", \"minGradient\"}");
    const Place inside = m_Place.Inside("field '" + std::string(name) + "'");
    CheckKeys(*given, inside, KeyTables::kParticleColorValue);
    // As with curves, a missing state is 0, the single colour, so an object that gives only
    // "maxGradient" needs "minMaxState" 1 to be read as a gradient.
    value.minMaxState = int16_t(DescriptionReading::ReadInteger(*given, "minMaxState", inside, 0, 0, 3));
    if (const json* color = Find(*given, "maxColor"))
        ReadColorBytes(*color, "maxColor", inside, value.maxColor);
    if (const json* color = Find(*given, "minColor"))
        ReadColorBytes(*color, "minColor", inside, value.minColor);
    if (const json* gradient = Find(*given, "maxGradient"))
        ReadGradientKeys(*gradient, "maxGradient", inside, value.maxGradient);
    if (const json* gradient = Find(*given, "minGradient"))
        ReadGradientKeys(*gradient, "minGradient", inside, value.minGradient);
}

// Reads one module from the component's key of that name by running the module's own field list
// over a JsonFieldReader. The caller picks the key table, and meshPath and objectNames are passed
// only for modules that have such references.
template<class Module>
void ReadModule(const json& component, const char* name, const Place& place, const KeyTable& keys, Module& module,
                std::string* meshPath = nullptr, std::array<std::string, 6>* objectNames = nullptr)
{
    // Tied to the module's name, because a field name alone is ambiguous: "type" 1 is
    // "sphereSurface" in a shape and "world" in a collision module.
    static const struct
    {
        const char* module;
        const NamedIntegerField* choices;
        size_t count;
    } kModuleChoices[] = {{"ShapeModule", kShapeChoices, std::size(kShapeChoices)},
                          {"EmissionModule", kEmissionChoices, std::size(kEmissionChoices)},
                          {"UVModule", kUVChoices, std::size(kUVChoices)},
                          {"CollisionModule", kCollisionChoices, std::size(kCollisionChoices)}};
    const NamedIntegerField* choices = nullptr;
    size_t choiceCount = 0;
    // A module not in the list keeps a null pointer and a count of 0, and its integer fields are
    // then read as plain numbers.
    for (const auto& entry : kModuleChoices)
        if (std::string_view(entry.module) == name)
        {
            choices = entry.choices;
            choiceCount = entry.count;
        }
    // An absent module is not a fault: it keeps the values its record was constructed with.
    const json* given = Find(component, name);
    if (given == nullptr)
        return;
    DescriptionReading::RequireObject(*given, place, std::string("'") + name + "'");
    // The place is extended with the module's name, so a fault further down tells which module it
    // is in. It is a local that the reader refers to, so it has to live until Transfer is done.
    const Place inside = place.Inside("field '" + std::string(name) + "'");
    CheckKeys(*given, inside, keys);
    JsonFieldReader reader(*given, inside, meshPath, objectNames, choices, choiceCount);
    module.Transfer(reader);
}

// --- Writing: the modules' own field lists into the stored layout -----------------------------

class DataBuilderWriter
{
public:
    // The mesh and the object references come from the caller, because the module values hold only
    // unfilled pointers for them. The references are kept as a pointer and must outlive the
    // writer; null writes them all as 0.
    DataBuilderWriter(ObjectDataBuilder& out, int32_t meshFile, int64_t meshPathID,
                      const ParticleSystemReferences* references = nullptr)
        : m_Out(out), m_MeshFile(meshFile), m_MeshPathID(meshPathID), m_References(references)
    {
    }

    // The modules' field lists are run in their writing direction, in the current version's form.
    bool IsReading() const { return false; }
    bool IsOldVersion(int) const { return false; }
    // The version goes to the builder at the point where the module sets it, so it belongs to the
    // record that was begun last. This is why a record is begun before its fields are transferred.
    void SetVersion(int version) { m_Out.Version(int16_t(version)); }
    void Align() { m_Out.Align(); }

    void Transfer(float& value, const char* name, uint32_t flags = 0) { m_Out.Float(name, value, flags); }
    void Transfer(bool& value, const char* name, uint32_t flags = 0) { m_Out.Bool(name, value, flags); }
    void Transfer(int32_t& value, const char* name, uint32_t flags = 0) { m_Out.Int(name, value, flags); }
    void Transfer(uint32_t& value, const char* name, uint32_t flags = 0) { m_Out.UInt(name, value, flags); }
    void Transfer(uint8_t& value, const char* name, uint32_t flags = 0) { m_Out.UInt8(name, value, flags); }
    void Transfer(uint16_t& value, const char* name, uint32_t flags = 0) { m_Out.UInt16(name, value, flags); }
    void Transfer(int16_t& value, const char* name, uint32_t flags = 0)
    {
        // Written as a raw leaf with its type name and size, where the other integer widths use a
        // builder method of their own.
        m_Out.Leaf("SInt16", name, &value, sizeof(value), flags);
    }
    void Transfer(Vector2f& value, const char* name, uint32_t flags = 0) { m_Out.Vector2(name, &value.x, flags); }
    // The pointer passed in is ignored, since the reader never fills it; the file index and path
    // ID given to the constructor are written instead.
    void Transfer(PPtr<Mesh>&, const char* name, uint32_t flags = 0)
    {
        m_Out.PPtr("Mesh", name, m_MeshFile, m_MeshPathID, flags);
    }
    void Transfer(PPtr<Transform>&, const char* name, uint32_t flags = 0)
    {
        // The field's name leads back to the slot its object name was read into. An unknown field
        // or missing references give path ID 0. The file index is always 0, as the object belongs
        // to the same scene.
        const int slot = ReferenceSlot(kPlaneFields, name);
        m_Out.PPtr("Transform", name, 0, m_References != nullptr && slot >= 0 ? m_References->planes[size_t(slot)] : 0,
                   flags);
    }
    void Transfer(PPtr<ParticleSystem>&, const char* name, uint32_t flags = 0)
    {
        const int slot = ReferenceSlot(kSubEmitterFields, name);
        m_Out.PPtr("ParticleSystem", name, 0,
                   m_References != nullptr && slot >= 0 ? m_References->subEmitters[size_t(slot)] : 0, flags);
    }
    void Transfer(BitField& value, const char* name, uint32_t flags = 0)
    {
        // Stored as a record of its own around the bits, not as a bare integer, so the begin and
        // end must stay paired around m_Bits.
        m_Out.Begin("BitField", name, flags);
        m_Out.Version(2);
        m_Out.UInt("m_Bits", value.m_Bits, 0x400001);
        m_Out.End();
    }
    // These three overloads take precedence over the record template below for their types, and
    // pass the value to the shared engine-value writers instead of to a field list of its own.
    void Transfer(AnimationCurve& value, const char* name, uint32_t = 0) { WriteAnimationCurve(value, name, m_Out); }
    void Transfer(GradientNEW& value, const char* name, uint32_t = 0) { WriteGradientNEW(value, name, m_Out); }
    void Transfer(ColorRGBA32& value, const char* name, uint32_t = 0) { WriteColorRGBA32(value, name, m_Out); }
    // A record: its type's name, then its own fields.
    template<class Record> void Transfer(Record& value, const char* name, uint32_t flags = 0)
    {
        m_Out.Begin(Record::GetTypeString(), name, flags);
        value.Transfer(*this);
        m_Out.End();
    }

private:
    ObjectDataBuilder& m_Out;
    int32_t m_MeshFile;
    int64_t m_MeshPathID;
    const ParticleSystemReferences* m_References;
};
} // namespace

// The first text names the kind of object and the second tells where it appears in a description.
// The tables are public through KeyTables, while the entries stay private to these definitions.
const KeyTable KeyTables::kParticleSystem =
    Table("ParticleSystem component", "\"type\": \"ParticleSystem\"", kParticleSystemKeys);
const KeyTable KeyTables::kParticleInitialModule =
    Table("particle initial module", "\"InitialModule\" of a ParticleSystem", kInitialKeys);
const KeyTable KeyTables::kParticleShapeModule =
    Table("particle shape module", "\"ShapeModule\" of a ParticleSystem", kShapeKeys);
const KeyTable KeyTables::kParticleEmissionModule =
    Table("particle emission module", "\"EmissionModule\" of a ParticleSystem", kEmissionKeys);
// One table serves two modules, so its text names both; the by-speed table below does the same.
const KeyTable KeyTables::kParticleCurveModule =
    Table("particle curve module", "\"SizeModule\" or \"RotationModule\" of a ParticleSystem", kCurveModuleKeys);
const KeyTable KeyTables::kParticleBySpeedModule = Table(
    "particle by-speed module", "\"SizeBySpeedModule\" or \"RotationBySpeedModule\" of a ParticleSystem", kBySpeedKeys);
const KeyTable KeyTables::kParticleColorModule =
    Table("particle colour module", "\"ColorModule\" of a ParticleSystem", kColorKeys);
const KeyTable KeyTables::kParticleColorBySpeedModule =
    Table("particle colour-by-speed module", "\"ColorBySpeedModule\" of a ParticleSystem", kColorBySpeedKeys);
const KeyTable KeyTables::kParticleUVModule =
    Table("particle texture-sheet module", "\"UVModule\" of a ParticleSystem", kUVKeys);
const KeyTable KeyTables::kParticleVelocityModule =
    Table("particle velocity module", "\"VelocityModule\" of a ParticleSystem", kVelocityKeys);
const KeyTable KeyTables::kParticleForceModule =
    Table("particle force module", "\"ForceModule\" of a ParticleSystem", kForceKeys);
const KeyTable KeyTables::kParticleExternalForcesModule =
    Table("particle external-forces module", "\"ExternalForcesModule\" of a ParticleSystem", kExternalForcesKeys);
const KeyTable KeyTables::kParticleClampVelocityModule =
    Table("particle velocity-limit module", "\"ClampVelocityModule\" of a ParticleSystem", kClampVelocityKeys);
const KeyTable KeyTables::kParticleCollisionModule =
    Table("particle collision module", "\"CollisionModule\" of a ParticleSystem", kCollisionKeys);
const KeyTable KeyTables::kParticleSubEmitterModule =
    Table("particle sub-emitter module", "\"SubModule\" of a ParticleSystem", kSubEmitterKeys);
// This table and the next describe a value inside a module, not a module, and are used when a
// curve or colour is given in its object form.
const KeyTable KeyTables::kParticleCurveValue =
    Table("particle curve value", "a curve field of a particle module", kCurveValueKeys);
const KeyTable KeyTables::kParticleColorValue =
    Table("particle colour value", "a colour field of a particle module", kColorValueKeys);

// Fills the record from one component. Whatever the description leaves out keeps the value the
// record had before, so the caller should pass a freshly constructed one. The object names
// gathered here are still unchecked when this returns.
void ReadParticleSystemComponent(const json& component, const Place& place, ParticleSystemDescription& system)
{
    CheckKeys(component, place, KeyTables::kParticleSystem);
    // The settings have no object of their own in the JSON, so they are read straight from the
    // component, with no mesh, object names or choices to collect.
    JsonFieldReader settings(component, place, nullptr);
    system.settings.Transfer(settings);
    ReadModule(component, "InitialModule", place, KeyTables::kParticleInitialModule, system.initial);
    // Only the shape gets a place for the mesh's name; it is stored as text and not resolved here.
    ReadModule(component, "ShapeModule", place, KeyTables::kParticleShapeModule, system.shape, &system.shapeMesh);
    ReadModule(component, "EmissionModule", place, KeyTables::kParticleEmissionModule, system.emission);
    ReadModule(component, "SizeModule", place, KeyTables::kParticleCurveModule, system.size);
    ReadModule(component, "RotationModule", place, KeyTables::kParticleCurveModule, system.rotation);
    ReadModule(component, "ColorModule", place, KeyTables::kParticleColorModule, system.color);
    ReadModule(component, "UVModule", place, KeyTables::kParticleUVModule, system.uv);
    ReadModule(component, "VelocityModule", place, KeyTables::kParticleVelocityModule, system.velocity);
    ReadModule(component, "ForceModule", place, KeyTables::kParticleForceModule, system.force);
    ReadModule(component, "ExternalForcesModule", place, KeyTables::kParticleExternalForcesModule,
               system.externalForces);
    ReadModule(component, "ClampVelocityModule", place, KeyTables::kParticleClampVelocityModule, system.clampVelocity);
    ReadModule(component, "SizeBySpeedModule", place, KeyTables::kParticleBySpeedModule, system.sizeBySpeed);
    ReadModule(component, "RotationBySpeedModule", place, KeyTables::kParticleBySpeedModule, system.rotationBySpeed);
    ReadModule(component, "ColorBySpeedModule", place, KeyTables::kParticleColorBySpeedModule, system.colorBySpeed);
    // The null stands for the mesh path, which has to be passed to reach the parameter after it,
    // the array for the planes' names. SubModule below does the same with the sub-emitters' names.
    ReadModule(component, "CollisionModule", place, KeyTables::kParticleCollisionModule, system.collision, nullptr,
               &system.planeObjects);
    ReadModule(component, "SubModule", place, KeyTables::kParticleSubEmitterModule, system.sub, nullptr,
               &system.subEmitterObjects);
}

// Checks that the names kept by the readers refer to objects of the scene. It can run only after
// the whole scene is read, because a system may name an object that comes after it.
void CheckParticleSystemReferences(const SceneDescription& scene, const Place& scenePlace)
{
    // Compares names one by one, so if two objects share a name the first one is found.
    auto find = [&scene](const std::string& name) -> const GameObjectDescription* {
        for (const GameObjectDescription& object : scene.objects)
            if (object.name == name)
                return &object;
        return nullptr;
    };
    // Both lists serve the suggestions in the messages. Planes may be any object, but sub-emitters
    // need a system, so each kind of fault suggests only names that would be accepted.
    std::vector<std::string> names, systems;
    for (const GameObjectDescription& object : scene.objects)
    {
        names.push_back(object.name);
        if (FindComponent<ParticleSystemDescription>(object) != nullptr)
            systems.push_back(object.name);
    }
    for (const GameObjectDescription& object : scene.objects)
    {
        const ParticleSystemDescription* found = FindComponent<ParticleSystemDescription>(object);
        if (found == nullptr)
            continue;
        const Place place = scenePlace.Inside("object '" + object.name + "'").Inside("component ParticleSystem");
        const ParticleSystemDescription& system = *found;
        // One loop covers both arrays because each has six slots. An empty name is an unused slot
        // and is skipped.
        for (size_t i = 0; i < 6; ++i)
        {
            const std::string& plane = system.planeObjects[i];
            if (!plane.empty() && find(plane) == nullptr)
                place.Inside("field 'CollisionModule'")
                    .FailField(kPlaneFields[i], "names '" + plane + "', which is no game object of the scene" +
                                                    DidYouMean(plane, names));
            const std::string& child = system.subEmitterObjects[i];
            const GameObjectDescription* named = child.empty() ? nullptr : find(child);
            // A sub-emitter is refused in two cases, when no object has the name and when the
            // object has no ParticleSystem. The null test must come first, as the second test
            // dereferences the object.
            if (!child.empty() && (named == nullptr || FindComponent<ParticleSystemDescription>(*named) == nullptr))
                place.Inside("field 'SubModule'")
                    .FailField(kSubEmitterFields[i],
                               "names '" + child + "', which is no game object of the scene with a ParticleSystem" +
                                   DidYouMean(child, systems));
        }
    }
}

// Writes the component into out in stored order: the owner, the settings, then the modules. The
// mesh's file index and the path IDs of planes and sub-emitters must be worked out beforehand, in
// the slot order of the name arrays.
void WriteParticleSystemComponent(const ParticleSystemDescription& given, const StoredMeshReference& mesh,
                                  int32_t meshFileIndex, const ParticleSystemReferences& references,
                                  int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The modules' field lists take their values by reference; they are only read here.
    ParticleSystemDescription system = given;
    DataBuilderWriter writer(out, meshFileIndex, mesh.pathID, &references);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kParticleOwnerLinkFlags);
    // Called directly and not through the writer, so no record is begun and the settings become
    // fields of the component itself. The modules below go through the writer and each become a
    // named record.
    system.settings.Transfer(writer);
    writer.Transfer(system.initial, "InitialModule");
    writer.Transfer(system.shape, "ShapeModule");
    writer.Transfer(system.emission, "EmissionModule");
    writer.Transfer(system.size, "SizeModule");
    writer.Transfer(system.rotation, "RotationModule");
    writer.Transfer(system.color, "ColorModule");
    writer.Transfer(system.uv, "UVModule");
    writer.Transfer(system.velocity, "VelocityModule");
    writer.Transfer(system.force, "ForceModule");
    writer.Transfer(system.externalForces, "ExternalForcesModule");
    writer.Transfer(system.clampVelocity, "ClampVelocityModule");
    writer.Transfer(system.sizeBySpeed, "SizeBySpeedModule");
    writer.Transfer(system.rotationBySpeed, "RotationBySpeedModule");
    writer.Transfer(system.colorBySpeed, "ColorBySpeedModule");
    // The planes' path IDs are put in while this module's fields are written, and the
    // sub-emitters' during the next one; both come from the references given to the writer.
    writer.Transfer(system.collision, "CollisionModule");
    writer.Transfer(system.sub, "SubModule");
}
