using System;
using System.Collections.Generic;
using KavriEngine;
using KavriEngine.Serialization;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    public enum JsonMood
    {
        Calm = 0,
        Angry = 7,
    }

    public enum JsonSmall : byte
    {
        None,
        Some = 200,
    }

    public enum JsonWide : long
    {
        Far = 1L << 40,
    }

    [Serializable]
    public class JsonItem
    {
        public string label = "item";
        public int count = 1;
    }

    [Serializable]
    public class JsonBase
    {
        public int baseValue = 10;
    }

    // Every kind of field the rules take, and the kinds they leave out.
    [Serializable]
    public class JsonEverything : JsonBase
    {
        public bool flag;
        public sbyte tiny;
        public byte small;
        public short shortValue;
        public ushort ushortValue;
        public int whole;
        public uint unsignedWhole;
        public long big;
        public ulong bigger;
        public float single;
        public double precise;
        public char letter = 'a';
        public string text;
        public JsonMood mood;
        public JsonSmall smallEnum;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Quaternion rotation;
        public Color tint;
        public Color32 packed;
        public int[] numbers;
        public List<string> names;
        public JsonItem item;
        public List<JsonItem> items;
        public JsonItem[] itemArray;
        [SerializeField] private int hidden = 5;
        private int notStored = 6;
        public static int shared = 7;
        public readonly int fixedValue = 8;
        public const int Constant = 9;
        [NonSerialized] public int skipped = 11;
        public int Property { get; set; }
        public Dictionary<string, int> table = new Dictionary<string, int>();
        public int[][] jagged;
        public JsonWide wide;
        public Action callback;
        public GameObject reference;

        public int Hidden { get { return hidden; } set { hidden = value; } }
        public int NotStored { get { return notStored; } set { notStored = value; } }
    }

    [Serializable]
    public struct JsonPoint
    {
        public int x;
        public int y;
    }

    [Serializable]
    public class JsonSmallRecord
    {
        public int a = 1;
        public float b = 0.5f;
        public string c = "x";
        public int[] d = { 1, 2 };
        public int[] e = new int[0];
        public JsonPoint p;
    }

    [Serializable]
    public class JsonRenamed
    {
        [FormerlySerializedAs("oldScore")] public int score;
        public int kept = 42;
    }

    [Serializable]
    public class JsonNodeLink
    {
        public int value;
        public JsonNodeLink next;
    }

    [Serializable]
    public class JsonPing
    {
        public int depth;
        public JsonPong pong;
    }

    [Serializable]
    public class JsonPong
    {
        public JsonPing ping;
    }

    [Serializable]
    public class JsonNoticing : ISerializationCallbackReceiver
    {
        public int value;
        public int before;
        [NonSerialized] public int after;

        public void OnBeforeSerialize() { before = value * 2; }

        public void OnAfterDeserialize() { after = value * 3; }
    }

    public class JsonNeedsArguments
    {
        public int value;

        public JsonNeedsArguments(int value) { this.value = value; }
    }

    [SerializePrivateVariables]
    public class JsonPrivates
    {
        private int first = 1;
        protected int second = 2;

        public int Sum { get { return first + second; } }
    }

    public class JsonScore : MonoBehaviour
    {
        public int points = 3;
        public string player = "ann";
        [SerializeField] private float bonus = 0.25f;

        public float Bonus { get { return bonus; } }
    }

    public class JsonSettingsAsset : ScriptableObject
    {
        public int volume = 4;
    }

    // JsonUtility: the text it writes, what it reads back, which fields take part, and how it
    // refuses what it cannot do. Each method answers "ok" per check, or what it got against what
    // it expected.
    public static class JsonUtilityTests
    {
        static string Same(object actual, object expected)
        {
            if (Equals(actual, expected))
                return "ok";
            return "<" + actual + "> != <" + expected + ">";
        }

        static string Thrown(Action call)
        {
            try
            {
                call();
                return "no exception";
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        static string Join(List<string> results)
        {
            return string.Join(" ", results.ToArray());
        }

        // The exact compact and pretty text of a small record: field order, number forms, empty
        // and filled arrays, a nested struct.
        public static string WritesCompactAndPrettyText()
        {
            JsonSmallRecord record = new JsonSmallRecord();
            record.p.x = -3;
            List<string> results = new List<string>();
            results.Add(Same(JsonUtility.ToJson(record),
                             "{\"a\":1,\"b\":0.5,\"c\":\"x\",\"d\":[1,2],\"e\":[],\"p\":{\"x\":-3,\"y\":0}}"));
            results.Add(Same(JsonUtility.ToJson(record, true),
                             "{\n    \"a\": 1,\n    \"b\": 0.5,\n    \"c\": \"x\",\n" +
                             "    \"d\": [\n        1,\n        2\n" +
                             "    ],\n    \"e\": [],\n    \"p\": {\n        \"x\": -3,\n        \"y\": 0\n    }\n}"));
            results.Add(Same(JsonUtility.ToJson(null), ""));
            return Join(results);
        }

        // Which fields are written: base class first, public and SerializeField ones, not static,
        // readonly, constant, NonSerialized, properties, dictionaries, jagged arrays, enums over
        // long, delegates or engine references.
        public static string WritesTheStoredFieldsOnly()
        {
            string json = JsonUtility.ToJson(new JsonEverything());
            List<string> results = new List<string>();
            results.Add(Same(json.StartsWith("{\"baseValue\":10,\"flag\":false,"), true));
            results.Add(Same(json.Contains("\"hidden\":5"), true));
            foreach (string absent in new[] { "notStored", "shared", "fixedValue", "Constant", "skipped", "Property",
                                              "table", "jagged", "wide", "callback", "reference" })
                results.Add(json.Contains("\"" + absent + "\"") ? absent + " written" : "ok");
            // Null strings, arrays and lists are written empty; a null nested class as a new one.
            results.Add(Same(json.Contains("\"text\":\"\",") && json.Contains("\"numbers\":[],") &&
                                 json.Contains("\"item\":{\"label\":\"item\",\"count\":1}"),
                             true));
            JsonPrivates privates = JsonUtility.FromJson<JsonPrivates>("{\"first\":10,\"second\":20}");
            results.Add(Same(JsonUtility.ToJson(new JsonPrivates()) + " " + privates.Sum,
                             "{\"first\":1,\"second\":2} 30"));
            return Join(results);
        }

        // Every field kind goes out and comes back the same, limits and awkward text included.
        public static string RoundTripsEveryFieldKind()
        {
            JsonEverything original = new JsonEverything();
            original.baseValue = -4;
            original.flag = true;
            original.tiny = sbyte.MinValue;
            original.small = byte.MaxValue;
            original.shortValue = short.MinValue;
            original.ushortValue = ushort.MaxValue;
            original.whole = int.MinValue;
            original.unsignedWhole = uint.MaxValue;
            original.big = long.MinValue;
            original.bigger = ulong.MaxValue;
            original.single = 0.1f;
            original.precise = 1.0 / 3.0;
            original.letter = '"';
            original.text = "quote \" slash \\ line\n tab\t bell\u0007 Zo\u00eb \ud83d\ude00";
            original.mood = JsonMood.Angry;
            original.smallEnum = JsonSmall.Some;
            original.v2 = new Vector2(1.5f, -2f);
            original.v3 = new Vector3(1e-7f, 3.4028235e38f, -0f);
            original.v4 = new Vector4(1, 2, 3, 4);
            original.rotation = new Quaternion(0.5f, -0.5f, 0.5f, 0.5f);
            original.tint = new Color(0.25f, 0.5f, 0.75f, 1f);
            original.packed = new Color32(1, 2, 254, 255);
            original.numbers = new[] { 3, -1, 0 };
            original.names = new List<string> { "a", "", "c" };
            original.item = new JsonItem { label = "key", count = 9 };
            original.items = new List<JsonItem> { new JsonItem { label = "x", count = 2 }, new JsonItem() };
            original.itemArray = new[] { new JsonItem { count = -5 } };
            original.Hidden = 77;

            string json = JsonUtility.ToJson(original);
            JsonEverything back = JsonUtility.FromJson<JsonEverything>(json);
            List<string> results = new List<string>();
            results.Add(Same(back.baseValue, -4));
            results.Add(Same(back.flag, true));
            results.Add(Same(back.tiny, sbyte.MinValue));
            results.Add(Same(back.small, byte.MaxValue));
            results.Add(Same(back.shortValue, short.MinValue));
            results.Add(Same(back.ushortValue, ushort.MaxValue));
            results.Add(Same(back.whole, int.MinValue));
            results.Add(Same(back.unsignedWhole, uint.MaxValue));
            results.Add(Same(back.big, long.MinValue));
            results.Add(Same(back.bigger, ulong.MaxValue));
            results.Add(Same(back.single, 0.1f));
            results.Add(Same(back.precise, 1.0 / 3.0));
            results.Add(Same(back.letter, '"'));
            results.Add(Same(back.text, original.text));
            results.Add(Same(back.mood, JsonMood.Angry));
            results.Add(Same(back.smallEnum, JsonSmall.Some));
            results.Add(Same(back.v2, original.v2));
            results.Add(Same(back.v3.x == 1e-7f && back.v3.y == 3.4028235e38f, true));
            results.Add(Same(back.v4, original.v4));
            results.Add(Same(back.rotation.x == 0.5f && back.rotation.y == -0.5f && back.rotation.w == 0.5f, true));
            results.Add(Same(back.tint, original.tint));
            results.Add(Same(back.packed.b + "," + back.packed.a, "254,255"));
            results.Add(Same(string.Join(",", Array.ConvertAll(back.numbers, n => n.ToString())), "3,-1,0"));
            results.Add(Same(string.Join(",", back.names.ToArray()), "a,,c"));
            results.Add(Same(back.item.label + back.item.count, "key9"));
            results.Add(Same(back.items.Count + back.items[0].label + back.items[1].label, "2xitem"));
            results.Add(Same(back.itemArray.Length + ":" + back.itemArray[0].count, "1:-5"));
            results.Add(Same(back.Hidden, 77));
            // The escapes in the text: quote, backslash, newline, tab, and \u for the bell.
            results.Add(Same(json.Contains("\"quote \\\" slash \\\\ line\\n tab\\t bell\\u0007 Zo"), true));
            return Join(results);
        }

        // NaN and the infinities go out as strings and come back; -0 stays negative.
        public static string RoundTripsNonFiniteNumbers()
        {
            JsonEverything original = new JsonEverything();
            original.single = float.NaN;
            original.precise = double.NegativeInfinity;
            original.v2 = new Vector2(float.PositiveInfinity, -0f);
            string json = JsonUtility.ToJson(original);
            JsonEverything back = JsonUtility.FromJson<JsonEverything>(json);
            List<string> results = new List<string>();
            results.Add(Same(json.Contains("\"single\":\"NaN\",\"precise\":\"-Infinity\""), true));
            results.Add(Same(float.IsNaN(back.single), true));
            results.Add(Same(back.precise, double.NegativeInfinity));
            results.Add(Same(back.v2.x, float.PositiveInfinity));
            results.Add(Same(1f / back.v2.y, float.NegativeInfinity));
            return Join(results);
        }

        // Reading: absent members keep the constructor's values, unknown ones are ignored, the last
        // of a repeated member wins, old names are taken, enums by name or number, whole numbers in
        // any JSON form, escapes, and whitespace anywhere.
        public static string ReadsWhatUsersWrite()
        {
            List<string> results = new List<string>();
            JsonEverything read = JsonUtility.FromJson<JsonEverything>(
                " {\n \"whole\" : 1 , \"unknown\": {\"deep\": [1, {\"x\": null}]}, \"whole\": 2.50e1,\r\n" +
                "\t\"mood\": \"Angry\", \"smallEnum\": 200, \"text\": \"caf\\u00e9 \\/ \\b\\f\\r\", \"big\": -0,\n" +
                "\"item\": null, \"names\": null } ");
            results.Add(Same(read.whole, 25));
            results.Add(Same(read.baseValue, 10));
            results.Add(Same(read.letter, 'a'));
            results.Add(Same(read.mood, JsonMood.Angry));
            results.Add(Same(read.smallEnum, JsonSmall.Some));
            results.Add(Same(read.text, "caf\u00e9 / \b\f\r"));
            results.Add(Same(read.big, 0L));
            results.Add(Same(read.item == null && read.names == null, true));
            JsonRenamed renamed = JsonUtility.FromJson<JsonRenamed>("{\"oldScore\": 12}");
            results.Add(Same(renamed.score + " " + renamed.kept, "12 42"));
            JsonPoint point = JsonUtility.FromJson<JsonPoint>("{\"y\": 4}");
            results.Add(Same(point.y, 4));
            results.Add(Same(JsonUtility.FromJson<JsonItem>("") == null && JsonUtility.FromJson<JsonItem>(null) == null,
                             true));
            return Join(results);
        }

        // Overwriting keeps what the text does not mention; a script is written and filled by its
        // own fields; a scriptable object too; callbacks run around both directions.
        public static string OverwritesScriptsAndPlainObjects()
        {
            List<string> results = new List<string>();
            JsonItem item = new JsonItem { label = "keep", count = 3 };
            JsonUtility.FromJsonOverwrite("{\"count\": 8}", item);
            results.Add(Same(item.label + item.count, "keep8"));
            JsonUtility.FromJsonOverwrite("", item);
            results.Add(Same(item.count, 8));

            GameObject holder = Scene.CreateGameObject("JsonHolder");
            JsonScore score = holder.AddComponent<JsonScore>();
            results.Add(Same(JsonUtility.ToJson(score), "{\"points\":3,\"player\":\"ann\",\"bonus\":0.25}"));
            JsonUtility.FromJsonOverwrite("{\"points\": 40, \"bonus\": 2, \"enabled\": false, \"name\": \"x\"}", score);
            results.Add(Same(score.points + " " + score.player + " " + score.Bonus + " " + score.enabled + " " +
                                 holder.name,
                             "40 ann 2 True JsonHolder"));
            Object.DestroyImmediate(holder);

            JsonSettingsAsset asset = ScriptableObject.CreateInstance<JsonSettingsAsset>();
            JsonUtility.FromJsonOverwrite("{\"volume\": 9}", asset);
            results.Add(Same(JsonUtility.ToJson(asset), "{\"volume\":9}"));
            Object.DestroyImmediate(asset);

            JsonNoticing noticing = new JsonNoticing { value = 5 };
            string json = JsonUtility.ToJson(noticing);
            JsonNoticing back = JsonUtility.FromJson<JsonNoticing>(json);
            results.Add(Same(json + " " + back.after, "{\"value\":5,\"before\":10} 15"));
            return Join(results);
        }

        // A class's field of its own class is left out; classes that hold each other stop at the
        // engine's nesting depth, so writing and reading end.
        public static string RecursiveTypesEnd()
        {
            List<string> results = new List<string>();
            JsonNodeLink link = new JsonNodeLink { value = 1, next = new JsonNodeLink { value = 2 } };
            results.Add(Same(JsonUtility.ToJson(link), "{\"value\":1}"));
            string json = JsonUtility.ToJson(new JsonPing());
            int pings = json.Split(new[] { "\"ping\"" }, StringSplitOptions.None).Length - 1;
            results.Add(Same(pings + " " + json.EndsWith("}}}}}}}}"), "3 True"));
            JsonPing back = JsonUtility.FromJson<JsonPing>(json);
            results.Add(Same(back.pong.ping.pong.ping.pong.ping.pong.ping == null, true));
            return Join(results);
        }

        // What cannot be read or written is refused with a message that says why (and where in
        // the text): broken JSON, values that do not suit their fields, numbers out of range,
        // hostile nesting, types that have no fields, and null arguments.
        public static string RefusesWhatItCannotDo()
        {
            const string Parse = "ArgumentException: JSON parse error: ";
            const string Value = "ArgumentException: JSON value at line 1, column ";
            string zeros = new string('0', 400);
            // Each pair: the text, then what FromJson<JsonEverything> raises for it.
            string[] cases =
            {
                "{", Parse + "a member name in quotes was expected at line 1, column 2.",
                "{\"whole\":}", Parse + "unexpected character '}' at line 1, column 10.",
                "{\"whole\":1} x", Parse + "unexpected text after the value at line 1, column 13.",
                "{'whole':1}", Parse + "a member name in quotes was expected at line 1, column 2.",
                "{\"whole\":01}", Parse + "',' or '}' was expected at line 1, column 11.",
                "{\"whole\":1.}", Parse + "a digit was expected after the decimal point at line 1, column 12.",
                "{\"text\":\"a\nb\"}",
                Parse + "a control character inside a string must be escaped at line 1, column 11.",
                "{\"text\":\"\\q\"}", Parse + "unknown escape '\\q' at line 1, column 11.",
                "{\"text\":\"\\u12\"}", Parse + "four hexadecimal digits were expected after \\u at line 1, column 14.",
                "{\"text\":\"abc", Parse + "the text ends inside a string at line 1, column 13.",
                "{\"whole\":nul}", Parse + "unexpected character 'n' at line 1, column 10.",
                "{\"a\":" + new string('[', 100000),
                Parse + "arrays and objects nest deeper than 64 levels at line 1, column 69.",
                "\n [1, 2]",
                "ArgumentException: JSON value at line 2, column 2: the object (JsonEverything) cannot take an array.",
                "{\"whole\": \"5\"}", Value + "11: the field 'whole' (Int32) cannot take a string.",
                "{\"whole\": 1.5}", Value + "11: the field 'whole' (Int32) takes whole numbers, not 1.5.",
                "{\"whole\": 2147483648}", Value + "11: 2147483648 is out of range for the field 'whole' (Int32).",
                "{\"small\": -1}", Value + "11: -1 is out of range for the field 'small' (Byte).",
                "{\"big\": 1e400}", Value + "9: 1e400 is out of range for the field 'big' (Int64).",
                "{\"single\": 1e39}", Value + "12: 1e39 is out of range for the field 'single' (Single).",
                "{\"precise\": 1" + zeros + "}",
                Value + "13: 1" + zeros + " is out of range for the field 'precise' (Double).",
                "{\"flag\": 1}", Value + "10: the field 'flag' (Boolean) cannot take the number 1.",
                "{\"letter\": \"ab\"}", Value + "12: the field 'letter' (Char) cannot take a string.",
                "{\"mood\": \"Sad\"}", Value + "10: the field 'mood' (JsonMood) has no value named \"Sad\".",
                "{\"v3\": null}", Value + "8: the field 'v3' (Vector3) cannot take null.",
                "{\"items\": [{\"count\": true}]}", Value + "22: the field 'items[0].count' (Int32) cannot take true.",
            };
            List<string> results = new List<string>();
            for (int i = 0; i < cases.Length; i += 2)
            {
                string json = cases[i];
                results.Add(Same(Thrown(() => JsonUtility.FromJson<JsonEverything>(json)), cases[i + 1]));
            }
            GameObject holder = Scene.CreateGameObject("JsonRefused");
            const string Fieldless = "ArgumentException: JsonUtility.{0} works on scripts and on classes and structs " +
                                     "with fields; a {1} has none to read or write.";
            string[] calls =
            {
                Thrown(() => JsonUtility.ToJson(5)), string.Format(Fieldless, "ToJson", "System.Int32"),
                Thrown(() => JsonUtility.ToJson(new[] { new JsonItem() })),
                string.Format(Fieldless, "ToJson", "KavriBindingTests.JsonItem[]"),
                Thrown(() => JsonUtility.ToJson(holder)), string.Format(Fieldless, "ToJson", "KavriEngine.GameObject"),
                Thrown(() => JsonUtility.FromJson<List<int>>("{}")),
                string.Format(Fieldless, "FromJson", typeof(List<int>).FullName),
                Thrown(() => JsonUtility.FromJson<JsonScore>("{}")),
                "ArgumentException: JsonUtility.FromJson cannot make a KavriBindingTests.JsonScore: make it with " +
                    "AddComponent or ScriptableObject.CreateInstance, then fill it with JsonUtility.FromJsonOverwrite.",
                Thrown(() => JsonUtility.FromJson<JsonNeedsArguments>("{}")),
                "ArgumentException: JsonUtility cannot make a KavriBindingTests.JsonNeedsArguments: it has no " +
                    "constructor without parameters.",
                Thrown(() => JsonUtility.FromJson("{}", null)),
                "ArgumentNullException: Value cannot be null.\nParameter name: type",
                Thrown(() => JsonUtility.FromJsonOverwrite("{}", null)),
                "ArgumentNullException: Value cannot be null.\nParameter name: objectToOverwrite",
            };
            Object.DestroyImmediate(holder);
            for (int i = 0; i < calls.Length; i += 2)
                results.Add(Same(calls[i], calls[i + 1]));
            return Join(results);
        }
    }
}
