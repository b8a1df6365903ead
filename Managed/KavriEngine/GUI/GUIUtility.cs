using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Control IDs, the hot and keyboard control, and the begin and end the engine calls around
    /// each OnGUI.
    /// </summary>
    public static class GUIUtility
    {
        /// <summary>The control the mouse pressed and holds (0 for none).</summary>
        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        /// <summary>The control with keyboard focus (0 for none).</summary>
        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The text of the copy buffer.</summary>
        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the GUI used the mouse in this frame.</summary>
        internal static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether a modal window shows.</summary>
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Get control id; a missing style comes from the current skin.</summary>
        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        /// <summary>Get control id; a missing style comes from the current skin.</summary>
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }
        /// <summary>Get control id; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);
        /// <summary>Get permanent control id; a missing style comes from the current skin.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();

        /// <summary>A point in the current GUI coordinates as a screen point.</summary>
        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }
        /// <summary>Screen to guipoint; a missing style comes from the current skin.</summary>
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        /// <summary>Leaves the current OnGUI at once.</summary>
        public static void ExitGUI()
        {
            Internal_ExitGUI();
            throw new ExitGUIException();
        }

        static GUISkin s_FallbackSkin;

        // The built-in skin; without one (a data folder without it), a plain skin of light text
        // without backgrounds, made once.
        internal static GUISkin GetDefaultSkin()
        {
            GUISkin builtin = Internal_GetDefaultSkin(0) as GUISkin;
            if (builtin != null)
                return builtin;
            if (s_FallbackSkin == null)
                s_FallbackSkin = MakeFallbackSkin();
            return s_FallbackSkin;
        }

        static GUISkin MakeFallbackSkin()
        {
            GUISkin skin = ScriptableObject.CreateInstance(typeof(GUISkin)) as GUISkin ?? new GUISkin();
            Color text = new Color(0.9f, 0.9f, 0.9f, 1f);
            foreach (GUIStyle style in new GUIStyle[] { skin.box, skin.button, skin.toggle, skin.label, skin.textField,
                                                        skin.window })
            {
                style.normal.textColor = text;
                style.hover.textColor = text;
                style.active.textColor = text;
                style.onNormal.textColor = text;
            }
            skin.button.alignment = 4;
            SetPadding(skin.button, 6, 6, 3, 3);
            SetPadding(skin.toggle, 15, 0, 3, 0);
            SetPadding(skin.textField, 3, 3, 3, 3);
            skin.textField.clipping = 1;
            skin.window.alignment = 1;
            SetPadding(skin.window, 8, 8, 3, 8);
            skin.box.alignment = 1;
            return skin;
        }

        static void SetPadding(GUIStyle style, int left, int right, int top, int bottom)
        {
            RectOffset padding = style.padding;
            padding.left = left;
            padding.right = right;
            padding.top = top;
            padding.bottom = bottom;
        }

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            GUI.skin = null;
            GUILayoutUtility.Begin(instanceID, useGUILayout != 0);
        }

        internal static void EndGUI(int layoutType)
        {
            GUILayoutUtility.End(layoutType != 0);
        }

        // True when the exception is the GUI's own way out (ExitGUI) and has been dealt with.
        internal static bool EndGUIFromException(Exception exception)
        {
            while (exception is TargetInvocationException && exception.InnerException != null)
                exception = exception.InnerException;
            return exception is ExitGUIException;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focus, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Object Internal_GetDefaultSkin(int skinMode);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Object Internal_GetBuiltinSkin(int skin);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_GetGUIDepth();
    }
}
