using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// The look of an immediate-mode GUI control: its text colour per state, its edges (border,
    /// margin, padding, overflow), font size and style, alignment, wrapping and fixed size.
    /// Usable as a script field. (This player stores and reads styles; it draws no GUI yet.)
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        // The address of the native style the constructor allocates: script data stores and
        // reads that record in place of the managed object.
        internal IntPtr m_Ptr;
        // Views of the native style's records, made on first use. Filling the native style
        // from stored data drops them (InternalOnAfterDeserialize).
        GUIStyleState[] m_States;
        RectOffset[] m_Offsets;

        /// <summary>A new style with the default look.</summary>
        public GUIStyle()
        {
            Init();
        }

        /// <summary>A new style with a copy of everything <paramref name="other"/> has.</summary>
        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        /// <summary>Frees the native style.</summary>
        ~GUIStyle()
        {
            Cleanup();
        }

        /// <summary>The style's name, by which skins find it.</summary>
        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The look of a control in its normal state. Setting it copies the given state's values
        /// into the style.
        /// </summary>
        public GUIStyleState normal { get { return State(0); } set { AssignStyleState(0, value.m_Ptr); } }

        /// <summary>The look while the mouse is over the control. Setting it copies the given state's values.</summary>
        public GUIStyleState hover { get { return State(1); } set { AssignStyleState(1, value.m_Ptr); } }

        /// <summary>The look while the control is pressed. Setting it copies the given state's values.</summary>
        public GUIStyleState active { get { return State(2); } set { AssignStyleState(2, value.m_Ptr); } }

        /// <summary>
        /// The look while the control has keyboard focus. Setting it copies the given state's
        /// values.
        /// </summary>
        public GUIStyleState focused { get { return State(3); } set { AssignStyleState(3, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on (a ticked toggle) in its normal state. Setting it
        /// copies the given state's values.
        /// </summary>
        public GUIStyleState onNormal { get { return State(4); } set { AssignStyleState(4, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on while the mouse is over it. Setting it copies the given
        /// state's values.
        /// </summary>
        public GUIStyleState onHover { get { return State(5); } set { AssignStyleState(5, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on while it is pressed. Setting it copies the given
        /// state's values.
        /// </summary>
        public GUIStyleState onActive { get { return State(6); } set { AssignStyleState(6, value.m_Ptr); } }

        /// <summary>
        /// The look of a control that is on while it has keyboard focus. Setting it copies the
        /// given state's values.
        /// </summary>
        public GUIStyleState onFocused { get { return State(7); } set { AssignStyleState(7, value.m_Ptr); } }

        /// <summary>
        /// The edges of the background image that do not stretch. Setting it copies the given
        /// offsets.
        /// </summary>
        public RectOffset border { get { return Offset(0); } set { AssignRectOffset(0, value.m_Ptr); } }

        /// <summary>
        /// The space kept between this control and its neighbours. Setting it copies the given
        /// offsets.
        /// </summary>
        public RectOffset margin { get { return Offset(1); } set { AssignRectOffset(1, value.m_Ptr); } }

        /// <summary>
        /// The space between the control's edges and its content. Setting it copies the given
        /// offsets.
        /// </summary>
        public RectOffset padding { get { return Offset(2); } set { AssignRectOffset(2, value.m_Ptr); } }

        /// <summary>
        /// How far the background image reaches beyond the control's rectangle. Setting it copies
        /// the given offsets.
        /// </summary>
        public RectOffset overflow { get { return Offset(3); } set { AssignRectOffset(3, value.m_Ptr); } }

        /// <summary>The font size in points; 0 uses the font's own size.</summary>
        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The font style as a number: 0 normal, 1 bold, 2 italic, 3 bold and italic.</summary>
        public extern int fontStyle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Where the content sits in the control, as a number from 0 to 8: upper left, upper
        /// centre, upper right, middle left ... lower right.
        /// </summary>
        public extern int alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether text longer than the control's width wraps onto further lines.</summary>
        public extern bool wordWrap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether markup tags in the text (bold, colour ...) are obeyed.</summary>
        public extern bool richText
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// What happens to text too large for the control, as a number: 0 it overflows, 1 it is
        /// clipped.
        /// </summary>
        public extern int clipping
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// How an image and text share the control, as a number: 0 image left, 1 image above, 2
        /// image only, 3 text only.
        /// </summary>
        public extern int imagePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A fixed width in pixels for controls of this style; 0 lets the layout decide.</summary>
        public extern float fixedWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A fixed height in pixels for controls of this style; 0 lets the layout decide.</summary>
        public extern float fixedHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the layout may stretch controls of this style horizontally.</summary>
        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the layout may stretch controls of this style vertically.</summary>
        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far the content is moved from where the style would put it, in pixels.</summary>
        public Vector2 contentOffset
        {
            get { Vector2 offset; INTERNAL_get_contentOffset(out offset); return offset; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        GUIStyleState State(int index)
        {
            if (m_States == null)
                m_States = new GUIStyleState[8];
            return m_States[index] ?? (m_States[index] = new GUIStyleState(this, GetStyleStatePtr(index)));
        }

        RectOffset Offset(int index)
        {
            if (m_Offsets == null)
                m_Offsets = new RectOffset[4];
            return m_Offsets[index] ?? (m_Offsets[index] = new RectOffset(this, GetRectOffsetPtr(index)));
        }

        // Called by the engine after it has filled the native style from stored data.
        internal void InternalOnAfterDeserialize()
        {
            m_States = null;
            m_Offsets = null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetRectOffsetPtr(int index);
        // Copy the record over the style's own; views already handed out see the new values.
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignStyleState(int index, IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignRectOffset(int index, IntPtr source);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_contentOffset(out Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_contentOffset(ref Vector2 offset);
    }
}
