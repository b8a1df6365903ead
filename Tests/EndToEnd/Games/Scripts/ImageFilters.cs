using KavriEngine;

namespace FilterTests
{
    // An image filter of the camera: the camera's image drawn through one pass of a material made
    // from a game shader found by name.
    public class ShaderFilter : MonoBehaviour
    {
        public string shaderName = "";
        public Color tint = Color.white;

        private Material material;

        void Start()
        {
            Shader shader = Shader.Find(shaderName);
            if (shader == null)
            {
                Debug.LogError("[Filters] no shader named '" + shaderName + "'");
                return;
            }
            material = new Material(shader);
            material.SetColor("_Tint", tint);
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (material != null)
                Graphics.Blit(source, destination, material);
            else
                Graphics.Blit(source, destination);
        }
    }

    // The same filter run after the opaque objects, before the transparent ones are drawn.
    public class OpaqueShaderFilter : MonoBehaviour
    {
        public string shaderName = "";

        private Material material;

        void Start()
        {
            Shader shader = Shader.Find(shaderName);
            if (shader == null)
            {
                Debug.LogError("[Filters] no shader named '" + shaderName + "'");
                return;
            }
            material = new Material(shader);
        }

        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            if (material != null)
                Graphics.Blit(source, destination, material);
            else
                Graphics.Blit(source, destination);
        }
    }
}
