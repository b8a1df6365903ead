// Shows the renderer's first reflection probe: its cube looked up along the direction the mesh's
// first texture coordinate gives (x and y; z 0), tinted by _Color.
Shader "Tests/Probe Cube" {
    Properties {
        _Color ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        Pass {
            Lighting Off
            Cull Off
            SetTexture [kavri_SpecCube0] { ConstantColor [_Color] Combine texture * constant }
        }
    }
    Fallback Off
}
