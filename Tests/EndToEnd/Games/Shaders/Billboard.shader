// Billboard cards in one flat colour, darker at the foot: the vertex program puts each card
// vertex beside the billboard's position along the camera's tangent and up, scaled by the card's
// size and the instance's scales (from "_InstanceData" for a single card, from the second texture
// coordinates in a batch). The card size is the batch material's, which the billboard batch
// manager fills per slot.
// The OpenGL, OpenGL ES 2.0 and ES 3.0 programs share one body (Billboard.glslinc), which the ES
// ones read through this folder's GLESPrelude.glslinc.
Shader "Tests/Billboard" {
    Properties {
        _Color ("Colour", Color) = (1, 1, 1, 1)
        _TreeSize0 ("Card size of the first slot, filled by the batch manager", Vector) = (0, 0, 0, 0)
    }
    SubShader {
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "opengl " { "!!GLSL
#include \"Billboard.glslinc\"
" }
                SubProgram "gles " { "!!GLES
#include \"GLESPrelude.glslinc\"
#include \"Billboard.glslinc\"
" }
                SubProgram "gles3 " { "!!GLES3
#version 300 es
#include \"GLESPrelude.glslinc\"
#include \"Billboard.glslinc\"
" }
            }
        }
    }
}
