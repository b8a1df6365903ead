// The main texture as it is, without lighting.
Shader "Kavri/Unlit Texture" {
    Properties {
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        LOD 100
        Pass {
            Name "UNLIT"
            Lighting Off
            SetTexture [_MainTex] { Combine texture }
        }
    }
    Fallback "Kavri/Unlit Color"
}
