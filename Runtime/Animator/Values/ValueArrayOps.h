#pragma once
// Operations on value arrays and masks (ValueArray.h): copies, masked and mapped copies, the
// weighted blend of several arrays, the blend of a layer into an output, and differences. They
// allocate nothing and index the other arrays with the output's or destination's counts (arrays
// made from one constant). Rotations use the animation math (NormalizeFast, QuaternionLerp ...);
// float blends add in double precision, rounding back to float after each step.
#include <cstdint>

struct ValueArray;
struct ValueArrayMask;
struct ValueArrayConstant;

// Mask operations visit position, rotation, scale, float and integer elements over the
// destination's counts.
void ValueArrayMaskSetAll(ValueArrayMask& mask, bool value);
void ValueArrayMaskCopy(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskOr(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskAnd(ValueArrayMask& destination, const ValueArrayMask& source);
void ValueArrayMaskInvert(ValueArrayMask& mask);
// destination = not source, in one pass.
void ValueArrayMaskCopyInverted(ValueArrayMask& destination, const ValueArrayMask& source);
// Whether every position, rotation, scale, float and integer element is true (so masked
// operations through it may take their whole-array forms).
bool ValueArrayMaskAllTrue(const ValueArrayMask& mask);

// Every type over the smaller of the two counts.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
// The non-boolean values whose mask element is true (masked) or false (unmasked).
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void ValueArrayCopyUnmasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// Every non-boolean value (a masked copy through an all-true mask).
void ValueArrayCopyAll(const ValueArray& source, ValueArray& destination);
// Each non-boolean value from whereTrue where the mask is true and from whereFalse elsewhere
// (the unmasked copy of whereFalse followed by the masked copy of whereTrue, in one pass).
void ValueArraySelect(const ValueArray& whereTrue, const ValueArray& whereFalse, ValueArray& destination,
                      const ValueArrayMask& mask);
// For each destination entry i with map[i] ≠ −1, the source entry map[i] (FromMap); for each
// source entry i with map[i] ≠ −1, into destination entry map[i] (ToMap). Entries of different
// types are skipped.
void ValueArrayCopyFromMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
void ValueArrayCopyToMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);

// The index of the largest weight, the first on ties; 0 for fewer than two.
uint32_t ArgMaxWeight(uint32_t count, const float* weights);
// Weighted blend of count arrays into output where the mask is true. With defaults, a weight
// sum below 1 is made up with the default values. Rotations are sign-aligned with the running
// sum before adding; integers come from the source of the largest weight; booleans untouched.
void ValueArrayBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* sources,
                     const float* weights, uint32_t count, const ValueArrayMask& mask);
// Blends a layer's values into output where layerMask is true, from the default value where
// defaultFlags is set (then cleared) and from the output's own value elsewhere; override or
// additive.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask,
                          float weight, bool additive, ValueArray& output, ValueArrayMask& defaultFlags);
// values relative to reference where the mask is true (rotations conj(reference) ⊗ value).
void ValueArraySub(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// output plus the weighted difference a − b where the mask is true.
void ValueArrayAddDelta(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
                        const ValueArrayMask& mask);
