using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// An input event of the immediate-mode GUI: a key, a mouse action, a repaint or a layout
    /// pass. <see cref="current"/> is the event OnGUI is processing now.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        // The address of the native event record: one this object owns, or (for events made on
        // a record owned elsewhere) one it only views.
        internal IntPtr m_Ptr;
        readonly bool m_OwnsRecord = true;

        static Event s_Current;
        static Event s_MasterEvent;

        /// <summary>A new event of type Ignore.</summary>
        public Event()
        {
            Init();
        }

        /// <summary>A copy of another event.</summary>
        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }

        internal Event(IntPtr native)
        {
            m_OwnsRecord = false;
            InitPtr(native);
        }

        /// <summary>Frees the native record this event owns.</summary>
        ~Event()
        {
            if (m_OwnsRecord)
                Cleanup();
        }

        /// <summary>The event being processed now (null outside OnGUI).</summary>
        public static Event current
        {
            get { return s_Current; }
            set
            {
                s_Current = value ?? s_MasterEvent;
                Internal_SetNativeEvent(s_Current.m_Ptr);
            }
        }

        // The engine makes the master event current before it hands the GUI a new event; the
        // native GUI state then writes the event into the master event's record.
        internal static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        /// <summary>The event's type without the GUI's filtering.</summary>
        public extern EventType rawType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>
        /// The event's type as the GUI sees it: Ignore for clicks outside the visible clip area and
        /// for input while the GUI is disabled.
        /// </summary>
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The type as one control sees it (the hot and the focused control see more).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern EventType GetTypeForControl(int controlID);

        /// <summary>The mouse position in the current GUI coordinates.</summary>
        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMousePosition(ref value); }
        }

        /// <summary>The mouse movement since the last event, or the scroll amount.</summary>
        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMouseDelta(ref value); }
        }

        /// <summary>The mouse button: 0 left, 1 right, 2 middle.</summary>
        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The modifier keys held: 1 Shift, 2 Control, 4 Alt, 8 Command.</summary>
        public extern int modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The pen pressure; 1 for the mouse.</summary>
        public extern float pressure
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>1 for a click, 2 for a double click.</summary>
        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The character typed, for key-down events.</summary>
        public extern char character
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The command text of a command event; empty when there is none.</summary>
        public extern string commandName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The key code of a key event.</summary>
        public extern KeyCode keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether Shift is held.</summary>
        public bool shift { get { return (modifiers & 1) != 0; } }

        /// <summary>Whether this is a mouse event (down, up, move or drag).</summary>
        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove ||
                       t == EventType.MouseDrag;
            }
        }

        /// <summary>Whether this is a key event.</summary>
        public bool isKey { get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; } }

        /// <summary>Marks the event used: controls behind the one that used it ignore it.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Use();

        /// <summary>Takes the oldest queued input event into outEvent; false when none is queued.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool PopEvent(Event outEvent);

        /// <summary>The number of queued input events.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetEventCount();

        /// <summary>The event's raw type, character, modifiers and key code as text.</summary>
        public override string ToString()
        {
            return "Event:" + rawType + " Character:" + (int)character + " Modifiers:" + modifiers + " KeyCode:" +
                   keyCode;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitPtr(IntPtr native);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Internal_SetMousePosition(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetMousePosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_CALL_Internal_SetMouseDelta(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetMouseDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNativeEvent(IntPtr native);
    }
}
