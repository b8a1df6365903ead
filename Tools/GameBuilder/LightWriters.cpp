/*
 * Turns the light and light probe parts of a game description into records and writes those
 * records out in their stored layout. Light components are read through a field table, with colour
 * and cookie handled by their own code, and cookie shape is checked in a separate pass over the
 * finished description. A scene's probes go further: after reading, their tetrahedra are completed
 * into a connected mesh of inner cells and outer cells that reach beyond the hull. The writer then
 * stores that mesh with the scene's probes and appends the probes of the tree sets, which stay
 * outside it. Faults while reading go through Place, and the code after such a call counts on it
 * not returning.
 */
#include "Tools/GameBuilder/LightWriters.h"
#include <iterator>
#include <algorithm>
#include <cmath>
#include <map>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BehaviourStart.h"
#include "Tools/GameBuilder/EnabledOnlyFields.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{

// --- Vector helpers in double precision ---

struct Vec
{
    double x = 0, y = 0, z = 0;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, const Vec& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the operands matters: swapping them negates the result, and both the hull winding
// and the signs in the matrices depend on it. For example (1, 0, 0) × (0, 1, 0) gives (0, 0, 1).
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec ToVec(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

using Face = std::array<int32_t, 3>; // sorted probe indices

// One stored probe set: its hash and its probes' range.
struct ProbeSetRecord
{
    // The default values also serve as the placeholder element when WriteLightProbes describes the
    // layout of the set array.
    Hash128 hash;
    int32_t offset = 0;
    int32_t size = 0;
};

// Sorting gives one key for a face however its corners are listed, so two tetrahedra that share it
// meet at the same map entry: (7, 2, 5) and (5, 7, 2) both become {2, 5, 7}.
Face SortedFace(int32_t a, int32_t b, int32_t c)
{
    Face face = {a, b, c};
    std::sort(face.begin(), face.end());
    return face;
}

// The inner cell: rows of the inverse of [Pa - Pd, Pb - Pd, Pc - Pd]; false when it is flat.
bool ComputeInnerMatrix(const LightProbesDescription& probes, LightProbeCellDescription& cell)
{
    // Corner 3 is the origin, so the matrix turns an offset from Pd into the weights of corners 0,
    // 1 and 2, and the weight of corner 3 is one minus their sum. With edges of length 2 along the
    // axes the determinant is 8 and the first row is (4, 0, 0) / 8 = (0.5, 0, 0), so the offset
    // (1, 0, 0) gives corner 0 a weight of 0.5.
    const Vec d = ToVec(probes.positions[cell.indices[3]]);
    const Vec a = ToVec(probes.positions[cell.indices[0]]) - d;
    const Vec b = ToVec(probes.positions[cell.indices[1]]) - d;
    const Vec c = ToVec(probes.positions[cell.indices[2]]) - d;
    const double determinant = Dot(a, Cross(b, c));
    const double scale = std::max({Length(a), Length(b), Length(c)});
    // The limit grows with the cube of the longest edge, as a volume does, so the test judges
    // shape and not size: with a longest edge of 10 the determinant must exceed 1e-6. The negated
    // comparison also refuses a NaN determinant and four coinciding probes, where both sides are
    // zero.
    if (!(std::fabs(determinant) > 1e-9 * scale * scale * scale))
        return false;
    // The inverse of the matrix with columns a, b, c has rows (b × c, c × a, a × b) / det.
    const Vec rows[3] = {Cross(b, c), Cross(c, a), Cross(a, b)};
    for (int row = 0; row < 3; ++row)
    {
        cell.matrix[row][0] = float(rows[row].x / determinant);
        cell.matrix[row][1] = float(rows[row].y / determinant);
        cell.matrix[row][2] = float(rows[row].z / determinant);
        // The last column carries no translation, so the position of corner 3 has to be subtracted
        // from a point before the matrix is applied.
        cell.matrix[row][3] = 0.0f;
    }
    return true;
}

// The outer cell's equation in t for the plane through Vi(t) = Pi + t·Ri to hold the position p:
// (p - V0)·((V1 - V0) × (V2 - V0)) = c3·t³ + c2·t² + c1·t + c0, each ci linear in p. Divided by
// c3 it is the cubic (corner 3 = -1); with c3 = 0 (rays that keep the triangle's normal, such as
// parallel ones) the rows hold c2, c1, c0 of the quadratic (corner 3 = -2).
void ComputeOuterMatrix(const LightProbesDescription& probes, LightProbeCellDescription& cell)
{
    // Needs corners 0 to 2 of the cell and the hull rays of those probes to be set beforehand. It
    // fills the matrix and sets corner 3, which marks the kind of equation and is not a probe
    // index.
    const Vec p0 = ToVec(probes.positions[cell.indices[0]]);
    const Vec p1 = ToVec(probes.positions[cell.indices[1]]);
    const Vec p2 = ToVec(probes.positions[cell.indices[2]]);
    const Vec r0 = ToVec(probes.hullRays[cell.indices[0]]);
    const Vec r1 = ToVec(probes.hullRays[cell.indices[1]]);
    const Vec r2 = ToVec(probes.hullRays[cell.indices[2]]);
    const Vec e1 = p1 - p0, e2 = p2 - p0, d1 = r1 - r0, d2 = r2 - r0;
    // The normal of the moving triangle is (e1 + t·d1) × (e2 + t·d2) = a + t·b + t²·c. Its dot
    // product with p - P0 - t·R0 gives the four coefficients, and the single t³ term, -R0·c, does
    // not depend on p.
    const Vec a = Cross(e1, e2);
    const Vec b = Cross(e1, d2) + Cross(d1, e2);
    const Vec c = Cross(d1, d2);
    const double c3 = -Dot(r0, c);
    // Highest power first: row 0 belongs to t², row 1 to t and row 2 to the constant term. In each
    // row the gradient is multiplied by p and the fourth column is added.
    const Vec gradients[3] = {c, b, a};
    const double constants[3] = {-(Dot(p0, c) + Dot(r0, b)), -(Dot(p0, b) + Dot(r0, a)), -Dot(p0, a)};
    // A c3 near zero would blow up the division, so such a cell is treated as quadratic. The limit
    // follows the triangle's size but does not fall below 1e-6: with Length(a) = 4, c3 must exceed
    // 4e-6. With parallel rays d1 and d2 are zero, hence b, c and c3 too.
    const bool cubic = std::fabs(c3) > 1e-6 * std::max(1.0, Length(a));
    const double divisor = cubic ? c3 : 1.0;
    cell.indices[3] = cubic ? -1 : -2;
    for (int row = 0; row < 3; ++row)
    {
        cell.matrix[row][0] = float(gradients[row].x / divisor);
        cell.matrix[row][1] = float(gradients[row].y / divisor);
        cell.matrix[row][2] = float(gradients[row].z / divisor);
        cell.matrix[row][3] = float(constants[row] / divisor);
    }
}

// Builds cells and hullRays from positions and tetrahedra. The cells must be empty on entry,
// because cell t has to be tetrahedron t for the neighbour indices to hold. A single tetrahedron
// {0, 1, 2, 3} yields inner cell 0 and, in the face map's order, outer cells 1 to 4 over the faces
// {0, 1, 2}, {0, 1, 3}, {0, 2, 3} and {1, 2, 3}, so the neighbours of cell 0 become {4, 3, 2, 1}.
void BuildTetrahedralization(LightProbesDescription& probes, const Place& place)
{
    const size_t tetrahedronCount = probes.tetrahedra.size();
    // Inner cells, their faces, and which cells share each face.
    std::map<Face, std::vector<std::pair<int32_t, int>>> faces; // face -> (cell, opposite corner)
    for (size_t t = 0; t < tetrahedronCount; ++t)
    {
        LightProbeCellDescription cell;
        for (int i = 0; i < 4; ++i)
            cell.indices[i] = probes.tetrahedra[t][i];
        if (!ComputeInnerMatrix(probes, cell))
            place.FailField("tetrahedra",
                            "tetrahedron #" + std::to_string(t + 1) + " is flat (its four probes lie in one plane)");
        probes.cells.push_back(cell);
        // A face is identified by the corner opposite it, and neighbors[corner] is the cell across
        // that face. Face 0 of the cell {0, 1, 2, 3} is therefore {1, 2, 3}.
        for (int corner = 0; corner < 4; ++corner)
        {
            const int32_t* v = cell.indices;
            const Face face = SortedFace(v[(corner + 1) % 4], v[(corner + 2) % 4], v[(corner + 3) % 4]);
            auto& sharing = faces[face];
            sharing.emplace_back(int32_t(t), corner);
            // A face has two sides, so at most two cells can meet there. The test comes after the
            // insertion, so it fires on the third cell, which is the one the message names.
            if (sharing.size() > 2)
                place.FailField("tetrahedra", "tetrahedron #" + std::to_string(t + 1) + " shares the face of probes " +
                                                  std::to_string(face[0]) + ", " + std::to_string(face[1]) + ", " +
                                                  std::to_string(face[2]) + " with two other tetrahedra");
        }
    }
    // Neighbours across shared faces; the other faces are the hull's.
    struct HullFace
    {
        // Index of the one inner cell that has this face.
        int32_t inner;
        int32_t corners[3]; // wound so that (P2 - P0) × (P1 - P0) points out of the hull
        Vec normal;         // unit, outwards
    };
    std::vector<HullFace> hull;
    for (const auto& [face, sharing] : faces)
    {
        if (sharing.size() == 2)
        {
            // Each of the two cells records the other, under its own number for the face, since
            // the opposite corner can differ between them.
            probes.cells[sharing[0].first].neighbors[sharing[0].second] = sharing[1].first;
            probes.cells[sharing[1].first].neighbors[sharing[1].second] = sharing[0].first;
            continue;
        }
        const LightProbeCellDescription& inner = probes.cells[sharing[0].first];
        // The probe of the inner cell that is not on the face. It lies on the inner side, which is
        // what tells inwards from outwards below.
        const Vec opposite = ToVec(probes.positions[inner.indices[sharing[0].second]]);
        HullFace hullFace{sharing[0].first, {face[0], face[1], face[2]}, {}};
        Vec p0 = ToVec(probes.positions[face[0]]);
        Vec n = Cross(ToVec(probes.positions[face[2]]) - p0, ToVec(probes.positions[face[1]]) - p0);
        // Swapping the corners and negating n go together, so that the winding and the normal
        // still agree. For the face (0, 0, 0), (1, 0, 0), (0, 1, 0), n is (0, 0, -1); with the
        // opposite probe at (0, 0, 1) the dot product is -1 and the order stays.
        if (Dot(n, opposite - p0) > 0) // points inwards: swap two corners
        {
            std::swap(hullFace.corners[1], hullFace.corners[2]);
            n = -1.0 * n;
        }
        // Flat cells have been refused above, so n has a length to divide by.
        hullFace.normal = (1.0 / Length(n)) * n;
        hull.push_back(hullFace);
    }
    // Hull rays: the normalised sum of the outward normals of each hull probe's faces.
    probes.hullRays.assign(probes.positions.size(), {0, 0, 0});
    // Every hull face counts equally for its three probes, whatever its area. A probe whose faces
    // point along +x, +y and +z sums to (1, 1, 1) and gets a ray of about (0.577, 0.577, 0.577).
    std::vector<Vec> sums(probes.positions.size());
    for (const HullFace& face : hull)
        for (int32_t corner : face.corners)
            sums[corner] = sums[corner] + face.normal;
    for (size_t probe = 0; probe < sums.size(); ++probe)
    {
        const double length = Length(sums[probe]);
        // Probes on no hull face have a zero sum and keep the zero ray; dividing would give them
        // NaN.
        if (length > 0)
            probes.hullRays[probe] = {float(sums[probe].x / length), float(sums[probe].y / length),
                                      float(sums[probe].z / length)};
    }
    // Outer cells after the inner ones; their side neighbours are the outer cells over the hull
    // faces that share an edge with theirs.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges; // sorted edge -> outer cells
    // The outer cell of hull face h is cell firstOuter + h, so hull must keep its order from here
    // on.
    const int32_t firstOuter = int32_t(probes.cells.size());
    for (size_t h = 0; h < hull.size(); ++h)
    {
        const HullFace& face = hull[h];
        LightProbeCellDescription cell;
        for (int i = 0; i < 3; ++i)
            cell.indices[i] = face.corners[i];
        // Slot 3 leads back inside. Slots 0 to 2 are filled by the last loop, once each edge knows
        // its outer cells.
        cell.neighbors[3] = face.inner;
        // Runs after the hull rays are complete, since the equation is built from them.
        ComputeOuterMatrix(probes, cell);
        const int32_t outer = firstOuter + int32_t(h);
        // The inner cell's hull face now leads to this outer cell.
        LightProbeCellDescription& inner = probes.cells[face.inner];
        // The corner is found again by comparing faces, because an inner cell can have several
        // hull faces and only the slot for this one may lead to this outer cell.
        for (int corner = 0; corner < 4; ++corner)
        {
            const int32_t* v = inner.indices;
            if (SortedFace(v[(corner + 1) % 4], v[(corner + 2) % 4], v[(corner + 3) % 4]) ==
                SortedFace(face.corners[0], face.corners[1], face.corners[2]))
                inner.neighbors[corner] = outer;
        }
        // The reference to the inner cell must not be used after this: adding a cell may move the
        // vector's storage.
        probes.cells.push_back(cell);
        for (int i = 0; i < 3; ++i)
        {
            // The edge opposite corner i, sorted so that the two faces that meet there, which may
            // run along it in opposite directions, use the same key.
            const int32_t a = face.corners[(i + 1) % 3], b = face.corners[(i + 2) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(outer);
        }
    }
    for (size_t h = 0; h < hull.size(); ++h)
    {
        LightProbeCellDescription& cell = probes.cells[firstOuter + h];
        for (int i = 0; i < 3; ++i)
        {
            const int32_t a = cell.indices[(i + 1) % 3], b = cell.indices[(i + 2) % 3];
            // The list holds this cell as well, so it is skipped; what remains lies across the
            // edge opposite corner i.
            for (int32_t other : edges[{std::min(a, b), std::max(a, b)}])
                if (other != firstOuter + int32_t(h))
                    cell.neighbors[i] = other;
        }
    }
}

void ReadLightCookie(const json& component, const Place& place, const std::vector<TextureAssetDescription>& textures,
                     LightComponentDescription& light)
{
    // The size is read before the early return, so it is checked and kept even when no cookie is
    // named.
    light.cookieSize = ReadFloat(component, "cookieSize", place, light.cookieSize, 1e-6, 1e9);
    const std::string cookie = ReadString(component, "cookie", place, false);
    if (cookie.empty())
        return;
    std::vector<std::string> paths;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        paths.push_back(textures[i].path);
        // Case is ignored and the first match wins. The loop still runs to the end, because the
        // error message draws its suggestion from the full list of paths.
        if (light.cookieIndex < 0 && StringToLower(textures[i].path) == StringToLower(cookie))
            light.cookieIndex = int32_t(i);
    }
    if (light.cookieIndex < 0)
        place.FailField("cookie",
                        "names '" + cookie + "', which is not a texture of the game" + DidYouMean(cookie, paths));
    // Needs lightType to have been read already; the field table lists it before the cookie. The
    // record starts as type 2, so a cookie is refused unless lightType has changed that.
    if (light.type == 2)
        place.FailField("cookie", "a point light takes only cube cookies, which the builder does not write");
    light.cookie = cookie;
}

using Light = LightComponentDescription;
// These numbers go into the stored data unchanged through WriteLightComponent, and the cookie
// checks compare the light type with 0 and 2, so a change here has to be matched there.
constexpr FieldChoice kLightTypes[] = {{"spot", 0}, {"directional", 1}, {"point", 2}};
constexpr FieldChoice kLightRenderModes[] = {{"auto", 0}, {"important", 1}, {"notImportant", 2}};
constexpr FieldChoice kLightShadows[] = {{"none", 0}, {"hard", 1}, {"soft", 2}};

// "color" holds no negative channel; "cookie" is read with "cookieSize" (ReadLightCookie).
constexpr FieldTable kLightFields(
    "Light component", "\"type\": \"Light\"",
    {
        OwnField<Light>("type", "string", "\"Light\""),
        MemberField("enabled", "boolean", "starts enabled", &Light::enabled),
        ChoiceField("lightType", "one of \"spot\", \"directional\", \"point\"", "the kind of light", &Light::type,
                    kLightTypes),
        OwnField<Light>("color", "[r, g, b, a]", "colour"),
        MemberField("intensity", "number", "brightness", &Light::intensity, 0, 8),
        MemberField("range", "number", "reach of point and spot lights", &Light::range, 0, 1e9),
        MemberField("spotAngle", "number", "spot cone angle in degrees", &Light::spotAngle, 1, 179),
        ChoiceField("renderMode", "one of \"auto\", \"important\", \"notImportant\"",
                    "per pixel (\"important\"), per vertex (\"notImportant\") or chosen by the renderer",
                    &Light::renderMode, kLightRenderModes),
        MemberField("cullingMask", "integer", "layers lit (bit mask)", &Light::cullingMask, 0, 0xFFFFFFFFll),
        ChoiceField("shadows", "one of \"none\", \"hard\", \"soft\"", "the kind of shadows cast", &Light::shadows,
                    kLightShadows),
        MemberField("shadowStrength", "number", "0-1: shadow darkness", &Light::shadowStrength, 0, 1),
        MemberField("shadowBias", "number", "depth bias of shadows", &Light::shadowBias, 0, 10),
        MemberField("shadowNormalBias", "number", "normal bias of shadows", &Light::shadowNormalBias, 0, 3),
        MemberField("shadowResolution", "integer", "shadow map size (-1: the quality level's)",
                    &Light::shadowResolution, -1, 3),
        MemberField("drawHalo", "boolean", "draw a halo", &Light::drawHalo),
        OwnField<Light>("cookie", "string", "cookie texture's resource path"),
        OwnField<Light>("cookieSize", "number", "cookie size of directional lights"),
    });

// The same table drives the reading of the component and its entry in the key tables.
constexpr EnabledOnlyFieldTable kLightProbeGroupFields =
    EnabledOnlyFields("LightProbeGroup component", "\"type\": \"LightProbeGroup\"", "\"LightProbeGroup\"");
} // namespace

const KeyTable KeyTables::kLight = kLightFields.Keys();
const KeyTable KeyTables::kLightProbeGroup = kLightProbeGroupFields.Keys();

void ReadLightComponent(const json& component, const Place& place, const std::vector<TextureAssetDescription>& textures,
                        LightComponentDescription& light)
{
    // The callback deals with the keys that the table marks as OwnField. "type" and "cookieSize"
    // pass through it without action, the latter because ReadLightCookie reads it along with
    // "cookie".
    ReadFields(component, place, kLightFields, light, [&](const std::string& key) {
        if (key == "color")
        {
            // Without a "color" key the light keeps the white of its record.
            if (const json* color = Find(component, "color"))
            {
                ReadNumbers(*color, "color", place, light.color, 4);
                for (float channel : light.color)
                    if (channel < 0.0f)
                        place.FailField("color", "must not hold negative numbers");
            }
        }
        else if (key == "cookie")
            ReadLightCookie(component, place, textures, light);
    });
}

// Looks at lights whose cookie index is already resolved, and needs the textures' sizes to be
// known by then. It stops at the first fault and returns false with the message in error; on
// success error is left untouched.
bool CheckLightCookies(const std::string& descriptionPath, const GameDescription& game, std::string& error)
{
    for (const SceneDescription& scene : game.scenes)
        for (const GameObjectDescription& object : scene.objects)
            for (const LightComponentDescription* found : FindComponents<LightComponentDescription>(object))
            {
                const LightComponentDescription& light = *found;
                // Only spot lights need a square cookie: a 256 x 128 texture fails here on a spot
                // light but passes on a directional one.
                if (light.type != 0 || light.cookieIndex < 0)
                    continue;
                // The index was found in the texture list given to ReadLightComponent, so
                // game.textures must have the same order as that list.
                const TextureAssetDescription& texture = game.textures[size_t(light.cookieIndex)];
                if (texture.width == texture.height)
                    continue;
                error = descriptionPath + ": scene '" + scene.name + "', object '" + object.name +
                        "', component Light: field 'cookie' names '" + light.cookie + "' (" +
                        std::to_string(texture.width) + " x " + std::to_string(texture.height) +
                        " pixels); a spot light's cookie must be square";
                return false;
            }
    return true;
}

void ReadLightProbes(const json& given, const Place& scenePlace, LightProbesDescription& probes)
{
    const Place place = scenePlace.Inside("light probes");
    RequireObject(given, scenePlace, "'lightProbes'");
    CheckKeys(given, place, KeyTables::kLightProbes);
    const json* positions = Find(given, "positions");
    // Four is the fewest probes that can form one tetrahedron.
    if (positions == nullptr || !positions->is_array() || positions->size() < 4)
        place.FailField("positions", "must be an array of at least four [x, y, z] positions");
    for (size_t i = 0; i < positions->size(); ++i)
    {
        std::array<float, 3> position;
        ReadNumbers((*positions)[i], "positions", place.Inside("probe #" + std::to_string(i + 1)), position.data(), 3);
        probes.positions.push_back(position);
    }
    const size_t count = probes.positions.size();
    const json* coefficients = Find(given, "coefficients");
    // Positions and coefficients are matched by index, so the two arrays must be equally long.
    if (coefficients == nullptr || !coefficients->is_array() || coefficients->size() != count)
        place.FailField("coefficients",
                        "must be an array of " + std::to_string(count) + " records of 27 numbers (one per position)");
    for (size_t i = 0; i < count; ++i)
    {
        std::array<float, 27> record;
        ReadNumbers((*coefficients)[i], "coefficients", place.Inside("probe #" + std::to_string(i + 1)), record.data(),
                    27);
        probes.coefficients.push_back(record);
    }
    const json* tetrahedra = Find(given, "tetrahedra");
    if (tetrahedra == nullptr || !tetrahedra->is_array() || tetrahedra->empty())
        place.FailField("tetrahedra", "must be a non-empty array of [a, b, c, d] probe indices");
    for (size_t t = 0; t < tetrahedra->size(); ++t)
    {
        const json& corners = (*tetrahedra)[t];
        const std::string rule = "tetrahedron #" + std::to_string(t + 1) +
                                 " must be four different probe indices from 0 to " + std::to_string(count - 1);
        if (!corners.is_array() || corners.size() != 4)
            place.FailField("tetrahedra", rule);
        std::array<int32_t, 4> indices;
        for (int i = 0; i < 4; ++i)
        {
            // The range is tested on the 64-bit value before it is narrowed; otherwise 4294967296
            // would turn into 0 and pass as a valid probe.
            if (!corners[i].is_number_integer() || corners[i].get<int64_t>() < 0 ||
                corners[i].get<int64_t>() >= int64_t(count))
                place.FailField("tetrahedra", rule);
            indices[i] = int32_t(corners[i].get<int64_t>());
        }
        // A repeated probe would also make the tetrahedron flat, but catching it here gives the
        // message that names the actual mistake.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (indices[i] == indices[j])
                    place.FailField("tetrahedra", rule);
        probes.tetrahedra.push_back(indices);
    }
    // Runs last, as it needs all positions and tetrahedra, with the indices already known to be in
    // range.
    BuildTetrahedralization(probes, place);
}

bool ReadLightProbeGroupComponent(const json& component, const Place& place)
{
    return ReadEnabledOnlyComponent(component, place, kLightProbeGroupFields);
}

void WriteLightProbeGroupComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The component stores nothing beyond the common start; the probes themselves are written by
    // WriteLightProbes.
    WriteBehaviourStart(enabled, gameObjectPathID, out);
}

// The order of the calls is the stored layout, so fields must not be moved. The cookie is written
// from the file index and path ID passed in, not from light.cookieIndex, which the caller has to
// resolve.
void WriteLightComponent(const LightComponentDescription& light, int64_t gameObjectPathID, int32_t cookieFile,
                         int64_t cookiePathID, ObjectDataBuilder& out)
{
    out.Version(6);
    WriteBehaviourStart(light.enabled, gameObjectPathID, out);
    out.Int("m_Type", light.type, kMetaStoredHint);
    out.Color("m_Color", light.color, kMetaStoredHint);
    out.Float("m_Intensity", light.intensity);
    out.Float("m_Range", light.range, kMetaStoredHint);
    out.Float("m_SpotAngle", light.spotAngle, kMetaStoredHint);
    out.Float("m_CookieSize", light.cookieSize);
    out.Begin("ShadowSettings", "m_Shadows");
    // The same name as the light's own m_Type, but inside ShadowSettings it holds the kind of
    // shadows.
    out.Int("m_Type", light.shadows, kMetaStoredHint);
    out.Int("m_Resolution", light.shadowResolution);
    out.Float("m_Strength", light.shadowStrength);
    out.Float("m_Bias", light.shadowBias);
    out.Float("m_NormalBias", light.shadowNormalBias);
    out.End();
    out.PPtr("Texture", "m_Cookie", cookieFile, cookiePathID);
    out.Bool("m_DrawHalo", light.drawHalo, kMetaStoredHint);
    out.Bool("m_ActuallyLightmapped", false, 0x800000u | kMetaInnerField);
    // Closes the run of two bools, so that the flare reference after it starts aligned.
    out.Align();
    // An empty reference: the light record has no flare.
    out.PPtr("Flare", "m_Flare", 0, 0);
    out.Int("m_RenderMode", light.renderMode);
    out.Begin("BitField", "m_CullingMask");
    out.Version(2);
    out.UInt("m_Bits", light.cullingMask, kMetaBitField | kMetaInnerField);
    out.End();
    // This value and the bounce intensity are fixed, as the description has no keys for them.
    out.Int("m_Lightmapping", 4);
    out.Float("m_BounceIntensity", 1.0f);
}

namespace
{
// The stored probe sets: the realtime GI set of the scene's own probes (when baked), then each
// tree set, its probes after those before it.
std::vector<ProbeSetRecord> StoredProbeSets(const LightProbesDescription& probes,
                                            const std::vector<TreeProbeSetDescription>& treeSets)
{
    std::vector<ProbeSetRecord> sets;
    if (probes.realtimeProbeSet.IsValid())
        sets.push_back({probes.realtimeProbeSet, 0, int32_t(probes.positions.size())});
    // The offset starts after the scene's own probes even when they form no set. With 10 baked
    // scene probes and tree sets of 4 and 6, the records are (0, 10), (10, 4) and (14, 6) as
    // offset and size.
    int32_t offset = int32_t(probes.positions.size());
    for (const TreeProbeSetDescription& set : treeSets)
    {
        sets.push_back({set.hash, offset, int32_t(set.positions.size())});
        offset += int32_t(set.positions.size());
    }
    return sets;
}
} // namespace

void WriteLightProbes(const LightProbesDescription& probes, const std::vector<TreeProbeSetDescription>& treeSets,
                      const std::string& name, ObjectDataBuilder& out)
{
    static const char* const kXYZ[3] = {"x", "y", "z"};
    const auto writeVector = [&](const std::array<float, 3>& v) { out.Floats("Vector3f", "data", kXYZ, v.data(), 3); };
    std::vector<std::array<float, 3>> positions = probes.positions;
    std::vector<std::array<float, 27>> coefficients = probes.coefficients;
    // The order of appending must be the one StoredProbeSets counts in, or the offsets would point
    // at other sets' probes.
    for (const TreeProbeSetDescription& set : treeSets)
    {
        positions.insert(positions.end(), set.positions.begin(), set.positions.end());
        coefficients.insert(coefficients.end(), set.coefficients.begin(), set.coefficients.end());
    }
    const std::vector<ProbeSetRecord> sets = StoredProbeSets(probes, treeSets);
    // The tree sets are found by hash; the realtime GI set is not (it is tetrahedralised).
    std::vector<std::pair<Hash128, int32_t>> untetrahedralized;
    // The second value is the set's index in m_ProbeSets, not its probe offset. The realtime GI
    // set, when present, is index 0 and is passed over, so the first tree set then has index 1.
    for (size_t i = probes.realtimeProbeSet.IsValid() ? 1 : 0; i < sets.size(); ++i)
        untetrahedralized.emplace_back(sets[i].hash, int32_t(i));
    // Puts the entries in hash order, as in a map. The indices were taken before the sort and
    // still refer to the unsorted m_ProbeSets.
    std::sort(untetrahedralized.begin(), untetrahedralized.end());
    out.String("m_Name", name, kMetaInnerField);
    out.Begin("LightProbeData", "m_Data");
    out.Begin("ProbeSetTetrahedralization", "m_Tetrahedralization");
    out.Array("vector", "m_Tetrahedra", probes.cells.size(), [&](size_t i) {
        static const LightProbeCellDescription kDescribed;
        // kDescribeElement is no real index, so a default cell stands in for it; reading
        // probes.cells with it would run out of bounds. The other arrays below do the same.
        const LightProbeCellDescription& cell = i == ObjectDataBuilder::kDescribeElement ? kDescribed : probes.cells[i];
        static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
        static const char* const kElements[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                                  "e12", "e13", "e20", "e21", "e22", "e23"};
        out.Begin("Tetrahedron", "data");
        for (int k = 0; k < 4; ++k)
            out.Int(kIndices[k], cell.indices[k]);
        for (int k = 0; k < 4; ++k)
            out.Int(kNeighbors[k], cell.neighbors[k]);
        // The three rows of four lie one after another in memory, so the matrix can be passed as
        // 12 floats, in the order of the names e00 to e23.
        out.Floats("Matrix3x4f", "matrix", kElements, &cell.matrix[0][0], 12);
        out.End();
    });
    // Covers the scene's own probes only, so it is shorter than m_Positions when there are tree
    // sets.
    out.Array("vector", "m_HullRays", probes.hullRays.size(), [&](size_t i) {
        writeVector(i == ObjectDataBuilder::kDescribeElement ? std::array<float, 3>{} : probes.hullRays[i]);
    });
    out.End();
    out.Array("vector", "m_ProbeSets", sets.size(), [&](size_t i) {
        static const ProbeSetRecord kDescribed;
        const ProbeSetRecord& set = i == ObjectDataBuilder::kDescribeElement ? kDescribed : sets[i];
        out.Begin("ProbeSetIndex", "data");
        out.Hash128Value("m_Hash", set.hash);
        out.Int("m_Offset", set.offset);
        out.Int("m_Size", set.size);
        out.End();
    });
    out.Array("vector", "m_Positions", positions.size(), [&](size_t i) {
        writeVector(i == ObjectDataBuilder::kDescribeElement ? std::array<float, 3>{} : positions[i]);
    });
    out.Array("map", "m_NonTetrahedralizedProbeSetIndexMap", untetrahedralized.size(), [&](size_t i) {
        const bool describe = i == ObjectDataBuilder::kDescribeElement;
        out.Begin("pair", "data");
        out.Hash128Value("first", describe ? Hash128() : untetrahedralized[i].first);
        out.Int("second", describe ? 0 : untetrahedralized[i].second);
        out.End();
    });
    out.End();
    // Written after m_Data has been closed, yet entry i still belongs to position i, tree probes
    // included.
    out.Array("vector", "m_BakedCoefficients", coefficients.size(), [&](size_t i) {
        static const std::array<float, 27> kDescribed = {};
        static const std::vector<std::string> kNames = [] {
            std::vector<std::string> names;
            // One-digit indices are padded with a space, giving "sh[ 7]" but "sh[12]".
            for (int k = 0; k < 27; ++k)
                names.push_back(k < 10 ? "sh[ " + std::to_string(k) + "]" : "sh[" + std::to_string(k) + "]");
            return names;
        }();
        // The pointers refer to the strings in kNames, so that vector must be built first and stay
        // unchanged. Both are static, so the names are made once and not for each probe.
        static const std::vector<const char*> kNamePointers = [] {
            std::vector<const char*> pointers;
            for (const std::string& n : kNames)
                pointers.push_back(n.c_str());
            return pointers;
        }();
        const std::array<float, 27>& record = i == ObjectDataBuilder::kDescribeElement ? kDescribed : coefficients[i];
        out.Floats("SphericalHarmonicsL2", "data", kNamePointers.data(), record.data(), 27);
    });
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadLightProbes checks the given keys against this list, so a key newly read there has to be
// added here too.
constexpr KeyInfo kLightProbesList[] = {
    {"positions", "array", "probe positions"},
    {"coefficients", "array", "each probe's lighting coefficients"},
    {"tetrahedra", "array", "tetrahedra joining the probes"},
};
} // namespace
const KeyTable KeyTables::kLightProbes = {"light probes", "a scene's \"lightProbes\"", kLightProbesList,
                                          std::size(kLightProbesList)};
