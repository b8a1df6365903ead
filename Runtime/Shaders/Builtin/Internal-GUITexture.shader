// Textured quads in screen pixels (Graphics.DrawTexture, GUI textures): the texture times twice
// the vertex colour (so the callers' mid grey, 0.5, shows the texture as it is), alpha blended
// over what is there, both faces drawn, no depth test or writes.
Shader "Hidden/Internal-GUITexture" {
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
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels {
                Bind "vertex", vertex
                Bind "color", color
                Bind "texcoord", texcoord0
            }
            SetTexture [_MainTex] { Combine primary * texture Double, primary * texture Double }
        }
    }
    Fallback Off
}
