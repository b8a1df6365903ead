using System;
using System.Runtime.Serialization;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Material property blocks filled and read by scripts.
    public static class PropertyBlockTests
    {
        public static string SetAddGetAndClear()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_Level", 1);
            block.SetFloat("_Level", 2);
            block.AddFloat("_Count", 3);
            block.AddFloat("_Count", 4);
            block.SetVector("_Offset", new Vector4(1, 2, 3, 4));
            block.AddVector("_Extra", new Vector4(5, 6, 7, 8));
            block.SetColor("_Tint", new Color(0.25f, 0.5f, 0.75f, 1));
            block.AddColor("_Other", new Color(1, 1, 1, 1));
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = 9;
            block.SetMatrix("_Mat", m);
            block.AddMatrix("_Mat2", m);
            string seen = block.GetFloat("_Level") + " " + block.GetFloat("_Count") + " " +
                          block.GetVector("_Offset").w + " " + block.GetVector("_Extra").x + " " +
                          block.GetVector("_Tint").y + " " + block.GetMatrix("_Mat").m03 + " " +
                          block.GetMatrix("_Mat2").m03;
            seen += "|" + block.GetFloat("_Nothing") + " " + block.GetVector("_Nothing") + " " +
                    (block.GetMatrix("_Nothing") == Matrix4x4.identity) + " " + (block.GetTexture("_Nothing") == null);
            Texture2D texture = new Texture2D(2, 2);
            texture.Apply();
            block.SetTexture("_MainTex", texture);
            block.AddTexture("_Detail", texture);
            block.SetTexture("_MainTex2", null);
            block.AddTexture("_Detail2", null);
            seen += "|" + (block.GetTexture("_MainTex") == texture) + " " + (block.GetTexture("_Detail") == texture) +
                    " " + (block.GetTexture("_MainTex2") == null);
            block.Clear();
            seen += "|" + block.GetFloat("_Level") + " " + (block.GetTexture("_MainTex") == null);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // A block without its native side (made without its constructor).
        static MaterialPropertyBlock Unmade()
        {
            return (MaterialPropertyBlock)FormatterServices.GetUninitializedObject(typeof(MaterialPropertyBlock));
        }

        public static string FloatOfAnUnmadeBlock() { return Unmade().GetFloat(0).ToString(); }

        // The texture is tested first: logged, nothing raised.
        public static string NullTextureOnAnUnmadeBlock()
        {
            Unmade().SetTexture(0, null);
            return "logged";
        }
    }
}
