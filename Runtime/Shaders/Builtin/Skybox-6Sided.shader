// A sky of six textures, one a face of the sky cube: the sky draws pass k on face k (+z, -z,
// +x, -x, +y, -y). Each face shows its texture times the tint, doubled, so the default grey
// tint shows the textures as they are. No depth writes and no fog: the sky lies behind all.
Shader "Kavri/Skybox 6 Sided" {
    Properties {
        _Tint ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
        _FrontTex ("Front (+Z)", 2D) = "white" {}
        _BackTex ("Back (-Z)", 2D) = "white" {}
        _LeftTex ("Left (+X)", 2D) = "white" {}
        _RightTex ("Right (-X)", 2D) = "white" {}
        _UpTex ("Up (+Y)", 2D) = "white" {}
        _DownTex ("Down (-Y)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Background" "RenderType" = "Background" }
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Lighting Off
        Pass { SetTexture [_FrontTex] { ConstantColor [_Tint] Combine texture * constant Double } }
        Pass { SetTexture [_BackTex] { ConstantColor [_Tint] Combine texture * constant Double } }
        Pass { SetTexture [_LeftTex] { ConstantColor [_Tint] Combine texture * constant Double } }
        Pass { SetTexture [_RightTex] { ConstantColor [_Tint] Combine texture * constant Double } }
        Pass { SetTexture [_UpTex] { ConstantColor [_Tint] Combine texture * constant Double } }
        Pass { SetTexture [_DownTex] { ConstantColor [_Tint] Combine texture * constant Double } }
    }
    Fallback Off
}
