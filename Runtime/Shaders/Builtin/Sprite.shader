// Sprites: the sprite's texture times the tint and the vertex colour, alpha blended, both
// faces drawn, no depth writes (sprites are sorted back to front).
Shader "Kavri/Sprite" {
    Properties {
        [PerRendererData] _MainTex ("Sprite Texture", 2D) = "white" {}
        _Color ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Pass {
            Name "SPRITE"
            BindChannels {
                Bind "vertex", vertex
                Bind "color", color
                Bind "texcoord", texcoord0
            }
            SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
            SetTexture [_MainTex] { Combine previous * primary }
        }
    }
    Fallback Off
}
