#pragma once
// Axis-aligned rectangle: x, y (the minimum corner), width, height, in that order and nothing
// else. "Right" is x + width and "bottom" is y + height, so y grows downwards in the naming.
// Rectf is serialized as "Rectf", RectInt as "RectInt".
#include <type_traits>
#include "Runtime/Foundation/Math/Vector2.h"

template<typename T> class RectT
{
public:
    T x, y, width, height;

    constexpr RectT() : x(0), y(0), width(0), height(0) {}
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    void Set(T inX, T inY, T inWidth, T inHeight)
    {
        x = inX;
        y = inY;
        width = inWidth;
        height = inHeight;
    }
    void Reset() { x = y = width = height = 0; }

    static const char* GetTypeString() { return std::is_same_v<T, int> ? "RectInt" : "Rectf"; }

    Vector2f GetPosition() const { return Vector2f(float(x), float(y)); }
    Vector2f GetSize() const { return Vector2f(float(width), float(height)); }
    Vector2f GetCenterPos() const { return Vector2f(float(x) + float(width) * 0.5f, float(y) + float(height) * 0.5f); }

    T Width() const { return width; }
    T Height() const { return height; }
    T GetRight() const { return x + width; }
    T GetBottom() const { return y + height; }
    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }
    void SetRight(T right) { width = right - x; }
    void SetBottom(T bottom) { height = bottom - y; }

    void Move(T dx, T dy)
    {
        x += dx;
        y += dy;
    }
    // x and width multiplied by sx, y and height by sy.
    void Scale(T sx, T sy)
    {
        x *= sx;
        width *= sx;
        y *= sy;
        height *= sy;
    }

    // The right and bottom edges are outside.
    bool Contains(T px, T py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    // Narrower or lower than 1e-5 (0 or less for integer rectangles).
    bool IsEmpty() const
    {
        if constexpr (std::is_floating_point_v<T>)
            return width <= T(1e-5) || height <= T(1e-5);
        else
            return width <= 0 || height <= 0;
    }

    // Rectangles that only touch along an edge intersect.
    bool Intersects(const RectT& r) const
    {
        return !(r.x > GetRight() || r.GetRight() < x || r.y > GetBottom() || r.GetBottom() < y);
    }

    // Shrinks this rectangle to its intersection with r; disjoint rectangles leave a width or
    // height of 0.
    void Clamp(const RectT& r)
    {
        const T right = GetRight() < r.GetRight() ? GetRight() : r.GetRight();
        const T bottom = GetBottom() < r.GetBottom() ? GetBottom() : r.GetBottom();
        x = x > r.x ? x : r.x;
        y = y > r.y ? y : r.y;
        width = right - x;
        height = bottom - y;
        if (width < 0)
            width = 0;
        if (height < 0)
            height = 0;
    }

    // Exact member-wise comparison.
    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }
};

typedef RectT<float> Rectf;
typedef RectT<int> RectInt;

static_assert(sizeof(Rectf) == 16 && sizeof(RectInt) == 16, "rectangles are four packed 32-bit values");
