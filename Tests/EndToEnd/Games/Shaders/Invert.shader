// The negative of the image: each channel becomes one minus itself.
Shader "Game/Invert" {
    Properties {
        _MainTex ("Image", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Lighting Off
            SetTexture [_MainTex] { combine one - texture }
        }
    }
    Fallback Off
}
