using System;
using KavriEngine;
using KavriEngineInternal;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The machine's description, layers, the profiler the player lacks, crash reports, the
    // cursor and the displays, as scripts reach them.
    public static class SystemServicesTests
    {
        static string Thrown(Action action)
        {
            try
            {
                action();
                return "no exception";
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        public static string Machine()
        {
            return SystemInfo.processorCount + "|" + SystemInfo.systemMemorySize + "|" + SystemInfo.operatingSystem +
                   "|" + SystemInfo.processorType + "|" + SystemInfo.deviceName + "|" + SystemInfo.deviceModel + "|" +
                   SystemInfo.deviceUniqueIdentifier + "|" + SystemInfo.deviceType + "|" +
                   SystemInfo.supportsAccelerometer + SystemInfo.supportsGyroscope +
                   SystemInfo.supportsLocationService + SystemInfo.supportsVibration;
        }

        public static string Graphics()
        {
            return SystemInfo.graphicsDeviceName + "|" + SystemInfo.graphicsDeviceVendor + "|" +
                   SystemInfo.graphicsDeviceVersion + "|" + SystemInfo.graphicsDeviceID + " " +
                   SystemInfo.graphicsDeviceVendorID + " " + SystemInfo.graphicsMemorySize + " " +
                   SystemInfo.graphicsShaderLevel + " " + SystemInfo.maxTextureSize + " " + SystemInfo.npotSupport +
                   "|" + SystemInfo.graphicsMultiThreaded + " " + SystemInfo.supportsShadows + " " +
                   SystemInfo.supportsRenderTextures + " " + SystemInfo.supportsRenderToCubemap + " " +
                   SystemInfo.supportsImageEffects + " " + SystemInfo.supports3DTextures + " " +
                   SystemInfo.supportsComputeShaders + " " + SystemInfo.supportsInstancing + " " +
                   SystemInfo.supportsStencil + " " + SystemInfo.supportsSparseTextures + " " +
                   SystemInfo.supportedRenderTargetCount;
        }

        // Valid formats answer; the ends of each range and beyond throw.
        public static string Formats()
        {
            return SystemInfo.SupportsTextureFormat(TextureFormat.RGBA32) + " " +
                   SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGB32) + "|" +
                   Thrown(() => SystemInfo.SupportsTextureFormat((TextureFormat)0)) + "|" +
                   Thrown(() => SystemInfo.SupportsTextureFormat((TextureFormat)(-3))) + "|" +
                   Thrown(() => SystemInfo.SupportsTextureFormat((TextureFormat)60)) + "|" +
                   Thrown(() => SystemInfo.SupportsTextureFormat((TextureFormat)59)) + "|" +
                   Thrown(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)22)) + "|" +
                   Thrown(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)(-1))) + "|" +
                   Thrown(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)21));
        }

        public static string Layers()
        {
            return LayerMask.LayerToName(0) + "|" + LayerMask.LayerToName(5) + "|" + LayerMask.LayerToName(8) + "|" +
                   LayerMask.LayerToName(32) + "|" + LayerMask.LayerToName(-1) + "|" + LayerMask.NameToLayer("UI") +
                   " " + LayerMask.NameToLayer("Water") + " " + LayerMask.NameToLayer("No such layer") + " " +
                   LayerMask.GetMask("Default", "UI", "No such layer") + " " + (int)(LayerMask)12;
        }

        public static string ProfilerAndReports()
        {
            Profiler.enabled = true;
            Profiler.logFile = "profile.log";
            Profiler.enableBinaryLog = true;
            Profiler.BeginSample("sample");
            Profiler.BeginSample("sample", null);
            Profiler.EndSample();
            string seen = Profiler.supported + " " + Profiler.enabled + " " + Profiler.enableBinaryLog + " " +
                          (Profiler.logFile == null) + " " + Profiler.usedHeapSize + " " + Profiler.GetMonoHeapSize() +
                          " " + Profiler.GetMonoUsedSize() + " " + Profiler.GetRuntimeMemorySize(null) + " " +
                          (Profiler.GetTotalReservedMemory() >= Profiler.GetTotalAllocatedMemory()) + " " +
                          (Profiler.GetTotalAllocatedMemory() > 0) + " " +
                          (Profiler.GetTotalUnusedReservedMemory() ==
                           Profiler.GetTotalReservedMemory() - Profiler.GetTotalAllocatedMemory());
            seen += "|" + CrashReport.reports.Length + " " + (CrashReport.lastReport == null);
            CrashReport.RemoveAll();
            seen += "|" + Thrown(() => Reproduction.CaptureScreenshot());
            return seen;
        }

        // A texture cursor, a destroyed texture and no texture: none throws.
        public static string Cursors()
        {
            Texture2D image = new Texture2D(4, 4);
            Cursor.SetCursor(image, new Vector2(1, 2), CursorMode.Auto);
            Cursor.SetCursor(image, Vector2.zero, CursorMode.ForceSoftware);
            Object.DestroyImmediate(image);
            Cursor.SetCursor(image, Vector2.zero, CursorMode.Auto);
            Cursor.SetCursor(null, Vector2.zero, CursorMode.Auto);
            return Cursor.visible + " " + Cursor.lockState;
        }

        // Past the display table nothing is written; a point outside every display is on display 0.
        public static string Displays()
        {
            Display outside = Display.displays[0];
            Vector3 relative = Display.RelativeMouseAt(new Vector3(-50, -50, 0));
            return Display.displays.Length + " " + (Display.main == outside) + " " + outside.systemWidth + "x" +
                   outside.systemHeight + " " + outside.renderingWidth + "x" + outside.renderingHeight + " " +
                   relative.x + " " + relative.y + " " + relative.z;
        }
    }
}
