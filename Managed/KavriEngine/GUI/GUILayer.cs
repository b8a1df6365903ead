using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>On a camera, draws the legacy GUI elements over the camera's image.</summary>
    public sealed class GUILayer : Behaviour
    {
        /// <summary>
        /// The frontmost element under the screen position (the greatest z of its transform), or null.
        /// Elements on the "Ignore Raycast" layer are never hit.
        /// </summary>
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
