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
            material = FilterMaterial.Make(shaderName);
            if (material != null)
                material.SetColor("_Tint", tint);
        }

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            FilterMaterial.Blit(source, destination, material);
        }
    }

    // The same filter run after the opaque objects, before the transparent ones are drawn.
    public class OpaqueShaderFilter : MonoBehaviour
    {
        public string shaderName = "";

        private Material material;

        void Start()
        {
            material = FilterMaterial.Make(shaderName);
        }

        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            FilterMaterial.Blit(source, destination, material);
        }
    }

    // What both filters share: the material of a game shader found by name, and the blit through
    // it (a plain copy without one).
    public static class FilterMaterial
    {
        public static Material Make(string shaderName)
        {
            Shader shader = Shader.Find(shaderName);
            if (shader != null)
                return new Material(shader);
            Debug.LogError("[Filters] no shader named '" + shaderName + "'");
            return null;
        }

        public static void Blit(RenderTexture source, RenderTexture destination, Material material)
        {
            if (material != null)
                Graphics.Blit(source, destination, material);
            else
                Graphics.Blit(source, destination);
        }
    }
}
