using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Compute buffers as scripts make, fill and bind them.
    public static class ComputeTests
    {
        static ComputeBuffer s_Bound;

        public static string Buffers()
        {
            ComputeBuffer buffer = new ComputeBuffer(4, 16);
            buffer.SetData(new Vector4[4]);
            buffer.GetData(new Vector4[2]);
            string seen = buffer.count + " " + buffer.stride;
            ComputeBuffer.CopyCount(null, buffer, 0);
            ComputeBuffer.CopyCount(buffer, null, 0);
            buffer.Release();
            buffer.Release();
            return seen;
        }

        public static string CountOfAReleasedBuffer()
        {
            ComputeBuffer buffer = new ComputeBuffer(1, 4);
            buffer.Release();
            return buffer.count.ToString();
        }

        // A buffer bound globally and to a material; null binds none.
        public static string Bind()
        {
            s_Bound = new ComputeBuffer(2, 4);
            Shader.SetGlobalBuffer("_BindingGlobalBuffer", s_Bound);
            Shader.SetGlobalBuffer("_BindingNoBuffer", null);
            Material material = new Material("Shader \"Test/ComputeBinding\" { SubShader { Pass { } } }");
            material.SetBuffer("_Points", s_Bound);
            string seen = material.HasProperty("_Points").ToString();
            Shader shader = material.shader;
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(shader);
            return seen;
        }

        public static string Unbind()
        {
            s_Bound.Release();
            return "";
        }
    }
}
