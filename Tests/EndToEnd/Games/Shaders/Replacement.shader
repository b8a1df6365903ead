// The replacement shader of Games/ReplacementShader.json: opaque objects turn flat green, objects
// of any other render type have no sub-shader here and are not drawn.
Shader "Game/Replacement" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Lighting Off
            Color (0, 1, 0, 1)
        }
    }
    Fallback Off
}
