// Billboard cards in one flat colour, darker at the foot: the vertex program puts each card
// vertex beside the billboard's position along the camera's tangent and up, scaled by the card's
// size and the instance's scales (from "_InstanceData" for a single card, from the second texture
// coordinates in a batch). The card size is the batch material's, which the billboard batch
// manager fills per slot.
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
#ifdef VERTEX
uniform vec4 _InstanceData;
uniform vec4 _BillboardTangent;
uniform vec4 _TreeSize0;
varying float height;
void main()
{
    vec4 instance = _InstanceData + gl_MultiTexCoord1;
    vec2 corner = gl_MultiTexCoord0.xy;
    vec3 position = gl_Vertex.xyz + _BillboardTangent.xyz * ((corner.x - 0.5) * _TreeSize0.x * instance.x) +
                    vec3(0.0, (corner.y * _TreeSize0.y + _TreeSize0.z) * instance.y, 0.0);
    height = corner.y;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
varying float height;
void main()
{
    gl_FragColor = vec4(_Color.rgb * (0.5 + 0.5 * height), 1.0);
}
#endif
" }
            }
        }
    }
}
