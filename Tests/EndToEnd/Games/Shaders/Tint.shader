// The image multiplied by a colour.
Shader "Game/Tint" {
    Properties {
        _MainTex ("Image", 2D) = "white" {}
        _Tint ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Lighting Off
            SetTexture [_MainTex] { constantColor [_Tint] combine texture * constant }
        }
    }
    Fallback Off
}
