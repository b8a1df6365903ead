/*
 * Holds a centre and radius exactly as given; neither the constructor nor the setter checks the
 * radius, so a negative one is kept.
 */
#pragma once
// A sphere: centre then radius, four packed floats (16 bytes).
#include "Runtime/Foundation/Math/Vector3.h"

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    constexpr Sphere() : m_Center(), m_Radius(0.0f) {}
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    void Set(const Vector3f& center, float radius)
    {
        m_Center = center;
        m_Radius = radius;
    }
    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
};

// Stops the build if an added member or padding changes the size.
static_assert(sizeof(Sphere) == 16, "Sphere is four packed floats");
