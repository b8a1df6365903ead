// Text: the glyph texture's alpha times the vertex colour (the text's colour), alpha blended,
// both faces drawn, no depth writes and no lighting.
Shader "Kavri/Font" {
    Properties {
        _MainTex ("Font Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Pass {
            Name "TEXT"
            BindChannels {
                Bind "vertex", vertex
                Bind "color", color
                Bind "texcoord", texcoord0
            }
            SetTexture [_MainTex] { Combine primary, texture * primary }
        }
    }
    Fallback Off
}
