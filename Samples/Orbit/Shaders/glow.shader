// A flat colour without lighting, for things that shine (the sun, the orbit's line). Its one
// texture stage binds a texture of its own (white by default) times the colour, so no texture of
// an earlier draw shows through.
Shader "Orbit/Glow" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        Pass {
            Lighting Off
            Color [_Color]
            SetTexture [_MainTex] { Combine texture * primary }
        }
    }
    Fallback "Kavri/Unlit Color"
}
