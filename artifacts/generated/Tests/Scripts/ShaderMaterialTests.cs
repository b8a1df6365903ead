using System;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Shaders, materials, variant collections and spherical harmonics as scripts use them.
    public static class ShaderMaterialTests
    {
        // Two passes; _Color a colour, _Level a float, _MainTex a texture; tagged for GetTag.
        const string kTwoPassShader = "Shader \"Test/BindingTwoPass\" { Properties { " +
                                      "_Color (\"Color\", Color) = (1, 0.5, 0.25, 1) " +
                                      "_Level (\"Level\", Float) = 3 " +
                                      "_MainTex (\"Main\", 2D) = \"white\" {} } " +
                                      "SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Glass\" } " +
                                      "Pass { } Pass { } } }";

        static string Text(Color c)
        {
            return "(" + Scene.Text(c.r) + " " + Scene.Text(c.g) + " " + Scene.Text(c.b) + " " + Scene.Text(c.a) + ")";
        }

        static string Text(Vector2 v)
        {
            return "(" + Scene.Text(v.x) + " " + Scene.Text(v.y) + ")";
        }

        static string Join(string[] names)
        {
            return names == null ? "null" : "[" + string.Join(",", names) + "]";
        }

        // The material's shader and what it tells: name, support, passes, queue, tags.
        public static string MaterialFromShaderText()
        {
            Material material = new Material(kTwoPassShader);
            Shader shader = material.shader;
            string seen = material.name + " " + shader.name + " " + shader.isSupported + " " + material.passCount +
                          " " + shader.renderQueue + " " + material.renderQueue + " " +
                          (Shader.Find("Test/BindingTwoPass") == shader) + " " +
                          (Shader.Find("Test/NoSuchShader") == null);
            seen += "|" + material.GetTag("RenderType", false) + " " + material.GetTag("RenderType", true, "x") + " " +
                    material.GetTag("Missing", true, "none") + " [" + material.GetTag("Missing", false) + "]";
            material.renderQueue = 0;
            seen += "|" + material.renderQueue;
            material.renderQueue = -1;
            seen += " " + material.renderQueue;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // Values by name and by ID; unknown names read as zero, identity, (0,0) and (1,1).
        public static string MaterialValues()
        {
            Material material = new Material(kTwoPassShader);
            string seen = Text(material.color) + " " + material.GetFloat("_Level") + " " +
                          material.HasProperty("_Level") + " " + material.HasProperty("_Nothing");
            material.color = new Color(0, 1, 0, 0.5f);
            material.SetFloat(Shader.PropertyToID("_Level"), 7);
            material.SetInt("_Extra", 4);
            material.SetVector("_Vec", new Vector4(1, 2, 3, 4));
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = 5;
            material.SetMatrix("_Mat", m);
            material.mainTextureOffset = new Vector2(0.5f, 0.25f);
            material.SetTextureScale("_MainTex", new Vector2(2, 3));
            seen += "|" + Text(material.GetColor("_Color")) + " " + material.GetFloat("_Level") + " " +
                    material.GetInt("_Extra") + " " + material.GetVector("_Vec").w + " " +
                    material.GetMatrix("_Mat").m03 + " " + Text(material.mainTextureOffset) + " " +
                    Text(material.GetTextureScale("_MainTex"));
            seen += "|" + Text(material.GetColor("_Nothing")) + " " + material.GetFloat("_Nothing") + " " +
                    (material.GetMatrix("_Nothing") == Matrix4x4.identity) + " " +
                    Text(material.GetTextureOffset("_Nothing")) + " " + Text(material.GetTextureScale("_Nothing"));
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // A texture set by name reads back as the same object; null clears it.
        public static string MaterialTextures()
        {
            Material material = new Material(kTwoPassShader);
            Texture2D texture = new Texture2D(2, 2);
            string seen = (material.mainTexture == null) + " ";
            material.mainTexture = texture;
            seen += (material.mainTexture == texture) + " ";
            material.SetTexture("_MainTex", null);
            seen += (material.GetTexture("_MainTex") == null) + " " + (material.GetTexture("_NotStored") == null);
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // A material from another takes its shader and values but not its keywords or queue; one
        // from a shader takes the shader's defaults; the shader can be swapped.
        public static string MaterialCopies()
        {
            Material source = new Material(kTwoPassShader);
            source.SetFloat("_Level", 9);
            source.EnableKeyword("BINDING_COPY_KW");
            source.renderQueue = 10;
            Material copy = new Material(source);
            Material fresh = new Material(source.shader);
            string seen = copy.name + " " + (copy.shader == source.shader) + " " + copy.GetFloat("_Level") + " " +
                          copy.IsKeywordEnabled("BINDING_COPY_KW") + " " + copy.renderQueue + " " +
                          fresh.GetFloat("_Level");
            fresh.CopyPropertiesFromMaterial(source);
            seen += "|" + fresh.GetFloat("_Level");
            fresh.shader = null;
            seen += " " + (fresh.shader == null) + " " + fresh.GetFloat("_Level");
            Shader shader = source.shader;
            Object.DestroyImmediate(source);
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(fresh);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // Lerp clamps t: 1.5 gives the end's values, -1 the start's.
        public static string MaterialLerp()
        {
            Material start = new Material(kTwoPassShader);
            Material end = new Material(start);
            Material blend = new Material(start);
            start.SetFloat("_Level", 2);
            end.SetFloat("_Level", 4);
            end.color = new Color(0, 0, 0, 0);
            blend.Lerp(start, end, 0.5f);
            string seen = Scene.Text(blend.GetFloat("_Level"));
            blend.Lerp(start, end, 1.5f);
            seen += " " + Scene.Text(blend.GetFloat("_Level")) + " " + Text(blend.color);
            blend.Lerp(start, end, -1);
            seen += " " + Scene.Text(blend.GetFloat("_Level"));
            Shader shader = start.shader;
            Object.DestroyImmediate(start);
            Object.DestroyImmediate(end);
            Object.DestroyImmediate(blend);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // Material keywords read back sorted; null or empty arrays clear them; global keywords
        // are created on first use and stay on until turned off.
        public static string Keywords()
        {
            Material material = new Material(kTwoPassShader);
            material.EnableKeyword("BINDING_KW_B");
            material.EnableKeyword("BINDING_KW_A");
            string seen = Join(material.shaderKeywords) + " " + material.IsKeywordEnabled("BINDING_KW_A");
            material.DisableKeyword("BINDING_KW_A");
            seen += " " + Join(material.shaderKeywords);
            material.shaderKeywords = new string[] { "BINDING_KW_D", null, "BINDING_KW_C" };
            seen += " " + Join(material.shaderKeywords);
            material.shaderKeywords = null;
            seen += " " + Join(material.shaderKeywords);
            seen += "|" + Shader.IsKeywordEnabled("BINDING_GLOBAL_KW");
            Shader.EnableKeyword("BINDING_GLOBAL_KW");
            seen += " " + Shader.IsKeywordEnabled("BINDING_GLOBAL_KW");
            Shader.DisableKeyword("BINDING_GLOBAL_KW");
            seen += " " + Shader.IsKeywordEnabled("BINDING_GLOBAL_KW");
            seen += "|" + material.globalIlluminationFlags;
            material.globalIlluminationFlags = MaterialGlobalIlluminationFlags.BakedEmissive;
            seen += " " + material.globalIlluminationFlags;
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // Levels of detail: the shader's own limit and the global one.
        public static string LevelsOfDetail()
        {
            Material material = new Material(kTwoPassShader);
            Shader shader = material.shader;
            int global = Shader.globalMaximumLOD;
            string seen = shader.maximumLOD + " ";
            shader.maximumLOD = 150;
            Shader.globalMaximumLOD = 300;
            seen += shader.maximumLOD + " " + Shader.globalMaximumLOD;
            Shader.globalMaximumLOD = global;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // The global values the gtest side reads back from the engine's global sheet.
        public static string GlobalValues()
        {
            Shader.SetGlobalFloat("_BindingGlobalFloat", 2.5f);
            Shader.SetGlobalColor("_BindingGlobalColor", new Color(0.25f, 0.5f, 0.75f, 1));
            Shader.SetGlobalVector(Shader.PropertyToID("_BindingGlobalVector"), new Vector4(1, 2, 3, 4));
            Matrix4x4 m = Matrix4x4.identity;
            m.m13 = 6;
            Shader.SetGlobalMatrix("_BindingGlobalMatrix", m);
            Shader.SetGlobalTexGenMode("_BindingGlobalFloat", TexGenMode.SphereMap);
            Shader.SetGlobalTextureMatrixName("_BindingGlobalFloat", "_Other");
            return Shader.PropertyToID("_MainTex") + " " +
                   (Shader.PropertyToID("_BindingGlobalFloat") == Shader.PropertyToID("_BindingGlobalFloat"));
        }

        public static string CreateWithNullShader()
        {
            return new Material((Shader)null).name;
        }

        public static string CreateWithNullMaterial()
        {
            return new Material((Material)null).name;
        }

        static Material Destroyed()
        {
            Material material = new Material(kTwoPassShader);
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return material;
        }

        public static string ColorOfDestroyed() { return Text(Destroyed().color); }
        public static string PassCountOfDestroyed() { return Destroyed().passCount.ToString(); }
        public static string KeywordsOfDestroyed() { return Join(Destroyed().shaderKeywords); }

        public static string LerpFromDestroyed()
        {
            Material material = new Material(kTwoPassShader);
            try
            {
                material.Lerp(Destroyed(), material, 0.5f);
                return "lerped";
            }
            finally
            {
                Shader shader = material.shader;
                Object.DestroyImmediate(material);
                Object.DestroyImmediate(shader);
            }
        }

        // A null source is logged, nothing is raised and nothing changes.
        public static string CopyFromNull()
        {
            Material material = new Material(kTwoPassShader);
            material.CopyPropertiesFromMaterial(null);
            material.CopyPropertiesFromMaterial(Destroyed());
            string seen = material.GetFloat("_Level").ToString();
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // Variants are added once, found, counted per shader and removed; a null shader or an
        // unknown pass type adds nothing.
        public static string VariantCollections()
        {
            Material material = new Material(kTwoPassShader);
            Shader shader = material.shader;
            ShaderVariantCollection collection = new ShaderVariantCollection();
            var plain = new ShaderVariantCollection.ShaderVariant(shader, PassType.Normal);
            var keyed =
                new ShaderVariantCollection.ShaderVariant(shader, PassType.ForwardBase, "BINDING_SV_A", "BINDING_SV_B");
            string seen = collection.shaderCount + " " + collection.variantCount + " " + collection.isWarmedUp;
            seen += "|" + collection.Add(plain) + " " + collection.Add(keyed) + " " + collection.Add(keyed) + " " +
                    collection.Add(new ShaderVariantCollection.ShaderVariant(null, PassType.Normal)) + " " +
                    collection.Add(new ShaderVariantCollection.ShaderVariant(shader, (PassType)12));
            seen += "|" + collection.shaderCount + " " + collection.variantCount + " " + collection.Contains(keyed);
            seen += " " + collection.Contains(new ShaderVariantCollection.ShaderVariant(
                shader, PassType.ForwardBase, "BINDING_SV_B", "BINDING_SV_A"));
            seen += "|" + collection.Remove(plain) + " " + collection.Remove(plain) + " " + collection.variantCount;
            collection.Clear();
            seen += "|" + collection.shaderCount + " " + collection.variantCount + " " + collection.Contains(keyed);
            Object.DestroyImmediate(collection);
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        // The value is changed in place: cleared, ambient light adds to coefficient 0, a light
        // along +y to coefficient 1 (the y band) as well.
        public static string SphericalHarmonics()
        {
            SphericalHarmonicsL2 sh = new SphericalHarmonicsL2();
            sh.shr4 = 9;
            sh.Clear();
            string seen = Scene.Text(sh.shr4);
            sh.AddAmbientLight(new Color(1, 0.5f, 0.25f, 1));
            seen += " " + Scene.Text(sh.shr0) + " " + Scene.Text(sh.shg0) + " " + Scene.Text(sh.shb0) + " " +
                    Scene.Text(sh.shr1);
            sh.Clear();
            sh.AddDirectionalLight(new Vector3(0, 1, 0), new Color(1, 1, 1, 1), 2);
            seen += "|" + (sh.shr0 > 0) + " " + (sh.shr1 != 0) + " " + Scene.Text(sh.shr3) + " " +
                    Scene.Text(sh.shr1 - sh.shb1);
            SphericalHarmonicsL2 once = new SphericalHarmonicsL2();
            once.AddDirectionalLight(new Vector3(0, 1, 0), new Color(1, 1, 1, 1), 1);
            seen += " " + Scene.Text(sh.shr0 - 2 * once.shr0);
            return seen;
        }
    }
}
