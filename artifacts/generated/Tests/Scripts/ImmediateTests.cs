using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Immediate-mode drawing, the device's matrices and flags through GL, the frustum helpers of
    // GeometryUtility and the procedural draws of Graphics.
    public static class ImmediateTests
    {
        static string F(float value)
        {
            return Math.Round(value, 3).ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        // A value of the device's world (0), view (1) or projection (2) matrix.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern float DeviceMatrixValue(int matrix, int index);

        static string WorldShift() { return F(DeviceMatrixValue(0, 12)); }

        static Matrix4x4 Shift(float x)
        {
            return Matrix4x4.TRS(new Vector3(x, 0, 0), Quaternion.identity, Vector3.one);
        }

        // A quad with a colour and coordinates for every unit and for unit 1 alone, then a mode
        // the device does not take.
        public static string QuadsAndABadMode()
        {
            Material material = new Material("Shader \"Test/ImmediateOnePass\" { SubShader { Pass { } } }");
            try
            {
                material.SetPass(0);
                GL.Begin(GL.QUADS);
                GL.Color(new Color(1, 0.5f, 0, 1));
                GL.TexCoord2(0.5f, 0.25f);
                GL.MultiTexCoord2(1, 1, 2);
                GL.MultiTexCoord(2, new Vector3(3, 4, 5));
                GL.Vertex3(0, 0, 0);
                GL.Vertex(new Vector3(1, 0, 0));
                GL.Vertex3(1, 1, 0);
                GL.Vertex3(0, 1, 0);
                GL.End();
                try
                {
                    GL.Begin(0);
                    return "no exception";
                }
                catch (KavriException e)
                {
                    return e.Message;
                }
            }
            finally
            {
                Object.DestroyImmediate(material);
            }
        }

        // Sixteen nested saves of the world matrix (the last one refused), then sixteen restores:
        // the x shift after each.
        public static string NestedPushesAndPops()
        {
            GL.LoadIdentity();
            for (int i = 1; i <= 16; ++i)
            {
                GL.MultMatrix(Shift(i));
                GL.PushMatrix();
            }
            string seen = "";
            for (int i = 0; i < 16; ++i)
            {
                GL.PopMatrix();
                seen += (i == 0 ? "" : " ") + WorldShift();
            }
            GL.LoadIdentity();
            return seen;
        }

        // The matrices survive the device forgetting its state; the flags are the device's.
        public static string InvalidateKeepsMatricesAndFlagsReachTheDevice()
        {
            GL.LoadIdentity();
            GL.MultMatrix(Shift(7));
            GL.InvalidateState();
            string seen = WorldShift();
            GL.wireframe = true;
            GL.invertCulling = true;
            GL.SetRevertBackfacing(false);
            GL.sRGBWrite = true;
            seen += " " + GL.wireframe + " " + GL.invertCulling + " " + GL.sRGBWrite;
            GL.wireframe = false;
            GL.sRGBWrite = false;
            GL.LoadIdentity();
            return seen;
        }

        // A render into a texture flips the projection only on a device without the OpenGL
        // convention; depth is remapped there as well.
        public static string GpuProjection()
        {
            Matrix4x4 projection = Matrix4x4.Perspective(60, 1, 1, 10);
            Matrix4x4 screen = GL.GetGPUProjectionMatrix(projection, false);
            Matrix4x4 texture = GL.GetGPUProjectionMatrix(projection, true);
            return F(projection.m11) + " " + F(screen.m11) + " " + F(texture.m11) + " " + F(screen.m22);
        }

        // Depth alone, then colour alone, then the plug-in event.
        public static void ClearsAndPluginEvent()
        {
            GL.Clear(true, false, new Color(1, 0, 0, 1));
            GL.Clear(false, true, new Color(0, 1, 0, 1), 0.5f);
            GL.IssuePluginEvent(42);
            GL.ClearWithSkybox(true, null);
        }

        public static void ClearWithoutASky() { ClearWithSkybox(false); }

        public static void ClearWithTheCamerasSky() { ClearWithSkybox(true); }

        // A camera with a sky of its own, or none.
        static void ClearWithSkybox(bool withSky)
        {
            Camera camera = Scene.CreateGameObject("SkyCamera").AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -4);
            Material sky = new Material("Shader \"Test/ImmediateSky\" { SubShader { Pass { } } }");
            if (withSky)
                camera.gameObject.AddComponent<Skybox>().material = sky;
            GL.ClearWithSkybox(true, camera);
            Object.DestroyImmediate(camera.gameObject);
            Object.DestroyImmediate(sky);
        }

        // Without a camera rendering, the pixel matrix changes nothing; with a rectangle it makes
        // the projection of that rectangle and an identity view.
        public static string PixelMatrices()
        {
            GL.LoadIdentity();
            GL.LoadProjectionMatrix(Matrix4x4.identity);
            GL.LoadPixelMatrix();
            string seen = F(DeviceMatrixValue(2, 0));
            GL.modelview = Shift(3);
            GL.LoadPixelMatrix(0, 200, 0, 100);
            seen +=
                " " + F(DeviceMatrixValue(2, 0)) + " " + F(DeviceMatrixValue(2, 5)) + " " + F(DeviceMatrixValue(1, 12));
            GL.LoadOrtho();
            seen += " " + F(DeviceMatrixValue(2, 0)) + " " + F(DeviceMatrixValue(2, 12));
            GL.LoadIdentity();
            return seen;
        }

        // The planes of an orthographic box from -1 to 1 (x, y) and 1 to 3 (z forward): boxes in,
        // across and out of it; no planes pass anything.
        public static string FrustumPlanesAndBoxes()
        {
            Matrix4x4 projection = Matrix4x4.Ortho(-1, 1, -1, 1, 1, 3);
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(projection);
            string seen = planes.Length + " " + F(planes[0].normal.x) + " " + F(planes[0].distance);
            seen += " " + GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, -2), Vector3.one));
            seen += " " + GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(1.2f, 0, -2), Vector3.one));
            seen += " " + GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(5, 0, -2), Vector3.one));
            seen += " " + GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds(new Vector3(5, 0, -2), Vector3.one));
            Plane[] many = new Plane[40];
            for (int i = 0; i < many.Length; ++i)
                many[i] = new Plane(Vector3.right, 1);
            many[39] = new Plane(Vector3.left, -10);
            seen += " " + GeometryUtility.TestPlanesAABB(many, new Bounds(Vector3.zero, Vector3.one));
            return seen;
        }

        // Drawn without vertex buffers; the indirect form names the buffer's device handle.
        public static void ProceduralDraws()
        {
            Graphics.DrawProcedural(MeshTopology.Lines, 6);
            ComputeBuffer arguments = new ComputeBuffer(4, 4, ComputeBufferType.DrawIndirect);
            Graphics.DrawProceduralIndirect(MeshTopology.Points, arguments, 8);
            arguments.Release();
            Graphics.DrawProceduralIndirect(MeshTopology.Points, null);
        }
    }
}
