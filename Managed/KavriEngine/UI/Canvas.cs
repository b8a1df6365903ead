using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The root of a user-interface hierarchy: the canvas renderers below it are batched and drawn
    /// together in its render mode. A canvas below another is nested: render mode, world camera, scale
    /// factor and reference pixels per unit are those of the root.</summary>
    public sealed class Canvas : Behaviour
    {
        /// <summary>Called before the canvases are batched and drawn, once a frame: UI elements rebuild
        /// their geometry here.</summary>
        public delegate void WillRenderCanvases();

        /// <summary>Raised before the canvases are batched and drawn.</summary>
        public static event WillRenderCanvases willRenderCanvases;

        /// <summary>How the canvas is drawn; a camera canvas without a camera counts as an overlay.</summary>
        public extern RenderMode renderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether no enabled canvas lies above this one.</summary>
        public extern bool isRootCanvas
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The camera a screen-space camera canvas stands in front of.</summary>
        public extern Camera worldCamera
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The pixels the canvas covers: its camera's, or the whole screen.</summary>
        public Rect pixelRect
        {
            get
            {
                Rect value;
                INTERNAL_get_pixelRect(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pixelRect(out Rect value);

        /// <summary>Screen pixels per canvas unit (never below 0.0001).</summary>
        public extern float scaleFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Sprite pixels per unit that correspond to one canvas unit (never below 0.0001).</summary>
        public extern float referencePixelsPerUnit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether a nested canvas takes its pixel-perfect setting from its parent.</summary>
        public extern bool overridePixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the UI elements snap to whole screen pixels.</summary>
        public extern bool pixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance of a screen-space camera canvas from its camera.</summary>
        public extern float planeDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The canvas's place in the drawing order of the top-level canvases.</summary>
        public extern int renderOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether a nested canvas sorts and draws as a top-level canvas.</summary>
        public extern bool overrideSorting
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The order within the sorting layer.</summary>
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The unique ID of the canvas's sorting layer (not settable on an overlay canvas).</summary>
        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The name of the canvas's sorting layer.</summary>
        public extern string sortingLayerName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The material UI elements draw with by default ("UI/Default").</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasMaterial();

        /// <summary>The material UI text draws with by default ("UI/Default Font").</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasTextMaterial();

        /// <summary>Raises <see cref="willRenderCanvases"/> now, outside the frame's own call.</summary>
        public static void ForceUpdateCanvases()
        {
            SendWillRenderCanvases();
        }

        static void SendWillRenderCanvases()
        {
            if (willRenderCanvases != null)
                willRenderCanvases();
        }
    }
}
