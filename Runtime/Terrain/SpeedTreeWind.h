#pragma once
// One running tree wind simulation: a parameter block (SpeedTreeWindParams.h) and the state that
// turns a wind vector (a unit direction and a strength) into a smoothly changing direction and
// strength, ten oscillator clocks whose speeds follow the strength, and the fifteen vectors the
// tree shaders read. The tree wind manager owns the records, hands each a wind vector and
// advances it once per frame; a tree copies a record's vectors into its property block with its
// own clocks (TreeWindTimes) in place of the record's.
//
// Times are seconds in double precision, everything else 32-bit floats; every stored value is
// rounded to its field's precision where it is stored.
//
// Invariants: the current direction is unit length or zero; the clocks only grow for
// non-negative speeds and time steps; a transition whose duration is zero, negative or not a
// number completes at the next advance (never a division by zero); a finished turn ends on the
// target direction exactly, so a record that keeps its wind always settles.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Terrain/SpeedTreeWindParams.h"

class MaterialPropertyBlock;

// The shader vectors, in the order the record keeps them and a full property block holds them.
enum WindShaderConstant
{
    kWindShaderVector = 0,       // "_ST_WindVector": direction, effective strength
    kWindShaderGlobal,           // "_ST_WindGlobal": clock 0, distance, 1 / height, height exponent
    kWindShaderBranch,           // "_ST_WindBranch": clock 1, level 1 distance, clock 2, level 2 distance
    kWindShaderBranchTwitch,     // "_ST_WindBranchTwitch"
    kWindShaderBranchWhip,       // "_ST_WindBranchWhip"
    kWindShaderBranchAnchor,     // "_ST_WindBranchAnchor": anchor direction, anchor length
    kWindShaderBranchAdherences, // "_ST_WindBranchAdherences"
    kWindShaderTurbulences,      // "_ST_WindTurbulences"
    kWindShaderLeaf1Ripple,      // "_ST_WindLeaf1Ripple": clock 3, ...
    kWindShaderLeaf1Tumble,      // "_ST_WindLeaf1Tumble": clock 4, ...
    kWindShaderLeaf1Twitch,      // "_ST_WindLeaf1Twitch": ..., clock 5
    kWindShaderLeaf2Ripple,      // "_ST_WindLeaf2Ripple": clock 6, ...
    kWindShaderLeaf2Tumble,      // "_ST_WindLeaf2Tumble": clock 7, ...
    kWindShaderLeaf2Twitch,      // "_ST_WindLeaf2Twitch": ..., clock 8
    kWindShaderFrondRipple,      // "_ST_WindFrondRipple": clock 9, ...
    kWindShaderConstantCount
};

// A tree's own copy of the ten clocks, brought forward by the wind manager at most once per
// manager time.
struct TreeWindTimes // 44 bytes
{
    float lastUpdate = 0.0f; // the manager time of the last advance (0 after a reset)
    float times[kWindOscillatorCount] = {};

    void Reset() { *this = TreeWindTimes(); }
};

class SpeedTreeWind
{
public:
    // Parameters at their defaults, direction (1, 0, 0), strength 0, never advanced; the shader
    // vectors start at zero (the components the simulation never writes stay zero).
    SpeedTreeWind();

    // Copies the parameter block; the state is untouched.
    void SetParams(const SpeedTreeWindParams& params);
    const SpeedTreeWindParams& GetParams() const { return m_Params; }

    // Starts the transitions toward a new target: wind.xyz a unit direction, wind.w the strength
    // (>= 0). A component that equals its target exactly starts nothing. The transitions begin
    // at the time of the previous advance.
    void SetStrengthAndDirection(const Vector4f& wind);
    // One simulation step at time t (the first one sees a time step of 0).
    void Advance(double time);
    // The current direction or strength differs from its target (exact comparison).
    bool IsTransitioning() const;
    // Adds the record's clock increments of its last step to the given ten clocks.
    void AccumulateOscillatorTimes(float times[kWindOscillatorCount]) const;

    const Vector4f* GetShaderConstants() const { return m_ShaderConstants; }

    float GetCurrentStrength() const { return m_CurrentStrength; }
    const Vector3f& GetCurrentDirection() const { return m_CurrentDirection; }
    float GetTargetStrength() const { return m_TargetStrength; }
    const Vector3f& GetTargetDirection() const { return m_TargetDirection; }
    float GetEffectiveStrength() const { return m_EffectiveStrength; }
    const float* GetOscillatorTimes() const { return m_OscillatorTimes; }
    const float* GetOscillatorIncrements() const { return m_OscillatorIncrements; }

private:
    // The shared sample index of one step: samples i and j mixed by fraction.
    struct CurveIndex
    {
        int i, j;
        float fraction;
    };
    static CurveIndex IndexForStrength(float strength);
    static float Evaluate(const float curve[10], const CurveIndex& index);
    void UpdateDirection(double time);
    void UpdateStrength(double time);
    void ComputeShaderConstants(const CurveIndex& index);

    SpeedTreeWindParams m_Params;
    float m_CurrentStrength;     // after smoothing, not clamped
    Vector3f m_CurrentDirection; // unit or zero
    double m_LastTime;           // -1: never advanced
    double m_ElapsedTime;        // between the last two advances
    float m_TargetStrength;
    double m_StrengthStartTime;
    double m_StrengthEndTime;
    float m_StartStrength;
    Vector3f m_TargetDirection;
    Vector3f m_MiddleDirection; // halfway between start and target, normalised (or zero)
    double m_DirectionStartTime;
    double m_DirectionEndTime;
    Vector3f m_StartDirection;
    float m_EffectiveStrength; // current strength clamped to [0, 1]: every curve's argument
    float m_OscillatorIncrements[kWindOscillatorCount];
    float m_OscillatorTimes[kWindOscillatorCount];
    Vector4f m_ShaderConstants[kWindShaderConstantCount];
};

// Property blocks for tree drawing. A full block holds the float "_WindEnabled" and the fifteen
// vectors in table order (244 bytes of values); a billboard block holds "_WindEnabled",
// "_ST_WindVector", "_ST_WindGlobal" and "_ST_WindBranchAdherences" (52 bytes).
void SetupWindPropertyBlockLayout(MaterialPropertyBlock& block, bool billboard);
// Writes the wind values (sets the layout up first unless it is ready) and recomputes the hash.
// Without a record everything is zero ("_WindEnabled" 0). A full block takes the record's
// vectors with the tree's ten clocks in place of the record's; a billboard block takes the
// record's direction, global and adherence vectors with the global clock at 0.
void FillWindPropertyBlock(MaterialPropertyBlock& block, bool layoutReady, bool billboard, const SpeedTreeWind* record,
                           const TreeWindTimes& times);
// Gives the destination the billboard layout with the billboard values of a filled full block
// (global clock 0); the destination's owner recomputes its hash.
void CopyBillboardWindProperties(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source);
