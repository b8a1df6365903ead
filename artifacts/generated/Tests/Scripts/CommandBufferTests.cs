using System;
using KavriEngine;
using KavriEngine.Rendering;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Command buffers as scripts record them, run them at once and attach them to camera events.
    public static class CommandBufferTests
    {
        // The name, and the stream's size growing with each command and back to 0 when cleared.
        public static string Recording()
        {
            CommandBuffer buffer = new CommandBuffer();
            string seen = buffer.name + "|";
            buffer.name = "Glow";
            seen += buffer.name + " " + buffer.sizeInBytes;
            int id = Shader.PropertyToID("_Glow");
            int[] sizes = new int[9];
            buffer.SetGlobalFloat(id, 1);
            sizes[0] = buffer.sizeInBytes;
            buffer.SetGlobalVector(id, Vector4.one);
            sizes[1] = buffer.sizeInBytes;
            buffer.SetGlobalColor(id, Color.red);
            sizes[2] = buffer.sizeInBytes;
            buffer.SetGlobalMatrix(id, Matrix4x4.identity);
            sizes[3] = buffer.sizeInBytes;
            buffer.GetTemporaryRT(id, 16, 16, 24);
            sizes[4] = buffer.sizeInBytes;
            buffer.SetRenderTarget(id);
            sizes[5] = buffer.sizeInBytes;
            buffer.Blit(BuiltinRenderTextureType.CurrentActive, id);
            sizes[6] = buffer.sizeInBytes;
            buffer.SetGlobalTexture(id, id);
            sizes[7] = buffer.sizeInBytes;
            buffer.ReleaseTemporaryRT(id);
            sizes[8] = buffer.sizeInBytes;
            bool grows = sizes[0] > 0;
            for (int i = 1; i < sizes.Length; ++i)
                grows = grows && sizes[i] > sizes[i - 1];
            buffer.Clear();
            seen += " " + grows + " " + buffer.sizeInBytes;
            buffer.Release();
            return seen;
        }

        // Three clears (depth only, both, colour only), run at once.
        public static string ExecuteClears()
        {
            CommandBuffer buffer = new CommandBuffer();
            buffer.ClearRenderTarget(true, false, Color.red, 0.5f);
            buffer.ClearRenderTarget(true, true, Color.green);
            buffer.ClearRenderTarget(false, true, Color.blue);
            Graphics.ExecuteCommandBuffer(buffer);
            buffer.Dispose();
            return "ran";
        }

        // Temporary textures of 0, 16 and 24 depth bits (widths 8, 9 and 10), each made a target.
        public static string TemporaryDepths()
        {
            CommandBuffer buffer = new CommandBuffer();
            int[] bits = { 0, 16, 24 };
            for (int i = 0; i < bits.Length; ++i)
            {
                int id = Shader.PropertyToID("_Temporary" + i);
                buffer.GetTemporaryRT(id, 8 + i, 8, bits[i]);
                buffer.SetRenderTarget(id);
            }
            Graphics.ExecuteCommandBuffer(buffer);
            buffer.Release();
            return "ran";
        }

        // Attached buffers are counted per event and handed back as new handles on the same buffer.
        public static string CameraEvents()
        {
            Camera camera = Scene.CreateGameObject("Events").AddComponent<Camera>();
            CommandBuffer first = new CommandBuffer();
            first.name = "First";
            CommandBuffer second = new CommandBuffer();
            second.name = "Second";
            camera.AddCommandBuffer(CameraEvent.AfterEverything, first);
            camera.AddCommandBuffer(CameraEvent.AfterEverything, second);
            camera.AddCommandBuffer(CameraEvent.BeforeSkybox, first);
            camera.AddCommandBuffer(CameraEvent.AfterEverything, first);
            string seen = camera.commandBufferCount + " ";
            // The script lets go of the first; the camera keeps it.
            first.Release();
            CommandBuffer[] after = camera.GetCommandBuffers(CameraEvent.AfterEverything);
            foreach (CommandBuffer buffer in after)
                seen += buffer.name + ",";
            seen += " " + camera.GetCommandBuffers(CameraEvent.AfterImageEffects).Length;
            camera.RemoveCommandBuffer(CameraEvent.AfterEverything, after[0]);
            CommandBuffer[] left = camera.GetCommandBuffers(CameraEvent.AfterEverything);
            seen += "|" + camera.commandBufferCount + " " + left[0].name;
            left[0].Release();
            camera.RemoveCommandBuffers(CameraEvent.BeforeSkybox);
            seen += " " + camera.commandBufferCount;
            camera.RemoveAllCommandBuffers();
            seen += " " + camera.commandBufferCount + " " + second.name;
            foreach (CommandBuffer buffer in after)
                buffer.Release();
            second.Release();
            Object.DestroyImmediate(camera.gameObject);
            return seen;
        }

        public static string NameOfReleased()
        {
            CommandBuffer buffer = new CommandBuffer();
            buffer.Release();
            buffer.Release(); // nothing to give back the second time
            return buffer.name;
        }

        // Logged before the buffer is looked at, so a released buffer does not raise here.
        public static string NineTargetsOnAReleasedBuffer()
        {
            CommandBuffer buffer = new CommandBuffer();
            buffer.Release();
            buffer.SetRenderTarget(new RenderTargetIdentifier[9], BuiltinRenderTextureType.CameraTarget);
            buffer.SetRenderTarget(new RenderTargetIdentifier[0], BuiltinRenderTextureType.CameraTarget);
            return "logged";
        }

        public static string ExecuteNull()
        {
            Graphics.ExecuteCommandBuffer(null);
            return "ran";
        }

        public static string AttachToAnEventBeyondTheLast()
        {
            Camera camera = Scene.CreateGameObject("BadEvent").AddComponent<Camera>();
            CommandBuffer buffer = new CommandBuffer();
            try
            {
                camera.AddCommandBuffer((CameraEvent)21, buffer);
            }
            finally
            {
                buffer.Release();
                Object.DestroyImmediate(camera.gameObject);
            }
            return "attached";
        }

        public static string AttachAReleasedBuffer()
        {
            Camera camera = Scene.CreateGameObject("Released").AddComponent<Camera>();
            CommandBuffer buffer = new CommandBuffer();
            buffer.Release();
            try
            {
                camera.AddCommandBuffer(CameraEvent.AfterEverything, buffer);
            }
            finally
            {
                Object.DestroyImmediate(camera.gameObject);
            }
            return "attached";
        }
    }
}
