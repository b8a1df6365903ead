#pragma once
// The child weights of a blend tree's inner nodes, one function per node type, writing one
// weight per child into `weights` (the node's child count entries). Each takes its data as
// checked by BlendTreeConstantIsValid (arrays as long as the child count needs).
//
// Cases the formulas leave undefined get defined weights: equal neighbouring 1D thresholds give
// the first of the equal children the whole weight; a simple directional pair whose positions
// are parallel gives its nearer child the whole weight; a freeform cartesian node whose weights
// all vanish gives the child nearest the input the whole weight; a freeform directional pair
// whose polar distance vanishes constrains nothing; a parameter missing from the values (or not
// a float) reads 0, as does a NaN blend position.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"

struct Blend1dDataConstant;
struct Blend2dDataConstant;
struct BlendDirectDataConstant;
struct ValueArray;
struct ValueArrayConstant;

// The float parameter with the ID; 0 when the constant has none, or it is not a float.
float ReadFloatParameter(const ValueArrayConstant& constant, const ValueArray& values, uint32_t id);

// The two thresholds around x (clamped to the first and last) share the weight linearly.
void Blend1dWeights(const Blend1dDataConstant& data, float* weights, float x);
// The two children whose directions enclose the input, and the centre child (at (0, 0)) or, when
// there is none, every child, for what they leave.
void Blend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
// Gradient bands over positions; weights normalised to sum 1.
void Blend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
// Gradient bands in polar space (angle, magnitude); `polar` holds one entry per child.
void Blend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, Vector2f* polar, float x,
                                       float y);
// One parameter per child, negative values weighing 0 (but counting in the total); normalised
// when the data asks and the total exceeds 1.
void BlendDirectWeights(const BlendDirectDataConstant& data, const ValueArrayConstant& constant,
                        const ValueArray& values, float* weights);
