using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Small named values (integers, floats, texts) a game keeps between runs, in the user's own
    /// preference store for the game. Every change is saved as it is made, so a value survives
    /// even a game that does not shut down cleanly. A key holds one value of one kind.
    /// </summary>
    public static class PlayerPrefs
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetInt(string key, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetFloat(string key, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetSetString(string key, string value);

        /// <summary>
        /// Stores the integer under the key, replacing what the key held. Throws
        /// <see cref="PlayerPrefsException"/> ("Could not store preference value") when it cannot
        /// be stored or saved.
        /// </summary>
        public static void SetInt(string key, int value)
        {
            if (!TrySetInt(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }

        /// <summary>
        /// Stores the float under the key, replacing what the key held. Throws
        /// <see cref="PlayerPrefsException"/> when it cannot be stored or saved.
        /// </summary>
        public static void SetFloat(string key, float value)
        {
            if (!TrySetFloat(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }

        /// <summary>
        /// Stores the text under the key, replacing what the key held (null stores ""). Throws
        /// <see cref="PlayerPrefsException"/> when it cannot be stored or saved.
        /// </summary>
        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }

        /// <summary>
        /// The integer stored under the key, or <paramref name="defaultValue"/> when the key holds
        /// no integer.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetInt(string key, int defaultValue);

        /// <summary>The integer stored under the key, or 0.</summary>
        public static int GetInt(string key)
        {
            return GetInt(key, 0);
        }

        /// <summary>
        /// The float stored under the key, or <paramref name="defaultValue"/> when the key holds no
        /// float.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetFloat(string key, float defaultValue);

        /// <summary>The float stored under the key, or 0.</summary>
        public static float GetFloat(string key)
        {
            return GetFloat(key, 0.0f);
        }

        /// <summary>
        /// The text stored under the key, or <paramref name="defaultValue"/> when the key holds no
        /// text.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        /// <summary>The text stored under the key, or "".</summary>
        public static string GetString(string key)
        {
            return GetString(key, "");
        }

        /// <summary>Whether the key holds a value.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        /// <summary>Removes the key and its value.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);

        /// <summary>Removes every key of the game.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteAll();

        /// <summary>
        /// Saves the values to disk; changes are saved as they are made, so this only retries a
        /// save that failed.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Save();
    }
}
