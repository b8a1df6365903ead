// Textured quads of the immediate-mode GUI copied as they are: the texture times the vertex
// colour, no blending, both faces drawn, no depth test or writes.
Shader "Hidden/Internal-GUITextureBlit" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            Cull Off
            ZWrite Off
            ZTest Always
            Lighting Off
            Fog { Mode Off }
            BindChannels {
                Bind "vertex", vertex
                Bind "color", color
                Bind "texcoord", texcoord0
            }
            SetTexture [_MainTex] { Combine primary * texture, primary * texture }
        }
    }
    Fallback Off
}
