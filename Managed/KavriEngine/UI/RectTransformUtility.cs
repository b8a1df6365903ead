using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Hit tests and pixel snapping for UI rectangles.</summary>
    public static class RectTransformUtility
    {
        /// <summary>Whether the screen point falls in the rectangle, seen through the camera (null: in overlay
        /// pixels, edges included). A null rectangle contains every point.</summary>
        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera cam)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, cam);
        }

        /// <summary>The same, in overlay pixels.</summary>
        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint)
        {
            return RectangleContainsScreenPoint(rect, screenPoint, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint,
                                                                      Camera cam);

        /// <summary>The point of the element's space moved onto a whole screen pixel of the canvas.</summary>
        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 result;
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas,
                                                          out Vector2 output);

        /// <summary>The rectangle's edges moved onto whole screen pixels of the canvas.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);
    }
}
