using KavriEngine;
using KavriEngine.Rendering;

namespace CommandBufferTests
{
    // Two command buffers at the camera's events: before the opaque objects one clears the colour
    // to dark red (over the camera's own clear), after them one draws the card's mesh and material
    // a second time, 2.6 units to the left of the card.
    public class EventBuffers : MonoBehaviour
    {
        void Start()
        {
            Camera camera = GetComponent<Camera>();
            CommandBuffer clear = new CommandBuffer();
            clear.ClearRenderTarget(false, true, new Color(0.5f, 0.0f, 0.0f, 1.0f));
            camera.AddCommandBuffer(CameraEvent.BeforeForwardOpaque, clear);

            GameObject card = GameObject.Find("Card");
            CommandBuffer draw = new CommandBuffer();
            Vector3 size = new Vector3(1.5f, 1.5f, 1.5f);
            Matrix4x4 left = Matrix4x4.TRS(new Vector3(-1.3f, 0.0f, 0.0f), Quaternion.identity, size);
            Mesh mesh = card.GetComponent<MeshFilter>().sharedMesh;
            draw.DrawMesh(mesh, left, card.GetComponent<MeshRenderer>().sharedMaterial);
            camera.AddCommandBuffer(CameraEvent.AfterForwardOpaque, draw);
        }
    }
}
