// A peer for the save-record codec: a standard .NET BinaryFormatter (run under Mono) that writes, reads and times
// SaveData streams, so the C++ reader and writer are checked against the real thing.
//
//   nrbf_peer write FILE         writes a SaveData with non-default values and shared string instances; prints it as JSON
//   nrbf_peer write-nulls FILE   the same with 300 characters and runs of null ids (ObjectNull, ObjectNullMultiple256,
//                                ObjectNullMultiple); prints it as JSON
//   nrbf_peer dump FILE          reads a SaveData and prints it as JSON
//   nrbf_peer time N FILE        reads FILE N times in each of 7 rounds, after a warm-up, and prints the median of the
//                                rounds' mean microseconds per read
//
// Exit codes: 0 success, 1 the file could not be read as a SaveData, 2 usage.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class SaveData {
    public int _saveVersion;
    public string _saveTimeStamp;
    public string _gID;
    public string _playerName;
    public string _playerEmail;
    public int _playerAge;
    public bool _registerAsContestant;
    public string[] _kivetsID;
    public int[] _vexorEnergy;
    public int[] _vexorGYM;
    public int[] _vexorLV;
    public int[] _vexorEXP;
    public bool[] _unlockedKivets;
    public bool[] _sendedKivets;
    public string[] _lastScanned;
    public bool[] _unlockedMap;
    public int[] _bosBattleStar01;
    public int[] _bosBattleStar02;
    public int[] _bosBattleStar03;
    public int[] _vexorGymStar;
    public int[] _vexorGymEnergy;
    public bool[] _vexorGymUnlocked;
    public int[] _vexorMiniGameStar;
    public int[] _vexorMiniGameEnergy;
}

/// Streams name SaveData with whatever library wrote them; only that class (and the framework's own types) may be
/// created, so a stream cannot make the formatter instantiate anything else.
sealed class SaveDataBinder : SerializationBinder {
    public override Type BindToType(string assemblyName, string typeName) {
        if (typeName == "SaveData") return typeof(SaveData);
        if (assemblyName.StartsWith("mscorlib,", StringComparison.Ordinal)) {
            Type t = Type.GetType(typeName + ", " + assemblyName, false);
            if (t != null && (t.IsPrimitive || t == typeof(string) || t.IsArray)) return t;
        }
        throw new SerializationException("type not allowed: " + typeName + " from " + assemblyName);
    }
}

static class Program {
    static int Main(string[] args) {
        try {
            if (args.Length == 2 && args[0] == "write") return Write(args[1], Sample(55, false));
            if (args.Length == 2 && args[0] == "write-nulls") return Write(args[1], Sample(300, true));
            if (args.Length == 2 && args[0] == "dump") return Dump(args[1]);
            if (args.Length == 3 && args[0] == "time") return Time(int.Parse(args[1]), args[2]);
        } catch (Exception e) {
            Console.Error.WriteLine("nrbf_peer: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
        Console.Error.WriteLine("usage: nrbf_peer write FILE | write-nulls FILE | dump FILE | time N FILE");
        return 2;
    }

    static BinaryFormatter Formatter() {
        var f = new BinaryFormatter();
        f.Binder = new SaveDataBinder();
        return f;
    }

    static SaveData Read(string path) {
        using (var stream = File.OpenRead(path)) {
            object o = Formatter().Deserialize(stream);
            var data = o as SaveData;
            if (data == null) throw new SerializationException("root is " + (o == null ? "null" : o.GetType().FullName));
            return data;
        }
    }

    static int Write(string path, SaveData data) {
        using (var stream = File.Create(path)) Formatter().Serialize(stream, data);
        Console.Out.Write(Json(data));
        return 0;
    }

    static int Dump(string path) {
        Console.Out.Write(Json(Read(path)));
        return 0;
    }

    static int Time(int n, string path) {
        if (n <= 0) throw new ArgumentException("N must be positive");
        byte[] bytes = File.ReadAllBytes(path);
        BinaryFormatter f = Formatter();
        for (int i = 0; i < Math.Min(n, 200); ++i) f.Deserialize(new MemoryStream(bytes));  // warm the JIT first
        // The median round, so that one round slowed by the rest of the machine does not skew the figure.
        var rounds = new double[7];
        for (int r = 0; r < rounds.Length; ++r) {
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < n; ++i) f.Deserialize(new MemoryStream(bytes));
            watch.Stop();
            rounds[r] = watch.Elapsed.TotalMilliseconds * 1000.0 / n;
        }
        Array.Sort(rounds);
        double micros = rounds[rounds.Length / 2];
        Console.Out.WriteLine(micros.ToString("F3", System.Globalization.CultureInfo.InvariantCulture));
        return 0;
    }

    /// A record unlike a new one in every member. Equal strings are one instance (literals, and built texts through
    /// string.Intern), so the formatter writes the first occurrence and references after it, across members and inside
    /// arrays, as our writer does for equal texts.
    static SaveData Sample(int characters, bool nullIds) {
        string shared = "2031-07-04 09:15:00";
        string zero = "0001-01-01 00:00:00";
        var d = new SaveData();
        d._saveVersion = 7;
        d._saveTimeStamp = shared;
        d._gID = "G-000123";
        d._playerName = "Rara \u00c7elik \u2605 \u6f22\u5b57";
        d._playerEmail = string.Intern(new string('m', 150) + "@contoh.id");
        d._playerAge = 12;
        d._registerAsContestant = true;
        d._kivetsID = new string[characters];
        d._vexorEnergy = new int[characters];
        d._vexorGYM = new int[characters];
        d._vexorLV = new int[characters];
        d._vexorEXP = new int[characters];
        d._unlockedKivets = new bool[characters];
        d._sendedKivets = new bool[characters];
        d._lastScanned = new string[characters];
        for (int i = 0; i < characters; ++i) {
            d._kivetsID[i] = string.Intern((i < 29 ? "VXR_" : i < 39 ? "BOS_" : "CHR_") + "UNIT" + i.ToString("D2"));
            d._vexorEnergy[i] = i % 4;
            d._vexorGYM[i] = 3 - i % 4;
            d._vexorLV[i] = 1 + i % 10;
            d._vexorEXP[i] = i == 0 ? int.MaxValue : i == 1 ? int.MinValue : i * 37 - 500;
            d._unlockedKivets[i] = i % 3 == 0;
            d._sendedKivets[i] = i % 5 == 1;
            d._lastScanned[i] = i % 2 == 0 ? zero : i % 3 == 0 ? shared : string.Intern("2030-12-1" + (i % 10).ToString());
        }
        if (nullIds) {
            d._kivetsID[4] = null;                                   // one null
            for (int i = 10; i < 20; ++i) d._kivetsID[i] = null;     // a short run
            for (int i = 30; i < 290; ++i) d._kivetsID[i] = null;    // a run of 260
        }
        d._kivetsID[characters - 1] = d._kivetsID[0];               // a string repeated inside an array
        d._unlockedMap = new bool[] { true, true, false, true };
        d._bosBattleStar01 = new int[] { 3, 2, 1, 0 };
        d._bosBattleStar02 = new int[] { 0, 1, 2, 3 };
        d._bosBattleStar03 = new int[] { 2, 3, 0, -1 };
        d._vexorGymStar = new int[] { 1, 1, 2, 2 };
        d._vexorGymEnergy = new int[] { 0, 1, 2, 3 };
        d._vexorGymUnlocked = new bool[] { true, false, true, false };
        d._vexorMiniGameStar = new int[] { 2, 0, 0, 1 };
        d._vexorMiniGameEnergy = new int[] { 3, 3, 2, 1 };
        return d;
    }

    // JSON in plain ASCII: every character outside printable ASCII is a \u escape, so the console encoding never matters.
    static string Json(SaveData d) {
        var b = new StringBuilder();
        b.Append('{');
        Field(b, "_saveVersion", d._saveVersion.ToString(), true);
        Field(b, "_saveTimeStamp", Str(d._saveTimeStamp), false);
        Field(b, "_gID", Str(d._gID), false);
        Field(b, "_playerName", Str(d._playerName), false);
        Field(b, "_playerEmail", Str(d._playerEmail), false);
        Field(b, "_playerAge", d._playerAge.ToString(), false);
        Field(b, "_registerAsContestant", d._registerAsContestant ? "true" : "false", false);
        Field(b, "_kivetsID", Strs(d._kivetsID), false);
        Field(b, "_vexorEnergy", Ints(d._vexorEnergy), false);
        Field(b, "_vexorGYM", Ints(d._vexorGYM), false);
        Field(b, "_vexorLV", Ints(d._vexorLV), false);
        Field(b, "_vexorEXP", Ints(d._vexorEXP), false);
        Field(b, "_unlockedKivets", Bools(d._unlockedKivets), false);
        Field(b, "_sendedKivets", Bools(d._sendedKivets), false);
        Field(b, "_lastScanned", Strs(d._lastScanned), false);
        Field(b, "_unlockedMap", Bools(d._unlockedMap), false);
        Field(b, "_bosBattleStar01", Ints(d._bosBattleStar01), false);
        Field(b, "_bosBattleStar02", Ints(d._bosBattleStar02), false);
        Field(b, "_bosBattleStar03", Ints(d._bosBattleStar03), false);
        Field(b, "_vexorGymStar", Ints(d._vexorGymStar), false);
        Field(b, "_vexorGymEnergy", Ints(d._vexorGymEnergy), false);
        Field(b, "_vexorGymUnlocked", Bools(d._vexorGymUnlocked), false);
        Field(b, "_vexorMiniGameStar", Ints(d._vexorMiniGameStar), false);
        Field(b, "_vexorMiniGameEnergy", Ints(d._vexorMiniGameEnergy), false);
        b.Append("}\n");
        return b.ToString();
    }

    static void Field(StringBuilder b, string name, string value, bool first) {
        if (!first) b.Append(',');
        b.Append(Str(name)).Append(':').Append(value);
    }

    static string Str(string s) {
        if (s == null) return "null";
        var b = new StringBuilder("\"");
        foreach (char c in s) {
            if (c == '"') b.Append("\\\"");
            else if (c == '\\') b.Append("\\\\");
            else if (c < 0x20 || c > 0x7e) b.Append("\\u").Append(((int)c).ToString("x4"));
            else b.Append(c);
        }
        return b.Append('"').ToString();
    }

    static string Strs(string[] a) { return List(a, Str); }
    static string Ints(int[] a) { return List(a, x => x.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
    static string Bools(bool[] a) { return List(a, x => x ? "true" : "false"); }

    static string List<T>(T[] a, Func<T, string> f) {
        if (a == null) return "null";
        var parts = new List<string>();
        foreach (T x in a) parts.Add(f(x));
        return "[" + string.Join(",", parts) + "]";
    }
}
