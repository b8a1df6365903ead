using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The base of the legacy screen-space elements (<see cref="GUITexture"/>, <see cref="GUIText"/>),
    /// placed by their transform in viewport units and drawn by the <see cref="GUILayer"/> of every
    /// camera that sees their layer.
    /// </summary>
    public class GUIElement : Behaviour
    {
        /// <summary>
        /// Whether the screen point lies on the element as the camera shows it (the whole window
        /// without a camera): left and bottom edges inside, right and top edges outside.
        /// </summary>
        public bool HitTest(Vector3 screenPosition, Camera camera)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, camera);
        }

        /// <summary>Whether the screen point lies on the element as the whole window shows it.</summary>
        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        /// <summary>The element's rectangle in pixels for the camera (the whole window for null).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Rect GetScreenRect(Camera camera = null);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
    }
}
