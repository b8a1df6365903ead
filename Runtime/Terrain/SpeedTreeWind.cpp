/*
 * Simulates a wind that eases towards its targets and hands the result to the tree shaders.
 * SetStrengthAndDirection records where a transition starts and when it ends; Advance evaluates
 * both transitions, samples the ten-point curves at the resulting strength, moves the oscillator
 * clocks and rebuilds the shader vectors. A new wind therefore shows in the vectors only after the
 * next Advance. The free functions at the end copy those vectors into property blocks.
 */
#include "Runtime/Terrain/SpeedTreeWind.h"
#include <cfloat>
#include <cmath>
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// A unit vector, or zero when the vector has no length (never a division by zero).
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f::zero;
}

// How far a transition from start to end is at time t, in [0, 1]. A transition that takes no
// time (or a negative or undefined time, from a response of 0 or below) is complete.
double TransitionProgress(double time, double start, double end)
{
    // Negated so that a NaN end time, which fails the comparison, also counts as finished; the
    // divisor below is then positive.
    if (!(end > start))
        return 1.0;
    const double x = (time - start) / (end - start);
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return x;
}

// The shader property names, interned once.
const Tintral::FastPropertyName kWindEnabledName("_WindEnabled");
// Indexed by WindShaderConstant, so the names must stay in the order of that enum.
const Tintral::FastPropertyName kWindVectorNames[kWindShaderConstantCount] = {
    Tintral::FastPropertyName("_ST_WindVector"),           Tintral::FastPropertyName("_ST_WindGlobal"),
    Tintral::FastPropertyName("_ST_WindBranch"),           Tintral::FastPropertyName("_ST_WindBranchTwitch"),
    Tintral::FastPropertyName("_ST_WindBranchWhip"),       Tintral::FastPropertyName("_ST_WindBranchAnchor"),
    Tintral::FastPropertyName("_ST_WindBranchAdherences"), Tintral::FastPropertyName("_ST_WindTurbulences"),
    Tintral::FastPropertyName("_ST_WindLeaf1Ripple"),      Tintral::FastPropertyName("_ST_WindLeaf1Tumble"),
    Tintral::FastPropertyName("_ST_WindLeaf1Twitch"),      Tintral::FastPropertyName("_ST_WindLeaf2Ripple"),
    Tintral::FastPropertyName("_ST_WindLeaf2Tumble"),      Tintral::FastPropertyName("_ST_WindLeaf2Twitch"),
    Tintral::FastPropertyName("_ST_WindFrondRipple"),
};

// The vectors of a billboard block, after "_WindEnabled".
const WindShaderConstant kBillboardConstants[] = {kWindShaderVector, kWindShaderGlobal, kWindShaderBranchAdherences};

// Where each of the ten clocks sits in the shader vectors (vector, component).
struct ClockSlot
{
    WindShaderConstant vector;
    int component;
};
// Row r belongs to oscillator r and must name the place where ComputeShaderConstants writes
// clock[r]; otherwise FillWindPropertyBlock would overwrite another value and leave the record's
// clock in.
const ClockSlot kClockSlots[kWindOscillatorCount] = {
    {kWindShaderGlobal, 0},      {kWindShaderBranch, 0},      {kWindShaderBranch, 2},      {kWindShaderLeaf1Ripple, 0},
    {kWindShaderLeaf1Tumble, 0}, {kWindShaderLeaf1Twitch, 2}, {kWindShaderLeaf2Ripple, 0}, {kWindShaderLeaf2Tumble, 0},
    {kWindShaderLeaf2Twitch, 2}, {kWindShaderFrondRipple, 0},
};

float& WindConstantComponent(Vector4f& v, int component) { return (&v.x)[component]; }
} // namespace

SpeedTreeWind::SpeedTreeWind()
    : m_CurrentStrength(0.0f), m_CurrentDirection(Vector3f::xAxis), m_LastTime(-1.0), m_ElapsedTime(0.0),
      m_TargetStrength(0.0f), m_StrengthStartTime(0.0), m_StrengthEndTime(0.0), m_StartStrength(0.0f),
      m_TargetDirection(Vector3f::xAxis), m_MiddleDirection(Vector3f::xAxis), m_DirectionStartTime(0.0),
      m_DirectionEndTime(0.0), m_StartDirection(Vector3f::xAxis), m_EffectiveStrength(0.0f), m_OscillatorIncrements(),
      m_OscillatorTimes(), m_ShaderConstants()
{
}

// Transitions under way keep the end times computed from the former responses; the new curves are
// first sampled at the next Advance.
void SpeedTreeWind::SetParams(const SpeedTreeWindParams& params) { m_Params = params; }

void SpeedTreeWind::SetStrengthAndDirection(const Vector4f& wind)
{
    const Vector3f direction(wind.x, wind.y, wind.z);
    const float strength = wind.w;
    // Compared with the target, not the current direction, so that setting the same wind each
    // frame does not restart the turn.
    if (direction.x != m_TargetDirection.x || direction.y != m_TargetDirection.y || direction.z != m_TargetDirection.z)
    {
        m_StartDirection = m_CurrentDirection;
        m_TargetDirection = direction;
        // 0 for no turn, 1 for a reversal: larger turns take longer.
        const float dot = Dot(m_CurrentDirection, direction);
        const float turn = 1.0f - (dot + 1.0f) * 0.5f;
        const float response = m_Params.m_sParams.m_fDirectionResponse;
        // Half the response for no turn, all of it for a reversal: with a response of 4, a right
        // angle has turn 0.5 and takes 1 + 2 = 3 seconds.
        const float duration = response * 0.5f * (1.0f - turn) + response * turn;
        m_DirectionStartTime = m_LastTime;
        m_DirectionEndTime = m_LastTime + double(duration);
        m_MiddleDirection = NormalizeOrZero((m_TargetDirection + m_CurrentDirection) * 0.5f);
    }
    if (strength != m_TargetStrength)
    {
        m_StrengthStartTime = m_LastTime;
        m_StartStrength = m_CurrentStrength;
        // Measured from the current strength, so an interrupted change continues from where it is.
        // With a response of 4, going from 0.2 to 0.7 takes 3 seconds and a change of 2 takes 6.
        const float change = std::fabs(strength - m_CurrentStrength);
        const float response = m_Params.m_sParams.m_fStrengthResponse;
        const float duration = response * 0.5f * (1.0f - change) + response * change;
        m_StrengthEndTime = m_LastTime + double(duration);
        m_TargetStrength = strength;
    }
}

void SpeedTreeWind::UpdateDirection(double time)
{
    const double x = TransitionProgress(time, m_DirectionStartTime, m_DirectionEndTime);
    // A finished turn takes the target as given: normalising a unit vector again may move it
    // by a rounding step, and the record would then never settle.
    if (x >= 1.0)
    {
        m_CurrentDirection = m_TargetDirection;
        return;
    }
    // Half smoothstep, half linear; through the middle direction so a reversal passes zero.
    const float smooth = float((3.0 - 2.0 * x) * x * x);
    const float f = float(double(smooth) * 0.5 + x * 0.5);
    Vector3f direction;
    if (f < 0.5f)
    {
        const float u = 2.0f * f;
        direction = m_MiddleDirection * u + m_StartDirection * (1.0f - u);
    }
    else
    {
        const float u = (f - 0.5f) * 2.0f;
        direction = m_TargetDirection * u + m_MiddleDirection * (1.0f - u);
    }
    // A straight mix of differing unit vectors is shorter than 1, hence the normalising. In an
    // exact reversal the middle is zero, so the start direction holds until f reaches 0.5, the
    // result is zero at 0.5 itself, and the target direction follows.
    m_CurrentDirection = NormalizeOrZero(direction);
}

void SpeedTreeWind::UpdateStrength(double time)
{
    const double x = TransitionProgress(time, m_StrengthStartTime, m_StrengthEndTime);
    const float f = float((3.0 - 2.0 * x) * x * x);
    // At x = 1 the factor f is exactly 1 and the start term drops out, so the strength lands on
    // its target and IsTransitioning can turn false.
    m_CurrentStrength = (1.0f - f) * m_StartStrength + f * m_TargetStrength;
}

// Spreads the ten samples evenly over strengths 0 to 1: 0.5 gives k = 4.5, hence samples 4 and 5
// with fraction 0.5. The scaled argument must fit an int; Advance passes a clamped strength.
SpeedTreeWind::CurveIndex SpeedTreeWind::IndexForStrength(float strength)
{
    const float k = strength * 9.0f;
    CurveIndex index;
    index.i = int(k);
    index.j = index.i + 1;
    index.fraction = 0.0f;
    // Strength 1 gives i = 9 and j = 10, one past the curve, so both are set to the last sample.
    if (index.j >= 10)
        index.i = index.j = 9;
    else if (index.i < 0)
        index.i = index.j = 0;
    else
        index.fraction = k - float(index.i);
    return index;
}

float SpeedTreeWind::Evaluate(const float curve[10], const CurveIndex& index)
{
    return curve[index.j] * index.fraction + curve[index.i] * (1.0f - index.fraction);
}

void SpeedTreeWind::Advance(double time)
{
    // Taken before m_LastTime is overwritten. The -1 marker makes the first step 0, so the clocks
    // do not jump by the whole start time.
    m_ElapsedTime = m_LastTime == -1.0 ? 0.0 : time - m_LastTime;
    m_LastTime = time;
    UpdateDirection(time);
    UpdateStrength(time);

    // Only this copy is clamped: m_CurrentStrength may go above 1, so that a target above 1 can
    // still be reached and its transition ends.
    float s = m_CurrentStrength < 1.0f ? m_CurrentStrength : 1.0f;
    if (!(s > 0.0f))
        s = 0.0f;
    m_EffectiveStrength = s;
    const CurveIndex index = IndexForStrength(s);

    for (int r = 0; r < kWindOscillatorCount; ++r)
    {
        // Adding speed times step keeps the phase continuous when the wind changes: speed 2 for 10
        // seconds and then 3 for one second gives 23, whereas 3 times the 11 elapsed seconds would
        // jump to 33.
        m_OscillatorIncrements[r] =
            float(double(Evaluate(m_Params.m_sParams.m_afOscillation[r], index)) * m_ElapsedTime);
        m_OscillatorTimes[r] = m_OscillatorTimes[r] + m_OscillatorIncrements[r];
    }
    ComputeShaderConstants(index);
}

// Runs after the clocks have moved and samples the curves with the one index of this step, so the
// vectors describe a single moment. Components not assigned here keep the zero from the
// constructor.
void SpeedTreeWind::ComputeShaderConstants(const CurveIndex& index)
{
    const SParams& p = m_Params.m_sParams;
    const SBranchWindLevel& branch1 = p.m_BranchLevel1;
    const SBranchWindLevel& branch2 = p.m_BranchLevel2;
    const SWindGroup& leaf1 = p.m_LeafGroup1;
    const SWindGroup& leaf2 = p.m_LeafGroup2;
    const float* clock = m_OscillatorTimes;
    Vector4f* c = m_ShaderConstants;
    const auto curve = [&index](const float values[10]) { return Evaluate(values, index); };

    c[kWindShaderVector] = Vector4f(m_CurrentDirection, m_EffectiveStrength);
    c[kWindShaderGlobal] =
        Vector4f(clock[kWindOscillatorGlobal], curve(p.m_afGlobalDistance),
                 p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight, p.m_fGlobalHeightExponent);
    c[kWindShaderBranch] = Vector4f(clock[kWindOscillatorBranch1], curve(branch1.m_afDistance),
                                    clock[kWindOscillatorBranch2], curve(branch2.m_afDistance));
    c[kWindShaderBranchTwitch] =
        Vector4f(branch1.m_fTwitch, branch1.m_fTwitchFreqScale, branch2.m_fTwitch, branch2.m_fTwitchFreqScale);
    c[kWindShaderBranchWhip].x = curve(branch1.m_afWhip);
    c[kWindShaderBranchWhip].y = curve(branch2.m_afWhip);

    // The anchor: the branch anchor point pushed along the (raised) wind direction.
    const Vector3f lean =
        NormalizeOrZero(Vector3f(m_CurrentDirection.x, m_CurrentDirection.y + p.m_fAnchorOffset, m_CurrentDirection.z));
    const Vector3f anchor =
        Vector3f(m_Params.BranchWindAnchor0, m_Params.BranchWindAnchor1, m_Params.BranchWindAnchor2) +
        lean * m_Params.m_fMaxBranchLevel1Length * p.m_fAnchorDistanceScale;
    const float anchorLength = Magnitude(anchor);
    // Split into unit direction and length: (3, 4, 0) becomes (0.6, 0.8, 0) with length 5. An
    // anchor at the origin has no direction and gives four zeros.
    c[kWindShaderBranchAnchor] =
        anchorLength > 0.0f ? Vector4f(anchor / anchorLength, anchorLength) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    float adherence1 = curve(branch1.m_afDirectionAdherence);
    if (m_Params.m_Options[kWindOptionBranchDirectional1])
        adherence1 *= m_Params.m_fMaxBranchLevel1Length;
    float adherence2 = curve(branch2.m_afDirectionAdherence);
    if (m_Params.m_Options[kWindOptionBranchDirectional2])
        adherence2 *= m_Params.m_fMaxBranchLevel1Length;
    c[kWindShaderBranchAdherences].x = curve(p.m_afGlobalDirectionAdherence);
    c[kWindShaderBranchAdherences].y = adherence1;
    c[kWindShaderBranchAdherences].z = adherence2;
    c[kWindShaderTurbulences].x = branch1.m_fTurbulence;
    c[kWindShaderTurbulences].y = branch2.m_fTurbulence;

    // A twitch that does not oscillate gets no sharpness (rather than 1 / 0).
    const auto sharpness = [&](int row, const SWindGroup& group) {
        // Faster twitching gets less sharpness: speed 2 with a group sharpness of 3 gives 0.5 * 3
        // * 10 = 15. Speeds below FLT_EPSILON, negative ones included, give 0.
        const float speed = curve(p.m_afOscillation[row]);
        return speed >= FLT_EPSILON ? (1.0f / speed) * group.m_fTwitchSharpness * 10.0f : 0.0f;
    };

    c[kWindShaderLeaf1Ripple].x = clock[kWindOscillatorLeaf1Ripple];
    c[kWindShaderLeaf1Ripple].y = curve(leaf1.m_afRippleDistance);
    c[kWindShaderLeaf1Ripple].z = leaf1.m_fLeewardScalar;
    c[kWindShaderLeaf1Tumble] = Vector4f(clock[kWindOscillatorLeaf1Tumble], curve(leaf1.m_afTumbleFlip),
                                         curve(leaf1.m_afTumbleTwist), curve(leaf1.m_afTumbleDirectionAdherence));
    c[kWindShaderLeaf1Twitch].x = curve(leaf1.m_afTwitchThrow);
    c[kWindShaderLeaf1Twitch].y = sharpness(kWindOscillatorLeaf1Twitch, leaf1);
    c[kWindShaderLeaf1Twitch].z = clock[kWindOscillatorLeaf1Twitch];

    c[kWindShaderLeaf2Ripple].x = clock[kWindOscillatorLeaf2Ripple];
    c[kWindShaderLeaf2Ripple].y = curve(leaf2.m_afRippleDistance);
    c[kWindShaderLeaf2Ripple].z = leaf2.m_fLeewardScalar;
    c[kWindShaderLeaf2Tumble] = Vector4f(clock[kWindOscillatorLeaf2Tumble], curve(leaf2.m_afTumbleFlip),
                                         curve(leaf2.m_afTumbleTwist), curve(leaf2.m_afTumbleDirectionAdherence));
    c[kWindShaderLeaf2Twitch].x = curve(leaf2.m_afTwitchThrow);
    c[kWindShaderLeaf2Twitch].y = sharpness(kWindOscillatorLeaf2Twitch, leaf2);
    c[kWindShaderLeaf2Twitch].z = clock[kWindOscillatorLeaf2Twitch];

    c[kWindShaderFrondRipple] = Vector4f(clock[kWindOscillatorFrondRipple], curve(p.m_afFrondRippleDistance),
                                         p.m_fFrondRippleTile, p.m_fFrondRippleLightingScalar);
}

bool SpeedTreeWind::IsTransitioning() const
{
    // Exact comparison works because UpdateDirection and UpdateStrength both finish on the stored
    // target.
    return m_CurrentDirection.x != m_TargetDirection.x || m_CurrentDirection.y != m_TargetDirection.y ||
           m_CurrentDirection.z != m_TargetDirection.z || m_CurrentStrength != m_TargetStrength;
}

void SpeedTreeWind::AccumulateOscillatorTimes(float times[kWindOscillatorCount]) const
{
    // Adds the step rather than copying the clocks, so a tree keeps its own phase. Call it once
    // per Advance, or the same step counts twice.
    for (int r = 0; r < kWindOscillatorCount; ++r)
        times[r] = times[r] + m_OscillatorIncrements[r];
}

void SetupWindPropertyBlockLayout(MaterialPropertyBlock& block, bool billboard)
{
    block.Clear();
    block.AddPropertyFloat(kWindEnabledName, 0.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    if (billboard)
    {
        for (WindShaderConstant constant : kBillboardConstants)
            block.AddPropertyVector(kWindVectorNames[constant], zero);
        return;
    }
    for (const Tintral::FastPropertyName& name : kWindVectorNames)
        block.AddPropertyVector(name, zero);
}

void FillWindPropertyBlock(MaterialPropertyBlock& block, bool layoutReady, bool billboard, const SpeedTreeWind* record,
                           const TreeWindTimes& times)
{
    // A block passed as ready must have been set up with the same billboard flag, since the names
    // replaced below depend on it.
    if (!layoutReady)
        SetupWindPropertyBlockLayout(block, billboard);
    Vector4f values[kWindShaderConstantCount] = {};
    if (record)
    {
        const Vector4f* constants = record->GetShaderConstants();
        for (int i = 0; i < kWindShaderConstantCount; ++i)
            values[i] = constants[i];
        // The record's clocks came along with the copy and are replaced here: for row 5,
        // times.times[5] goes into z of kWindShaderLeaf1Twitch.
        if (billboard)
            values[kWindShaderGlobal].x = 0.0f;
        else
            for (int r = 0; r < kWindOscillatorCount; ++r)
                WindConstantComponent(values[kClockSlots[r].vector], kClockSlots[r].component) = times.times[r];
    }
    block.ReplacePropertyFloat(kWindEnabledName, record ? 1.0f : 0.0f);
    if (billboard)
        for (WindShaderConstant constant : kBillboardConstants)
            block.ReplacePropertyVector(kWindVectorNames[constant], values[constant]);
    else
        for (int i = 0; i < kWindShaderConstantCount; ++i)
            block.ReplacePropertyVector(kWindVectorNames[i], values[i]);
    block.ComputeHash();
}

void CopyBillboardWindProperties(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source)
{
    // Clears the destination before the source is read, so the two must be different blocks. The
    // zeros added here remain for a value the source does not hold.
    SetupWindPropertyBlockLayout(destination, true);
    if (const float* enabled = source.FindFloat(kWindEnabledName))
        destination.ReplacePropertyFloat(kWindEnabledName, *enabled);
    for (WindShaderConstant constant : kBillboardConstants)
    {
        const Vector4f* value = source.FindVector(kWindVectorNames[constant]);
        if (!value)
            continue;
        Vector4f copy = *value;
        // The same zero clock that FillWindPropertyBlock writes for a billboard, so both routes
        // agree.
        if (constant == kWindShaderGlobal)
            copy.x = 0.0f;
        destination.ReplacePropertyVector(kWindVectorNames[constant], copy);
    }
}
