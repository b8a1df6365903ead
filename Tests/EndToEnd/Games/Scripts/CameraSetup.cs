using KavriEngine;

namespace CameraTests
{
    // Asks the camera for its depth texture, which the game's shaders then read.
    public class DepthTextureRequest : MonoBehaviour
    {
        void Start()
        {
            GetComponent<Camera>().depthTextureMode = DepthTextureMode.Depth;
        }
    }

    // Renders the camera with a replacement shader chosen by the objects' "RenderType" tag: each
    // object draws with the replacement's sub-shader of its own tag value, and objects whose value
    // it lacks are not drawn.
    public class ReplacementView : MonoBehaviour
    {
        public string shaderName = "";

        void Start()
        {
            Shader shader = Shader.Find(shaderName);
            if (shader == null)
                Debug.LogError("[Camera] no shader named '" + shaderName + "'");
            else
                GetComponent<Camera>().SetReplacementShader(shader, "RenderType");
        }
    }
}
