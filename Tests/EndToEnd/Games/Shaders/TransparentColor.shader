// One flat colour from the material, drawn in the transparent queue (after the opaque objects and
// the image filters that run after them), blended by its alpha.
Shader "Game/Transparent Color" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Pass {
            ZWrite Off
            Lighting Off
            Blend SrcAlpha OneMinusSrcAlpha
            Color [_Color]
        }
    }
    Fallback Off
}
