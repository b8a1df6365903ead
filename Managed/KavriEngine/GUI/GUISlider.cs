using System;

namespace KavriEngine
{
    // The sliders of GUI and GUILayout: a thumb of fixed length on a track. The value runs from
    // the start value at the left (or top) end to the end value at the other; either may be the
    // larger. A press on the thumb grabs it where it was pressed, a press on the track moves the
    // thumb's middle under the mouse and grabs it there; dragging moves the value, the release
    // lets go.
    internal static class GUISlider
    {
        // The thumb's length along the track when its style fixes none.
        internal const float kDefaultThumbLength = 10.0f;
        // The track's thickness (height, or width when vertical) in the default skin.
        internal const float kDefaultTrackThickness = 12.0f;

        static readonly int s_SliderHash = "Slider".GetHashCode();
        static float s_GrabOffset;

        internal static float Slider(Rect position, float value, float start, float end, GUIStyle slider,
                                     GUIStyle thumb, bool horizontal)
        {
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position);
            float low = Math.Min(start, end), high = Math.Max(start, end);
            value = Mathf.Clamp(value, low, high);
            float trackStart = horizontal ? position.x : position.y;
            float trackLength = horizontal ? position.width : position.height;
            float thumbFixed = thumb == null ? 0 : horizontal ? thumb.fixedWidth : thumb.fixedHeight;
            float thumbLength = Math.Min(thumbFixed > 0 ? thumbFixed : kDefaultThumbLength, trackLength);
            float travel = trackLength - thumbLength;
            float thumbStart = trackStart + (end != start ? (value - start) / (end - start) * travel : 0.0f);
            Event e = Event.current;
            float mouse = horizontal ? e.mousePosition.x : e.mousePosition.y;
            switch (e.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (!position.Contains(e.mousePosition) || e.button != 0)
                    break;
                GUIUtility.hotControl = id;
                if (mouse >= thumbStart && mouse < thumbStart + thumbLength)
                {
                    s_GrabOffset = mouse - thumbStart;
                }
                else
                {
                    s_GrabOffset = thumbLength * 0.5f;
                    value = ValueAt(mouse - s_GrabOffset, trackStart, travel, start, end);
                    GUI.changed = true;
                }
                e.Use();
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl != id)
                    break;
                value = ValueAt(mouse - s_GrabOffset, trackStart, travel, start, end);
                GUI.changed = true;
                e.Use();
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl != id)
                    break;
                GUIUtility.hotControl = 0;
                e.Use();
                break;
            case EventType.Repaint:
                if (slider != null)
                    slider.Draw(position, GUIContent.none, id);
                if (thumb != null)
                {
                    Rect thumbRect = horizontal ? new Rect(thumbStart, position.y, thumbLength, position.height)
                                                : new Rect(position.x, thumbStart, position.width, thumbLength);
                    thumb.Draw(thumbRect, GUIContent.none, id);
                }
                break;
            }
            return value;
        }

        // The value whose thumb starts at `thumbStart`: the fraction of the travel, clamped.
        static float ValueAt(float thumbStart, float trackStart, float travel, float start, float end)
        {
            float fraction = travel > 0 ? Mathf.Clamp01((thumbStart - trackStart) / travel) : 0.0f;
            return start + fraction * (end - start);
        }
    }
}
