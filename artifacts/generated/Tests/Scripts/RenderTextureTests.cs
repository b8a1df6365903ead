using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Render textures as scripts set them up, take them from the pool and draw into them.
    public static class RenderTextureTests
    {
        static RenderTexture s_Kept;

        static int DepthAfterSetting(int bits)
        {
            RenderTexture texture = new RenderTexture(8, 8, 0);
            texture.depth = bits;
            int depth = texture.depth;
            Object.DestroyImmediate(texture);
            return depth;
        }

        // Settings made by the constructor and the setters; depth bits snap to 0, 16 or 24.
        public static string Settings()
        {
            RenderTexture texture =
                new RenderTexture(256, 128, 24, RenderTextureFormat.ARGBHalf, RenderTextureReadWrite.Linear);
            string seen = texture.width + "x" + texture.height + " " + texture.depth + " " + texture.format + " " +
                          texture.sRGB + " " + texture.isPowerOfTwo + " " + texture.IsCreated();
            texture.useMipMap = true;
            texture.generateMips = false;
            texture.antiAliasing = 4;
            texture.enableRandomWrite = true;
            texture.isVolume = true;
            texture.volumeDepth = 3;
            seen += "|" + texture.useMipMap + " " + texture.generateMips + " " + texture.antiAliasing + " " +
                    texture.enableRandomWrite + " " + texture.isVolume + " " + texture.volumeDepth;
            texture.isCubemap = false;
            seen += " " + texture.isVolume + " " + texture.isCubemap;
            texture.isCubemap = true;
            seen += " " + texture.isCubemap;
            seen += "|";
            foreach (int bits in new int[] { 24, 32, 17, 16, 1, 0, -8 })
                seen += DepthAfterSetting(bits) + " ";
            texture.width = 0;
            texture.height = 256;
            seen += "|" + texture.isPowerOfTwo;
            texture.width = 256;
            texture.height = 100;
            texture.isPowerOfTwo = true;
            seen += " " + texture.isPowerOfTwo + " " +
                    new RenderTexture(4, 4, 0, RenderTextureFormat.Default, RenderTextureReadWrite.Default).sRGB;
            Object.DestroyImmediate(texture);
            return seen;
        }

        // The pool refuses anti-aliasing it cannot make and hands out what it can.
        public static string Temporaries()
        {
            RenderTexture refused =
                RenderTexture.GetTemporary(64, 64, 24, RenderTextureFormat.Default, RenderTextureReadWrite.Default, 3);
            RenderTexture temp = RenderTexture.GetTemporary(64, 32, 16);
            string seen = (refused == null) + " " + temp.width + "x" + temp.height + " " + temp.depth;
            RenderTexture.ReleaseTemporary(temp);
            RenderTexture.ReleaseTemporary(null);
            RenderTexture own = new RenderTexture(8, 8, 0);
            RenderTexture.ReleaseTemporary(own);
            Object.DestroyImmediate(own);
            return seen;
        }

        // With a device: creation, buffers, the active target and texel offsets.
        public static string OnTheDevice()
        {
            RenderTexture texture = new RenderTexture(256, 128, 24);
            string seen = texture.Create() + " " + texture.IsCreated() + " " + RenderTexture.SupportsStencil(texture) +
                          " " + RenderTexture.SupportsStencil(new RenderTexture(4, 4, 16));
            RenderTexture fresh = new RenderTexture(16, 16, 16);
            RenderBuffer colour = fresh.colorBuffer;
            seen += "|" + fresh.IsCreated() + " " + (colour.GetNativeRenderBufferPtr() != IntPtr.Zero) + " " +
                    (fresh.depthBuffer.GetNativeRenderBufferPtr() != IntPtr.Zero);
            RenderTexture.active = texture;
            seen += "|" + (RenderTexture.active == texture);
            RenderTexture.active = null;
            seen += " " + (RenderTexture.active == null) + " " + texture.GetTexelOffset().x;
            texture.DiscardContents();
            texture.DiscardContents(true, false);
            texture.MarkRestoreExpected();
            texture.Release();
            seen += "|" + texture.IsCreated();
            Object.DestroyImmediate(texture);
            Object.DestroyImmediate(fresh);
            return seen;
        }

        public static string GlobalProperty()
        {
            s_Kept = new RenderTexture(8, 8, 0);
            s_Kept.SetGlobalShaderProperty("_BindingGlobalRenderTexture");
            return "";
        }

        public static string ForgetGlobalProperty()
        {
            Object.DestroyImmediate(s_Kept);
            return "";
        }

        public static string DepthOfDestroyed()
        {
            RenderTexture texture = new RenderTexture(8, 8, 0);
            Object.DestroyImmediate(texture);
            return texture.depth.ToString();
        }

        public static string WidthOfA2DTexture()
        {
            Texture texture = new Texture2D(2, 2);
            texture.width = 4;
            return texture.width.ToString();
        }
    }
}
