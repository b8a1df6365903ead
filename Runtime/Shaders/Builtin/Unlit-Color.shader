// One flat colour from the material, without lighting or textures.
Shader "Kavri/Unlit Color" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        LOD 100
        Pass {
            Name "UNLIT"
            Lighting Off
            Color [_Color]
        }
    }
    Fallback Off
}
