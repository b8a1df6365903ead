/*
 * The comparison overloads pass raw element pointers to one shared loop, so vectors, quaternions
 * and matrices obey the same tolerance rule, and a failure prints both operands in full. A
 * tolerance of 0 asks for equal values, which still lets -0 match +0. Matrices are compared in
 * storage order, so a reported index counts down the columns: element 6 of a 4x4 is row 2, column
 * 1.
 */
#pragma once
// Comparisons with readable failure messages for the math value types, shared by the vector,
// quaternion and matrix tests.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>
#include <string>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace MathTest
{
inline std::string Describe(const float* values, int count, int columns = 0)
{
    std::ostringstream s;
    // Nine significant digits tell any two different floats apart, so a mismatch in the last bit
    // is visible in the message.
    s.precision(9);
    s << "(";
    for (int i = 0; i < count; ++i)
    {
        // With columns = 3 the bar comes before elements 3 and 6; columns = 0 skips the remainder,
        // which would divide by zero.
        if (i)
            s << (columns && i % columns == 0 ? " | " : ", ");
        s << values[i];
    }
    s << ")";
    return s.str();
}

inline testing::AssertionResult NearArrays(const float* actual, const float* expected, int count, float tolerance,
                                           int columns = 0)
{
    for (int i = 0; i < count; ++i)
    {
        // The negated <= makes NaN fail, because a comparison with NaN is false; a plain > would
        // let it pass.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
        {
            return testing::AssertionFailure() << "element " << i << " differs by more than " << tolerance
                                               << "\n  actual:   " << Describe(actual, count, columns)
                                               << "\n  expected: " << Describe(expected, count, columns);
        }
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult Near(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-6f)
{
    return NearArrays(actual.GetPtr(), expected.GetPtr(), 3, tolerance);
}

inline testing::AssertionResult Near(const Quaternionf& actual, const Quaternionf& expected, float tolerance = 1e-6f)
{
    return NearArrays(actual.GetPtr(), expected.GetPtr(), 4, tolerance);
}

// q and -q describe the same rotation.
inline testing::AssertionResult SameRotation(const Quaternionf& actual, const Quaternionf& expected,
                                             float tolerance = 1e-6f)
{
    // A negative dot product means the two lie in opposite hemispheres, so actual is negated
    // before the elements are compared.
    if (Dot(actual, expected) < 0.0f)
        return NearArrays((-actual).GetPtr(), expected.GetPtr(), 4, tolerance);
    return NearArrays(actual.GetPtr(), expected.GetPtr(), 4, tolerance);
}

// Matrices are printed column by column.
inline testing::AssertionResult Near(const Matrix3x3f& actual, const Matrix3x3f& expected, float tolerance = 1e-6f)
{
    return NearArrays(actual.GetPtr(), expected.GetPtr(), 9, tolerance, 3);
}

inline testing::AssertionResult Near(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance = 1e-6f)
{
    return NearArrays(actual.GetPtr(), expected.GetPtr(), 16, tolerance, 4);
}

// Matrix from its rows, as written on paper.
inline Matrix4x4f FromRows(const float (&rows)[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return m;
}
}
