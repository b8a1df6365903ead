using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The transform of user-interface objects: a rectangle placed inside the parent's rectangle.
    /// The two anchors are fractions of the parent's rectangle; the rectangle's corners lie
    /// <see cref="sizeDelta"/> beyond the anchors' span, and its <see cref="pivot"/> (a fraction of
    /// the rectangle) sits <see cref="anchoredPosition"/> from the anchors' reference point.
    /// </summary>
    public sealed class RectTransform : Transform
    {
        /// <summary>A side of the parent's rectangle.</summary>
        public enum Edge
        {
            /// <summary>The left side.</summary>
            Left = 0,
            /// <summary>The right side.</summary>
            Right = 1,
            /// <summary>The top side.</summary>
            Top = 2,
            /// <summary>The bottom side.</summary>
            Bottom = 3
        }

        /// <summary>An axis of the rectangle.</summary>
        public enum Axis
        {
            /// <summary>Across: widths and x.</summary>
            Horizontal = 0,
            /// <summary>Up: heights and y.</summary>
            Vertical = 1
        }

        RectTransform()
        {
        }

        /// <summary>The rectangle in the transform's own space, relative to the pivot.</summary>
        public Rect rect
        {
            get
            {
                Rect value;
                INTERNAL_get_rect(out value);
                return value;
            }
        }

        /// <summary>The lower-left anchor, as a fraction of the parent's rectangle.</summary>
        public Vector2 anchorMin
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchorMin(out value);
                return value;
            }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        /// <summary>The upper-right anchor, as a fraction of the parent's rectangle.</summary>
        public Vector2 anchorMax
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchorMax(out value);
                return value;
            }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        /// <summary>The pivot's offset from the anchors' reference point.</summary>
        public Vector2 anchoredPosition
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchoredPosition(out value);
                return value;
            }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        /// <summary>
        /// <see cref="anchoredPosition"/> with the local position's depth as z; setting it sets
        /// both.
        /// </summary>
        public Vector3 anchoredPosition3D
        {
            get
            {
                Vector2 position = anchoredPosition;
                return new Vector3(position.x, position.y, localPosition.z);
            }
            set
            {
                anchoredPosition = new Vector2(value.x, value.y);
                Vector3 local = localPosition;
                local.z = value.z;
                localPosition = local;
            }
        }

        /// <summary>How much larger the rectangle is than the span between its anchors.</summary>
        public Vector2 sizeDelta
        {
            get
            {
                Vector2 value;
                INTERNAL_get_sizeDelta(out value);
                return value;
            }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        /// <summary>The point the rectangle turns and scales about, as a fraction of it.</summary>
        public Vector2 pivot
        {
            get
            {
                Vector2 value;
                INTERNAL_get_pivot(out value);
                return value;
            }
            set { INTERNAL_set_pivot(ref value); }
        }

        /// <summary>
        /// The lower-left corner's offset from the lower-left anchor; setting it moves that corner
        /// and leaves the upper-right one where it is.
        /// </summary>
        public Vector2 offsetMin
        {
            get { return anchoredPosition - Vector2.Scale(sizeDelta, pivot); }
            set
            {
                Vector2 offset = value - offsetMin;
                sizeDelta -= offset;
                anchoredPosition += Vector2.Scale(offset, Vector2.one - pivot);
            }
        }

        /// <summary>
        /// The upper-right corner's offset from the upper-right anchor; setting it moves that
        /// corner and leaves the lower-left one where it is.
        /// </summary>
        public Vector2 offsetMax
        {
            get { return anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot); }
            set
            {
                Vector2 offset = value - offsetMax;
                sizeDelta += offset;
                anchoredPosition += Vector2.Scale(offset, pivot);
            }
        }

        /// <summary>
        /// The four corners in the transform's own space, clockwise from the lower left, into
        /// <paramref name="fourCornersArray"/> (an error is logged when it has fewer than four
        /// elements).
        /// </summary>
        public void GetLocalCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError("Calling GetLocalCorners with an array that is null or has less than 4 elements.");
                return;
            }
            Rect r = rect;
            fourCornersArray[0] = new Vector3(r.xMin, r.yMin, 0.0f);
            fourCornersArray[1] = new Vector3(r.xMin, r.yMax, 0.0f);
            fourCornersArray[2] = new Vector3(r.xMax, r.yMax, 0.0f);
            fourCornersArray[3] = new Vector3(r.xMax, r.yMin, 0.0f);
        }

        /// <summary>As <see cref="GetLocalCorners"/>, in world space.</summary>
        public void GetWorldCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
            {
                Debug.LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.");
                return;
            }
            GetLocalCorners(fourCornersArray);
            for (int i = 0; i < 4; ++i)
                fourCornersArray[i] = TransformPoint(fourCornersArray[i]);
        }

        /// <summary>
        /// Anchors the rectangle to one side of the parent: <paramref name="inset"/> from that
        /// side, <paramref name="size"/> along the axis across it.
        /// </summary>
        public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
        {
            int axis = edge == Edge.Top || edge == Edge.Bottom ? 1 : 0;
            bool far = edge == Edge.Top || edge == Edge.Right;
            float anchor = far ? 1.0f : 0.0f;
            Vector2 min = anchorMin, max = anchorMax, delta = sizeDelta, position = anchoredPosition;
            min[axis] = anchor;
            max[axis] = anchor;
            delta[axis] = size;
            float pivotFraction = pivot[axis];
            position[axis] = far ? -inset - size * (1.0f - pivotFraction) : inset + size * pivotFraction;
            anchorMin = min;
            anchorMax = max;
            sizeDelta = delta;
            anchoredPosition = position;
        }

        /// <summary>
        /// Makes the rectangle <paramref name="size"/> along the axis with the anchors it has:
        /// the size delta takes up what the parent's span between the anchors does not.
        /// </summary>
        public void SetSizeWithCurrentAnchors(Axis axis, float size)
        {
            int index = (int)axis;
            RectTransform parentRect = parent as RectTransform;
            float parentSize = 0.0f;
            if (parentRect != null)
                parentSize = index == 0 ? parentRect.rect.width : parentRect.rect.height;
            Vector2 delta = sizeDelta;
            delta[index] = size - parentSize * (anchorMax[index] - anchorMin[index]);
            sizeDelta = delta;
        }

        // What drives the layout in the authoring tool; the player keeps none (null and 0).
        internal extern Object drivenByObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal extern int drivenProperties
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMin(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMin(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMax(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMax(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchoredPosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchoredPosition(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_sizeDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_sizeDelta(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pivot(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pivot(ref Vector2 value);
    }
}
