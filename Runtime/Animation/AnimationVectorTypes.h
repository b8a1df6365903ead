#pragma once
// The animation runtime's own value types: float4 (four floats x, y, z, w, 16-byte aligned) and
// xform (translation, rotation quaternion, scale). Conventions: a position or direction has
// w 0, a rotation is a quaternion with w its scalar part, a scale has w 1. The identity xform is
// t (0, 0, 0, 0), q (0, 0, 0, 1), s (1, 1, 1, 1). Records that hold either are 16-byte aligned.
//
// Stored as "float4" (floats "x", "y", "z", "w") and "xform" ("t", "q", "s" of type "float4").
// Their operations live with the animator (Runtime/Animator/Math).

struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static const char* GetTypeString() { return "float4"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct xform
{
    float4 t;
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
