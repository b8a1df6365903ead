using System;
using KavriEngine;

namespace KavriBindingTests
{
    // Text assets the native test placed in the resource container: "texts/greeting" (non-ASCII
    // UTF-8), "texts/binary" (bytes that are not UTF-8) and "texts/empty".
    public static class TextAssetTests
    {
        static string Hex(byte[] bytes)
        {
            return bytes == null ? "null" : BitConverter.ToString(bytes);
        }

        static TextAsset At(string path)
        {
            return (TextAsset)Resources.Load(path, typeof(TextAsset));
        }

        public static string TextAndBytesOfUtf8()
        {
            TextAsset greeting = At("Texts/Greeting");
            return greeting.name + "|" + greeting.text + "|" + greeting.bytes.Length + "|" + greeting;
        }

        public static string BinaryBytesAreKeptAndReadAsEmptyText()
        {
            TextAsset binary = At("texts/binary");
            return Hex(binary.bytes) + "|" + binary.text.Length + "|" + (binary.text == null);
        }

        // Each read makes a new array: changing one leaves the asset as it was.
        public static string BytesAreACopy()
        {
            TextAsset greeting = At("texts/greeting");
            byte[] first = greeting.bytes;
            first[0] = (byte)'X';
            return greeting.text.Substring(0, 5) + " " + ReferenceEquals(first, greeting.bytes);
        }

        public static string EmptyTextAsset()
        {
            TextAsset empty = At("texts/empty");
            return "[" + empty.text + "] " + empty.bytes.Length;
        }

        public static string LoadAsTheWrongTypeFindsNothing()
        {
            return (Resources.Load("texts/greeting", typeof(GameObject)) == null) + " " +
                   Resources.LoadAll("texts", typeof(TextAsset)).Length;
        }

        public static string DestroyedTextAssetRaises()
        {
            TextAsset greeting = At("texts/greeting");
            KavriEngine.Object.DestroyImmediate(greeting);
            string result = "";
            foreach (Func<object> read in new Func<object>[] { () => greeting.text, () => greeting.bytes })
            {
                try
                {
                    read();
                    result += "no exception;";
                }
                catch (Exception exception)
                {
                    result += exception.GetType().FullName + ": " + exception.Message + ";";
                }
            }
            return result;
        }
    }
}
