/*
 * Reads navigation agents, obstacles and off-mesh links from a game description and writes them as
 * stored components. One field table per component ties its keys to the record's members and their
 * ranges; the published key table and the reader both draw on it. The write functions take the
 * filled records and put out the fields in an order of their own, which differs from the tables'.
 * Links name other objects of the scene, so they need a step between: CheckOffMeshLinkEnds has to
 * run when the scene's objects are known and before the links are written.
 */
#include "Tools/GameBuilder/NavMeshComponentWriters.h"
#include "Tools/GameBuilder/BehaviourStart.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"

using namespace DescriptionReading;

namespace
{
// Serves as the upper bound of distances, speeds, times and costs, and negated as the lower bound
// where negative values make sense. The message in ReadNavMeshObstacleComponent spells the number
// out, so change both together.
constexpr double kNavigationLimit = 1e6;

// A new setting needs an entry here, a member in the record and a line in
// WriteNavMeshAgentComponent. "type" is listed without a member, as it is a known key but fills
// nothing in the record. Radius and height start at 1e-5 rather than 0, so neither can be zero.
// The area mask's limit is 2^32 - 1, all 32 bits set; areas 0 and 2 alone would be 1 + 4 = 5.
constexpr FieldTable kNavMeshAgentFields(
    "NavMeshAgent component", "\"type\": \"NavMeshAgent\"",
    {
        OwnField<NavMeshAgentDescription>("type", "string", "\"NavMeshAgent\""),
        MemberField("enabled", "boolean", "starts enabled", &NavMeshAgentDescription::enabled),
        MemberField("radius", "number", "the agent's radius", &NavMeshAgentDescription::radius, 1e-5, kNavigationLimit),
        MemberField("height", "number", "the agent's height", &NavMeshAgentDescription::height, 1e-5, kNavigationLimit),
        MemberField("baseOffset", "number", "height of the origin above the point on the mesh",
                    &NavMeshAgentDescription::baseOffset, -kNavigationLimit, kNavigationLimit),
        MemberField("speed", "number", "highest speed", &NavMeshAgentDescription::speed, 0, kNavigationLimit),
        MemberField("angularSpeed", "number", "turning speed in degrees a second",
                    &NavMeshAgentDescription::angularSpeed, 0, kNavigationLimit),
        MemberField("acceleration", "number", "acceleration", &NavMeshAgentDescription::acceleration, 0,
                    kNavigationLimit),
        MemberField("stoppingDistance", "number", "stops this far short of the destination",
                    &NavMeshAgentDescription::stoppingDistance, 0, kNavigationLimit),
        MemberField("autoTraverseOffMeshLink", "boolean", "crosses off-mesh links by itself",
                    &NavMeshAgentDescription::autoTraverseOffMeshLink),
        MemberField("autoBraking", "boolean", "slows down before the destination",
                    &NavMeshAgentDescription::autoBraking),
        MemberField("autoRepath", "boolean", "plans again when the path breaks", &NavMeshAgentDescription::autoRepath),
        MemberField("areaMask", "whole number", "areas it may walk on, bit n for area n",
                    &NavMeshAgentDescription::areaMask, 0, 4294967295.0),
        MemberField("obstacleAvoidanceType", "whole number", "0 no avoidance, 1 to 4 rising quality",
                    &NavMeshAgentDescription::obstacleAvoidanceType, 0, 4),
        MemberField("avoidancePriority", "whole number", "0 most important to 99 least",
                    &NavMeshAgentDescription::avoidancePriority, 0, 99),
    });

// These numbers are stored unchanged as m_Shape, so they are part of the stored form and not free
// to be renumbered.
constexpr FieldChoice kObstacleShapes[] = {{"Capsule", 0}, {"Box", 1}};
// "size" and "center" have no range here; the bounds of "size" are checked after reading, in
// ReadNavMeshObstacleComponent.
constexpr FieldTable kNavMeshObstacleFields(
    "NavMeshObstacle component", "\"type\": \"NavMeshObstacle\"",
    {
        OwnField<NavMeshObstacleDescription>("type", "string", "\"NavMeshObstacle\""),
        MemberField("enabled", "boolean", "starts enabled", &NavMeshObstacleDescription::enabled),
        ChoiceField("shape", "\"Capsule\" or \"Box\"", "the obstacle's shape", &NavMeshObstacleDescription::shape,
                    kObstacleShapes),
        MemberField("center", "[x, y, z]", "the shape's centre in the object's space",
                    &NavMeshObstacleDescription::center),
        MemberField("size", "[x, y, z]", "the box's size; a capsule's diameter, height, diameter",
                    &NavMeshObstacleDescription::size),
        MemberField("carve", "boolean", "cuts the mesh while it stands still", &NavMeshObstacleDescription::carve),
        MemberField("carveOnlyStationary", "boolean", "carves only once it stood still a while",
                    &NavMeshObstacleDescription::carveOnlyStationary),
        MemberField("moveThreshold", "number", "how far it must move to count as moving",
                    &NavMeshObstacleDescription::moveThreshold, 0, kNavigationLimit),
        MemberField("timeToStationary", "number", "seconds it must stand still to carve again",
                    &NavMeshObstacleDescription::timeToStationary, 0, kNavigationLimit),
    });

// "start" and "end" are read as plain names. Whether such objects exist cannot be told from the
// component alone and is left to CheckOffMeshLinkEnds.
constexpr FieldTable kOffMeshLinkFields(
    "OffMeshLink component", "\"type\": \"OffMeshLink\"",
    {
        OwnField<OffMeshLinkDescription>("type", "string", "\"OffMeshLink\""),
        MemberField("enabled", "boolean", "starts enabled", &OffMeshLinkDescription::enabled),
        MemberField("start", "string", "the game object at the link's start", &OffMeshLinkDescription::start),
        MemberField("end", "string", "the game object at the link's end", &OffMeshLinkDescription::end),
        MemberField("area", "whole number", "navigation area, 0 to 31 (1 \"Not Walkable\" makes no link)",
                    &OffMeshLinkDescription::area, 0, 31),
        MemberField("costOverride", "number", "cost of crossing; below 0 the area's",
                    &OffMeshLinkDescription::costOverride, -kNavigationLimit, kNavigationLimit),
        MemberField("biDirectional", "boolean", "may be crossed from the end as well",
                    &OffMeshLinkDescription::biDirectional),
        MemberField("activated", "boolean", "agents may use it", &OffMeshLinkDescription::activated),
        MemberField("autoUpdatePositions", "boolean", "follows its ends when they move",
                    &OffMeshLinkDescription::autoUpdatePositions),
    });

// The index of the scene's object with the name, or the object count.
size_t NavigationObjectNamed(const SceneDescription& scene, const std::string& name)
{
    // Names are compared exactly and the first match wins, so where several objects share a name,
    // a link goes to the earliest in the scene's list.
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
            return i;
    return scene.objects.size();
}

// The transform of the named object (it follows its game object's path ID); 0 for no name.
int64_t LinkEndTransform(const SceneDescription& scene, const SceneLayout& layout, const std::string& name)
{
    // An empty name is given the object count, the same value as a failed search, so both end as 0
    // below. An object whose game object has path ID 14 gives 15, its transform. The sum depends
    // on the layout numbering a transform directly after its game object; a change there must be
    // matched here.
    const size_t object = name.empty() ? scene.objects.size() : NavigationObjectNamed(scene, name);
    return object < layout.gameObjects.size() ? layout.gameObjects[object] + 1 : 0;
}

} // namespace

// Derived from the field tables, so the keys that are accepted and the keys that are read cannot
// drift apart.
const KeyTable KeyTables::kNavMeshAgent = kNavMeshAgentFields.Keys();
const KeyTable KeyTables::kNavMeshObstacle = kNavMeshObstacleFields.Keys();
const KeyTable KeyTables::kOffMeshLink = kOffMeshLinkFields.Keys();

// The ranges in the field table are the whole check for an agent; no rule here ties one field to
// another.
void ReadNavMeshAgentComponent(const json& component, const Place& place, NavMeshAgentDescription& agent)
{
    ReadFields(component, place, kNavMeshAgentFields, agent);
}

void ReadNavMeshObstacleComponent(const json& component, const Place& place, NavMeshObstacleDescription& obstacle)
{
    ReadFields(component, place, kNavMeshObstacleFields, obstacle);
    // Runs after ReadFields, which fills the array. Writing the test as !(size > 0) also refuses
    // NaN, for which any comparison is false; size <= 0 would let it through.
    for (float& size : obstacle.size)
        if (!(size > 0.0f) || size > kNavigationLimit)
            place.FailField("size", "must hold three numbers above 0 and at most 1000000");
}

void ReadOffMeshLinkComponent(const json& component, const Place& place, OffMeshLinkDescription& link)
{
    // Kept in the record because the ends are checked later, away from the JSON, and a fault found
    // then must still say which component it came from.
    link.place = place;
    ReadFields(component, place, kOffMeshLinkFields, link);
}

// Needs the complete list of objects, since a link may name one that stands after its own. Run it
// before writing: WriteOffMeshLinkComponent reports nothing and would store an unknown name as an
// empty reference. An end left without a name passes and is stored as 0.
void CheckOffMeshLinkEnds(const SceneDescription& scene)
{
    for (const GameObjectDescription& object : scene.objects)
    {
        const OffMeshLinkDescription* found = FindComponent<OffMeshLinkDescription>(object);
        if (found == nullptr)
            continue;
        const OffMeshLinkDescription& link = *found;
        // Pairs each name with its key so that one test serves both ends and the fault names the
        // right field. The pairs hold references to the link's strings, which outlive the loop.
        for (const auto& [key, name] : {std::pair<const char*, const std::string&>{"start", link.start},
                                        std::pair<const char*, const std::string&>{"end", link.end}})
        {
            if (!name.empty() && NavigationObjectNamed(scene, name) == scene.objects.size())
                link.place.FailField(key, "names '" + name + "', which is no game object of the scene");
        }
    }
}

void WriteNavMeshAgentComponent(const NavMeshAgentDescription& agent, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The order of the calls from here on is the order of the stored fields, so they must not be
    // sorted to match the field table or the record.
    WriteBehaviourStart(agent.enabled, gameObjectPathID, out);
    out.Float("m_Radius", agent.radius);
    out.Float("m_Speed", agent.speed);
    out.Float("m_Acceleration", agent.acceleration);
    out.Int("avoidancePriority", agent.avoidancePriority);
    out.Float("m_AngularSpeed", agent.angularSpeed);
    out.Float("m_StoppingDistance", agent.stoppingDistance);
    out.Bool("m_AutoTraverseOffMeshLink", agent.autoTraverseOffMeshLink);
    out.Bool("m_AutoBraking", agent.autoBraking);
    out.Bool("m_AutoRepath", agent.autoRepath);
    // The three flags take a byte each; the padding brings the height that follows back to a
    // four-byte boundary.
    out.Align();
    out.Float("m_Height", agent.height);
    out.Float("m_BaseOffset", agent.baseOffset);
    // Written unsigned because a mask with bit 31 set, such as 4294967295 for all areas, does not
    // fit a signed 32-bit number.
    out.UInt("m_WalkableMask", agent.areaMask);
    out.Int("m_ObstacleAvoidanceType", agent.obstacleAvoidanceType);
}

void WriteNavMeshObstacleComponent(const NavMeshObstacleDescription& obstacle, int64_t gameObjectPathID,
                                   ObjectDataBuilder& out)
{
    // The version goes with the field layout written below; the two have to change together.
    out.Version(3);
    WriteBehaviourStart(obstacle.enabled, gameObjectPathID, out);
    // The description gives full sizes, the stored form half of them: a size of [2, 4, 2] becomes
    // [1, 2, 1]. For a capsule these are its radius, half its height and its radius again.
    const float extents[3] = {obstacle.size[0] * 0.5f, obstacle.size[1] * 0.5f, obstacle.size[2] * 0.5f};
    out.Int("m_Shape", obstacle.shape);
    out.Vector3("m_Extents", extents);
    out.Float("m_MoveThreshold", obstacle.moveThreshold);
    out.Bool("m_Carve", obstacle.carve);
    out.Bool("m_CarveOnlyStationary", obstacle.carveOnlyStationary);
    // Two one-byte flags come before this, so padding is needed ahead of the centre's floats.
    out.Align();
    out.Vector3("m_Center", obstacle.center);
    out.Float("m_TimeToStationary", obstacle.timeToStationary);
}

void WriteOffMeshLinkComponent(const OffMeshLinkDescription& link, const SceneDescription& scene,
                               const SceneLayout& layout, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.Version(3);
    WriteBehaviourStart(link.enabled, gameObjectPathID, out);
    // The reader limits the area to 0 to 31, so the cast cannot meet a negative number.
    out.UInt("m_AreaIndex", uint32_t(link.area));
    // The 0 before the path ID is the file index and means this same file; a path ID of 0 makes
    // the reference empty.
    out.PPtr("Transform", "m_Start", 0, LinkEndTransform(scene, layout, link.start));
    out.PPtr("Transform", "m_End", 0, LinkEndTransform(scene, layout, link.end));
    out.Float("m_CostOverride", link.costOverride);
    out.Align();
    out.Bool("m_BiDirectional", link.biDirectional);
    out.Bool("m_Activated", link.activated);
    out.Bool("m_AutoUpdatePositions", link.autoUpdatePositions);
}
