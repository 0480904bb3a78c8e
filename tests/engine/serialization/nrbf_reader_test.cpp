/*
 * Feeds hand-built byte streams to ReadDocument and checks either the document that comes back or
 * the error text and byte offset. Small helpers append records to a ByteWriter, and their order of
 * calls is the order of the stream: header, library, objects, end. Malformed streams sit in a
 * table run by one parameterised test, where each builder also notes the offset at which reading
 * must fail. The remaining tests cover references, nulls, shared class metadata, the memory bound,
 * and documents produced by WriteDocument.
 */
#include "engine/serialization/nrbf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/serialization/nrbf_byte_writer.h"
#include "engine/serialization/nrbf_writer.h"
#include "tests/engine/serialization/nrbf_sample_document.h"

namespace engine::nrbf {
namespace {

constexpr std::int32_t kLibrary = 2;

// Takes 17 bytes: the record type at 0, then root id at 1, header id at 5, major version at 9 and
// minor version at 13. Some bad streams below give their offset as one of these numbers.
void Header(ByteWriter& w, std::int32_t root = 1, std::int32_t major = 1) {
    w.Record(RecordType::SerializedStreamHeader);
    w.I32(root);
    w.I32(-1);
    w.I32(major);
    w.I32(0);
}

void Library(ByteWriter& w, std::int32_t id = kLibrary) {
    w.Record(RecordType::BinaryLibrary);
    w.I32(id);
    w.LengthPrefixedString("Lib");
}

void Text(ByteWriter& w, std::int32_t id, std::string_view text) {
    w.Record(RecordType::BinaryObjectString);
    w.I32(id);
    w.LengthPrefixedString(text);
}

// primitive is written just for Primitive and PrimitiveArray members; for other types it is
// ignored.
struct MemberSpec {
    std::string_view name;
    BinaryType type;
    PrimitiveType primitive = PrimitiveType::None;
};

/// A ClassWithMembersAndTypes record up to its member values.
void ClassHeader(ByteWriter& w, std::int32_t id, std::string_view name, const std::vector<MemberSpec>& members,
                 std::int32_t library = kLibrary) {
    w.Record(RecordType::ClassWithMembersAndTypes);
    w.I32(id);
    w.LengthPrefixedString(name);
    w.I32(static_cast<std::int32_t>(members.size()));
    // The format stores member data by column: the names together, then the type bytes, then the
    // extra type data. Three passes are needed, since one loop writing name and type side by side
    // would give an unreadable record.
    for (const MemberSpec& m : members)
        w.LengthPrefixedString(m.name);
    for (const MemberSpec& m : members)
        w.U8(static_cast<std::uint8_t>(m.type));
    for (const MemberSpec& m : members) {
        // In this format, member types that name a class carry extra data too. This helper does
        // not write it, so specs must keep to strings, objects, primitives and arrays of these.
        if (m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray) {
            w.U8(static_cast<std::uint8_t>(m.primitive));
        }
    }
    // The library id closes the record's metadata. The caller must write the member values next,
    // in the order of the specs.
    w.I32(library);
}

void End(ByteWriter& w) {
    w.Record(RecordType::MessageEnd);
}

/// A stream whose root (id 1) is a class "C" with two string members.
void TwoStringsHeader(ByteWriter& w) {
    Header(w);
    Library(w);
    ClassHeader(w, 1, "C", {{"a", BinaryType::String}, {"b", BinaryType::String}});
}

// Strings are separate objects, so a member holds just a Reference to one. A null, a dangling id
// or an object of another kind yields the marker text, which makes the comparison in the test fail
// readably instead of crashing.
std::string TextOf(const Document& doc, const Value& value) {
    const auto* reference = std::get_if<Reference>(&value);
    const auto* text = reference != nullptr ? doc.FindAs<StringObject>(reference->id) : nullptr;
    return text != nullptr ? std::string(text->value) : "<not a string>";
}

// Throws std::bad_variant_access if the root is not a class, so call it after the read has been
// asserted to succeed. The result refers into doc, which must outlive it.
const ClassObject& RootClass(const Document& doc) {
    return std::get<ClassObject>(*doc.Root());
}

struct BadStream {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    /// Writes the stream and sets `mark` to the offset where reading must fail.
    std::function<void(ByteWriter& w, std::size_t& mark)> build;
    // Matched as a substring, so a fragment of the message is enough.
    const char* error;
};

class UnreadableStream : public ::testing::TestWithParam<BadStream> {};

TEST_P(UnreadableStream, FailsWithAClearErrorAtItsOffset) {
    ByteWriter w;
    // Starts at 0, so a builder whose stream fails on its first byte can leave it alone.
    std::size_t mark = 0;
    GetParam().build(w, mark);
    const ReadResult result = ReadDocument(w.Bytes());
    // Has to stop the test here: the checks below read the error, which means something only after
    // a failed read.
    ASSERT_FALSE(result) << "read a document";
    EXPECT_NE(result.error.what.find(GetParam().error), std::string::npos) << result.error.Text();
    EXPECT_EQ(result.error.offset, mark) << result.error.Text();
}

const BadStream kBadStreams[] = {
    {"Empty", [](ByteWriter&, std::size_t& mark) { mark = 0; }, "truncated serialization header"},
    {"NotAStream",
     [](ByteWriter& w, std::size_t&) {
         w.Record(RecordType::ClassWithMembersAndTypes);
         w.I32(1);
     },
     "not an MS-NRBF stream: starts with record type 5 (ClassWithMembersAndTypes)"},
    {"OtherVersion",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w, 1, 2);
         // The major version follows the record type byte and two 4-byte ids: 1 + 4 + 4 = 9.
         mark = 9;
     },
     "unsupported format version 2.0"},
    {"NoMessageEnd",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         Text(w, 1, "root");
         // The fault lies where the next record type byte should be, which is the end of the
         // input.
         mark = w.Bytes().size();
     },
     "stream ends before MessageEnd"},
    {"StringLengthPastTheEnd",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::BinaryObjectString);
         w.I32(1);
         // A length below 128 fits in one byte of the 7-bit encoding. The offset is taken after
         // it, at the first byte of the text.
         w.U8(100);
         mark = w.Bytes().size();
         w.Raw("abc");
     },
     "truncated string value: needs 100 bytes, 3 left"},
    {"StringLengthOverInt32",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::BinaryObjectString);
         w.I32(1);
         mark = w.Bytes().size();
         // Each byte of the length carries 7 bits, low ones first: four times 0x7F and then 0x0F
         // make 28 + 4 = 32 set bits, or 2^32 - 1. The error points at the start of the length,
         // not at its last byte.
         w.Raw("\xFF\xFF\xFF\xFF\x0F");
     },
     "length of string value is larger than 2^31-1"},
    {"InvalidUtf8",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         // 0xC3 opens a two-byte UTF-8 sequence, but the parenthesis is not a continuation byte.
         Text(w, 1, "ok\xC3(");
         // The text ends with the two bad bytes, so stepping back 2 lands on 0xC3 and not on the
         // start of the string.
         mark = w.Bytes().size() - 2;
         End(w);
     },
     "string value is not valid UTF-8"},
    {"ArrayLengthPastTheEnd",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ArraySinglePrimitive);
         w.I32(1);
         w.I32(1000000);
         w.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
         // A million Int32 values need 4,000,000 bytes, while what follows is one value and the
         // MessageEnd byte: 4 + 1 = 5. The size is checked before any element is read.
         mark = w.Bytes().size();
         w.I32(7);
         End(w);
     },
     "truncated array elements: needs 4000000 bytes, 5 left"},
    {"NegativeArrayLength",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ArraySingleString);
         w.I32(1);
         mark = w.Bytes().size();
         w.I32(-1);
         End(w);
     },
     "negative array length -1"},
    {"ObjectArrayLengthPastTheEnd",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ArraySingleObject);
         w.I32(1);
         // Unlike primitives, object elements may be covered by a null run of a few bytes, so this
         // length cannot be refused by comparing it with the bytes left. The failure comes at the
         // first element, where MessageEnd stands.
         w.I32(2000000000);
         mark = w.Bytes().size();
         End(w);
     },
     "cannot stand for a value"},
    {"NullsBeyondTheLimit",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ArraySingleObject);
         w.I32(1);
         w.I32(2000000000);
         mark = w.Bytes().size();
         w.Record(RecordType::ObjectNullMultiple);
         // This run fits the array exactly, so it is not a length mismatch that fails: five bytes
         // would stand for two billion values, and the limit on implied nulls steps in.
         w.I32(2000000000);
         End(w);
     },
     "null runs stand for more than 1048576 values"},
    {"NullRunLongerThanTheArray",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ArraySingleString);
         w.I32(1);
         w.I32(2);
         mark = w.Bytes().size();
         w.Record(RecordType::ObjectNullMultiple256);
         w.U8(5);
         End(w);
     },
     "null run of 5 is longer than the 2 elements left"},
    {"NullRunPastTheMembers",
     [](ByteWriter& w, std::size_t& mark) {
         TwoStringsHeader(w);
         mark = w.Bytes().size();
         w.Record(RecordType::ObjectNullMultiple256);
         // One run may cover several members, here up to 2. The error names member 'a', where the
         // run begins.
         w.U8(3);
         End(w);
     },
     "null run of 3 covers more than the 2 members left (member 'a' of class 'C')"},
    {"ReferenceToAMissingId",
     [](ByteWriter& w, std::size_t& mark) {
         TwoStringsHeader(w);
         Text(w, 3, "x");
         // A missing id shows only once the whole stream has been read, since an object may be
         // written after a reference to it. The error must still point back at the reference
         // record.
         mark = w.Bytes().size();
         w.Record(RecordType::MemberReference);
         w.I32(99);
         End(w);
     },
     "reference to missing object id 99"},
    {"MissingRoot",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w, 7);
         Text(w, 1, "x");
         End(w);
         // The root id sits right after the header's record type byte. The error points there,
         // although it takes the whole stream to find out that no object has id 7.
         mark = 1;
     },
     "root object id 7 is missing"},
    {"IdDefinedTwice",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         Text(w, 1, "x");
         mark = w.Bytes().size();
         Text(w, 1, "y");
         End(w);
     },
     "object id 1 is defined twice"},
    {"ObjectIdZero",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w, 0);
         w.Record(RecordType::BinaryObjectString);
         // Taken after the type byte: a bad id is reported at the id field, while a duplicate id
         // is reported at the start of its record.
         mark = w.Bytes().size();
         w.I32(0);
         w.LengthPrefixedString("x");
         End(w);
     },
     "invalid string object id 0"},
    {"ClassWithIdOfAnUnknownClass",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         // The error points at the start of the record, not at the metadata id five bytes further
         // on.
         mark = w.Bytes().size();
         w.Record(RecordType::ClassWithId);
         w.I32(1);
         w.I32(5);
         End(w);
     },
     "ClassWithId names metadata id 5, which no earlier class record defines"},
    {"MemberCountPastTheEnd",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ClassWithMembersAndTypes);
         w.I32(1);
         w.LengthPrefixedString("C");
         mark = w.Bytes().size();
         // A member name takes at least its length byte, so 1000 members cannot fit in the one
         // byte left. Checking this first avoids making room for a count that the stream cannot
         // back up.
         w.I32(1000);
         End(w);
     },
     "member count 1000 exceeds the 1 bytes left"},
    {"InvalidPrimitiveType",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ArraySinglePrimitive);
         w.I32(1);
         // The array is empty, so no element would ever use the type; the type byte is checked all
         // the same.
         w.I32(0);
         mark = w.Bytes().size();
         w.U8(4);
         End(w);
     },
     "invalid primitive type 4 for array element type"},
    {"InvalidBinaryType",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         w.Record(RecordType::ClassWithMembersAndTypes);
         w.I32(1);
         w.LengthPrefixedString("C");
         w.I32(1);
         w.LengthPrefixedString("a");
         mark = w.Bytes().size();
         // Binary types run from 0 to 7 in this format.
         w.U8(9);
         End(w);
     },
     "invalid binary type 9 for member binary type"},
    {"UnknownRecordType",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         mark = w.Bytes().size();
         w.U8(32);
         End(w);
     },
     "record type 32 (unknown) cannot stand at the top level"},
    {"MethodCall",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         mark = w.Bytes().size();
         // A record type that the format does define, hence the name in the message, but one this
         // reader refuses.
         w.Record(RecordType::MethodCall);
         End(w);
     },
     "record type 21 (MethodCall) cannot stand at the top level"},
    {"NullAtTheTopLevel",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         mark = w.Bytes().size();
         // A null fills a member or an element, and the top level has neither.
         w.Record(RecordType::ObjectNull);
         End(w);
     },
     "record type 10 (ObjectNull) cannot stand at the top level"},
    {"UndefinedLibrary",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         ClassHeader(w, 1, "C", {{"a", BinaryType::Primitive, PrimitiveType::Int32}}, 3);
         w.I32(5);
         End(w);
         // No library record is written, so the class begins right after the 17-byte header. Its
         // value and the MessageEnd are in place, which leaves the library id as the sole fault.
         mark = 17;
     },
     "class 'C' names library id 3, which no BinaryLibrary record defines"},
    {"LibraryDefinedTwice",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         Library(w);
         mark = w.Bytes().size();
         Library(w);
         Text(w, 1, "x");
         End(w);
     },
     "library id 2 is defined twice"},
    {"ClassInAStringArray",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         Library(w);
         w.Record(RecordType::ArraySingleString);
         w.I32(1);
         w.I32(1);
         mark = w.Bytes().size();
         // The same record would be fine at the top level, so the place and not the record is at
         // fault.
         ClassHeader(w, 3, "C", {});
         End(w);
     },
     "record type 5 (ClassWithMembersAndTypes) cannot stand in a string array"},
    {"TruncatedMemberValue",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         Library(w);
         ClassHeader(w, 1, "C", {{"count", BinaryType::Primitive, PrimitiveType::Int64}});
         mark = w.Bytes().size();
         // There is no End here: its byte would count as left over and change the message from 4
         // to 5.
         w.I32(5);
     },
     "truncated member value: needs 8 bytes, 4 left (member 'count' of class 'C')"},
    {"NestedTooDeep",
     [](ByteWriter& w, std::size_t& mark) {
         Header(w);
         // Array i has one element, which is array i + 1, so record i sits at depth i. The 65th is
         // the first beyond the limit of 64, and its start is noted before it is written. Reading
         // stops there, so the arrays need no proper ending.
         for (int i = 1; i <= 100; ++i) {
             if (i == 65) mark = w.Bytes().size();
             w.Record(RecordType::ArraySingleObject);
             w.I32(i);
             w.I32(1);
         }
     },
     "records nested deeper than 64"},
};

INSTANTIATE_TEST_SUITE_P(Reader, UnreadableStream, ::testing::ValuesIn(kBadStreams),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, StringMemberMayReferenceAnEarlierString) {
    ByteWriter w;
    TwoStringsHeader(w);
    Text(w, 3, "same");
    // Member 'b' reuses the string that member 'a' has just defined inline, so both must resolve
    // to object 3.
    w.Record(RecordType::MemberReference);
    w.I32(3);
    End(w);
    const ReadResult result = ReadDocument(w.Bytes());
    ASSERT_TRUE(result) << result.error.Text();
    const ClassObject& root = RootClass(*result.document);
    EXPECT_EQ(TextOf(*result.document, root.members[0].value), "same");
    EXPECT_EQ(TextOf(*result.document, root.members[1].value), "same");
}

TEST(Reader, ResolvesReferencesToObjectsWrittenLater) {
    ByteWriter w;
    Header(w);
    Library(w);
    ClassHeader(w, 1, "C", {{"values", BinaryType::PrimitiveArray, PrimitiveType::Int32}});
    // Object 3 does not exist yet at this point; its record follows at the top level, after the
    // class is complete.
    w.Record(RecordType::MemberReference);
    w.I32(3);
    w.Record(RecordType::ArraySinglePrimitive);
    w.I32(3);
    w.I32(2);
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    w.I32(-1);
    w.I32(42);
    End(w);
    const ReadResult result = ReadDocument(w.Bytes());
    ASSERT_TRUE(result) << result.error.Text();
    const auto& root = RootClass(*result.document);
    EXPECT_EQ(root.libraryName, "Lib");
    const auto* array = result.document->FindAs<ArrayObject>(std::get<Reference>(root.members[0].value).id);
    ASSERT_NE(array, nullptr);
    std::vector<std::int32_t> values;
    ASSERT_TRUE(array->CopyTo(values));
    EXPECT_EQ(values, (std::vector<std::int32_t>{-1, 42}));
}

TEST(Reader, NullsAsMembersAndInArrays) {
    ByteWriter w;
    Header(w);
    Library(w);
    ClassHeader(w, 1, "C",
                {{"a", BinaryType::String},
                 {"b", BinaryType::String},
                 {"c", BinaryType::String},
                 {"d", BinaryType::String},
                 {"e", BinaryType::StringArray}});
    // Members in order: 'a' is a single null, the run of 2 covers 'b' and 'c', 'd' defines a
    // string, and 'e' refers to the array written after the class.
    w.Record(RecordType::ObjectNull);
    w.Record(RecordType::ObjectNullMultiple256);
    w.U8(2);
    Text(w, 3, "d");
    w.Record(RecordType::MemberReference);
    w.I32(4);
    w.Record(RecordType::ArraySingleString);
    w.I32(4);
    // 303 = a run of 300, one string reference, one single null and a run of 1, so the string
    // lands at index 300, after nulls 0 to 299.
    w.I32(303);
    w.Record(RecordType::ObjectNullMultiple);
    w.I32(300);
    w.Record(RecordType::MemberReference);
    w.I32(3);
    w.Record(RecordType::ObjectNull);
    w.Record(RecordType::ObjectNullMultiple256);
    w.U8(1);
    End(w);
    const ReadResult result = ReadDocument(w.Bytes());
    ASSERT_TRUE(result) << result.error.Text();
    const auto& root = RootClass(*result.document);
    EXPECT_EQ(root.members[0].value, Value{Null{}});
    EXPECT_EQ(root.members[1].value, Value{Null{}});
    EXPECT_EQ(root.members[2].value, Value{Null{}});
    EXPECT_EQ(TextOf(*result.document, root.members[3].value), "d");
    const auto* array = result.document->FindAs<ArrayObject>(4);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->elements.size(), 303u);
    EXPECT_EQ(array->elements[299], Value{Null{}});
    EXPECT_EQ(TextOf(*result.document, array->elements[300]), "d");
    EXPECT_EQ(array->elements[301], Value{Null{}});
    EXPECT_EQ(array->elements[302], Value{Null{}});
}

TEST(Reader, ClassWithIdReusesAnEarlierClassMetadata) {
    ByteWriter w;
    Header(w);
    Library(w);
    w.Record(RecordType::ArraySingleObject);
    w.I32(1);
    w.I32(2);
    ClassHeader(w, 3, "P", {{"x", BinaryType::Primitive, PrimitiveType::Int32}, {"name", BinaryType::String}});
    w.I32(10);
    Text(w, 4, "first");
    w.Record(RecordType::ClassWithId);
    // The first id is the new object's own, the second that of the class record whose names, types
    // and library it shares. Values follow directly: 20 for 'x' has no type byte, since the
    // metadata already gives it.
    w.I32(5);
    w.I32(3);
    w.I32(20);
    w.Record(RecordType::ObjectNull);
    End(w);
    const ReadResult result = ReadDocument(w.Bytes());
    ASSERT_TRUE(result) << result.error.Text();
    const auto* second = result.document->FindAs<ClassObject>(5);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "P");
    EXPECT_EQ(second->libraryName, "Lib");
    ASSERT_EQ(second->members.size(), 2u);
    EXPECT_EQ(second->members[0].name, "x");
    EXPECT_EQ(second->members[0].value, Value{Primitive{20}});
    EXPECT_EQ(second->members[1].value, Value{Null{}});
}

/// A root array of `copies` + 1 objects: one class of 1,000 object members, then `copies` ClassWithId records of it,
/// each costing a few bytes (its members all null, 255 to a record) and 1,000 members to build.
std::vector<std::uint8_t> ClassCopies(std::int32_t copies) {
    ByteWriter w;
    Header(w);
    Library(w);
    w.Record(RecordType::ArraySingleObject);
    w.I32(1);
    w.I32(copies + 1);
    // MemberSpec holds string_views into these strings, so the list must be complete before the
    // specs are built: growing it afterwards would move the strings and leave the views dangling.
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("m" + std::to_string(i));
    std::vector<MemberSpec> members;
    for (const std::string& name : names)
        members.push_back({name, BinaryType::Object});
    auto nulls = [&w] {
        // 1000 = 3 * 255 + 235, so four records of two bytes cover the members. With 9 bytes for
        // the ClassWithId record, a copy costs 17 bytes.
        for (int left = 1000; left > 0; left -= 255) {
            w.Record(RecordType::ObjectNullMultiple256);
            w.U8(static_cast<std::uint8_t>(std::min(left, 255)));
        }
    };
    ClassHeader(w, 2, "Big", members);
    nulls();
    for (std::int32_t i = 0; i < copies; ++i) {
        w.Record(RecordType::ClassWithId);
        // Ids 1 and 2 belong to the array and the first class object, so copies count from 3.
        w.I32(3 + i);
        w.I32(2);
        nulls();
    }
    End(w);
    return w.Bytes();
}

TEST(Reader, MemoryIsBoundedByASmallMultipleOfTheStream) {
    ReadLimits unlimitedNulls;
    // Out of the way on purpose: at the default limit the nulls would be refused first and the
    // memory bound would not be reached.
    unlimitedNulls.maxImpliedNulls = std::size_t{1} << 40;
    const auto few = ClassCopies(5);
    EXPECT_TRUE(ReadDocument(few, unlimitedNulls)) << "a stream within its bound reads";

    // About 20 bytes a copy for 1,000 members each: thousands of times its size if nothing bounded it.
    const auto many = ClassCopies(20'000);
    const ReadResult refused = ReadDocument(many, unlimitedNulls);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error.what.find("bytes of memory to read"), std::string::npos) << refused.error.Text();
    // The bound grows with the stream: a fixed base plus a number of bytes for each byte read. The
    // message must quote this exact figure.
    const std::size_t bound = unlimitedNulls.baseBuiltBytes + many.size() * unlimitedNulls.builtBytesPerStreamByte;
    EXPECT_NE(refused.error.what.find(std::to_string(bound)), std::string::npos) << refused.error.Text();
}

TEST(Reader, ClassesWhoseMemberTypesAreImplied) {
    ByteWriter w;
    Header(w);
    Library(w);
    w.Record(RecordType::ClassWithMembers);
    w.I32(1);
    w.LengthPrefixedString("Plain");
    w.I32(3);
    w.LengthPrefixedString("n");
    w.LengthPrefixedString("s");
    w.LengthPrefixedString("v");
    w.I32(kLibrary);
    // The class record gives names but no types, so a primitive value has to bring its own type
    // byte. Strings and objects are already recognisable by their record type.
    w.Record(RecordType::MemberPrimitiveTyped);
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Int16));
    w.I16(-9);
    Text(w, 3, "s");
    // This nested object is the value of 'v'. A system class record has no library id, so its
    // values follow straight after the names.
    w.Record(RecordType::SystemClassWithMembers);
    w.I32(4);
    w.LengthPrefixedString("System.Version");
    w.I32(1);
    w.LengthPrefixedString("_Major");
    w.Record(RecordType::MemberPrimitiveTyped);
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    w.I32(4);
    End(w);
    const ReadResult result = ReadDocument(w.Bytes());
    ASSERT_TRUE(result) << result.error.Text();
    const auto& root = RootClass(*result.document);
    EXPECT_FALSE(root.hasMemberTypes);
    EXPECT_EQ(root.members[0].value, Value{Primitive{std::int16_t{-9}}});
    EXPECT_EQ(TextOf(*result.document, root.members[1].value), "s");
    const auto* version = result.document->FindAs<ClassObject>(4);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->system);
    EXPECT_EQ(version->libraryName, "");
    EXPECT_EQ(version->members[0].value, Value{Primitive{4}});
}

TEST(Reader, StopsAtMessageEndAndIgnoresWhatFollows) {
    ByteWriter w;
    Header(w);
    Text(w, 1, "root");
    End(w);
    // Taken before the extra bytes are added, so it marks the end of the MessageEnd record.
    const std::size_t length = w.Bytes().size();
    // 0x05 is the type byte of a class record, so a reader that went on past the end would try to
    // parse one and fail.
    w.Raw("\x05garbage\xFF\x00\x11");
    const ReadResult result = ReadDocument(w.Bytes());
    ASSERT_TRUE(result) << result.error.Text();
    EXPECT_EQ(result.document->StreamLength(), length);
}

TEST(Reader, EveryPrimitiveTypeKeepsItsValue) {
    const Document sample = testing::SampleDocument();
    const std::vector<std::uint8_t> bytes = WriteDocument(sample);
    const ReadResult result = ReadDocument(bytes);
    ASSERT_TRUE(result) << result.error.Text();
    const auto& want = std::get<ClassObject>(*sample.Root());
    const auto& got = RootClass(*result.document);
    ASSERT_EQ(got.members.size(), want.members.size());
    for (std::size_t i = 0; i < want.members.size(); ++i) {
        SCOPED_TRACE(std::string(want.members[i].name));
        EXPECT_EQ(got.members[i].name, want.members[i].name);
        const MemberType& a = got.members[i].type;
        const MemberType& b = want.members[i].type;
        EXPECT_EQ(a.binaryType, b.binaryType);
        EXPECT_EQ(a.primitiveType, b.primitiveType);
        EXPECT_EQ(a.className, b.className);
        EXPECT_EQ(a.libraryName, b.libraryName);
        // Just primitives are compared by value. For other members the name and type checks above
        // have to do.
        if (std::holds_alternative<Primitive>(want.members[i].value)) {
            EXPECT_EQ(got.members[i].value, want.members[i].value);
        }
    }
}

TEST(Reader, TruncatedAtEveryByteFailsWithinTheInput) {
    const std::vector<std::uint8_t> bytes = WriteDocument(testing::SampleDocument());
    // MessageEnd is the last byte of a written document, so a shorter prefix cannot be complete.
    // Trying each length puts the cut inside every kind of field the sample contains, and the
    // offset must not point past the bytes given.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const ReadResult result = ReadDocument(std::span(bytes.data(), size));
        ASSERT_FALSE(result) << "a prefix of " << size << " bytes read as a document";
        EXPECT_LE(result.error.offset, size) << result.error.Text();
    }
    // Shows that the failures above came from the cut and not from the sample itself.
    EXPECT_TRUE(ReadDocument(bytes));
}

}  // namespace
}  // namespace engine::nrbf
