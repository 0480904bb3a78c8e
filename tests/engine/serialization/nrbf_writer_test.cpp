/*
 * Checks the binary writer in three ways: against byte streams assembled by hand with the
 * low-level byte writer, by reading its output back, and by giving it documents it must refuse.
 * The hand-built streams pin down the record order, the numbering of objects and the choice of the
 * shortest encoding. The round trip first compares the bytes of a second write and then inspects
 * the decoded objects. Parameterized suites cover the length prefixes, the runs of nulls and the
 * refused documents, so a new case there is one more entry in a table.
 */
#include "engine/serialization/nrbf_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/serialization/nrbf_byte_writer.h"
#include "engine/serialization/nrbf_reader.h"
#include "tests/engine/serialization/nrbf_sample_document.h"

namespace engine::nrbf {
namespace {

using testing::I32;

// Takes plain ints so that the tables can list hex literals without casts. The conversion keeps
// the low eight bits, so the values given must lie between 0 and 255.
std::vector<std::uint8_t> Prefix(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// The fields are the root's number 1, a header number of -1, and format version 1.0. Expected
// streams that start with this must therefore give their root object the number 1.
void Header(ByteWriter& w) {
    w.Record(RecordType::SerializedStreamHeader);
    w.I32(1);
    w.I32(-1);
    w.I32(1);
    w.I32(0);
}

// A string length in bytes and the exact prefix the writer must put before the text.
struct LengthCase {
    std::size_t length;
    std::vector<std::uint8_t> prefix;
};

class LengthPrefix : public ::testing::TestWithParam<LengthCase> {};

// The prefix holds seven bits of the length per byte, lowest bits first, with the top bit set
// while more bytes follow. For 128 the low seven bits are 0, giving 0x80, and the remaining 1
// gives 0x01.
TEST_P(LengthPrefix, IsSevenBitEncodedAndReadsBack) {
    const std::string text(GetParam().length, 'x');
    ByteWriter w;
    w.LengthPrefixedString(text);
    const std::vector<std::uint8_t>& bytes = w.Bytes();
    // Stops the test here if the size is wrong, because the range built next assumes that the
    // output is at least as long as the prefix.
    ASSERT_EQ(bytes.size(), GetParam().prefix.size() + text.size());
    EXPECT_EQ(
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(GetParam().prefix.size())),
        GetParam().prefix);

    Document doc;
    doc.SetRoot(doc.Add(StringObject{text}));
    const ReadResult read = ReadDocument(WriteDocument(doc));
    ASSERT_TRUE(read) << read.error.Text();
    // The string is the root and so has number 1 in the stream. Comparing sizes keeps a failure on
    // the two-megabyte case from printing the whole text.
    EXPECT_EQ(read.document->FindAs<StringObject>(1)->value.size(), text.size());
}

// Zero, then lengths on both sides of the points where the prefix grows: 127 and 128, 16383 and
// 16384, and 2097152, which is 2 to the 21st and the first length to need four bytes.
INSTANTIATE_TEST_SUITE_P(Writer, LengthPrefix,
                         ::testing::Values(LengthCase{0, Prefix({0x00})}, LengthCase{127, Prefix({0x7F})},
                                           LengthCase{128, Prefix({0x80, 0x01})},
                                           LengthCase{16383, Prefix({0xFF, 0x7F})},
                                           LengthCase{16384, Prefix({0x80, 0x80, 0x01})},
                                           LengthCase{2097152, Prefix({0x80, 0x80, 0x80, 0x01})}));

// Pins the numbering, which is independent of the numbers in the document. The writer numbers
// things as it meets them: root 1, library 2, "hi" 3, the three arrays 4 to 6. In the document
// "hi" was 1 and the root came last.
TEST(Writer, WritesAClassTheWayBinaryFormatterDoes) {
    Document doc;
    const std::int32_t hi = doc.Add(StringObject{"hi"});
    const std::int32_t yo = doc.Add(StringObject{"yo"});
    ArrayObject values;
    values.elementType = MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32);
    values.elements = {I32(1), I32(2)};
    ArrayObject strings;
    strings.elementType = MemberType::Of(BinaryType::String);
    strings.elements = {Reference{hi}, Null{}, Reference{yo}};
    ArrayObject flags;
    flags.elementType = MemberType::Of(BinaryType::Primitive, PrimitiveType::Boolean);
    flags.elements = {Primitive{true}};
    ClassObject root;
    root.name = "C";
    root.libraryName = "L";
    // A braced list is evaluated left to right, so the arrays are added to the document in member
    // order.
    root.members = {
        {"n", MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32), I32(7)},
        {"a", MemberType::Of(BinaryType::String), Reference{hi}},
        {"b", MemberType::Of(BinaryType::String), Reference{hi}},
        {"vals", MemberType::Of(BinaryType::PrimitiveArray, PrimitiveType::Int32),
         Reference{doc.Add(std::move(values))}},
        {"strs", MemberType::Of(BinaryType::StringArray), Reference{doc.Add(std::move(strings))}},
        {"flags", MemberType::Of(BinaryType::PrimitiveArray, PrimitiveType::Boolean),
         Reference{doc.Add(std::move(flags))}},
    };
    doc.SetRoot(doc.Add(std::move(root)));

    ByteWriter w;
    Header(w);
    w.Record(RecordType::BinaryLibrary);
    w.I32(2);
    w.LengthPrefixedString("L");
    w.Record(RecordType::ClassWithMembersAndTypes);
    w.I32(1);
    w.LengthPrefixedString("C");
    w.I32(6);
    for (const char* name : {"n", "a", "b", "vals", "strs", "flags"})
        w.LengthPrefixedString(name);
    // The type bytes of all members come first, in one block, and the extra type details follow in
    // a second block.
    for (BinaryType type : {BinaryType::Primitive, BinaryType::String, BinaryType::String, BinaryType::PrimitiveArray,
                            BinaryType::StringArray, BinaryType::PrimitiveArray}) {
        w.U8(static_cast<std::uint8_t>(type));
    }
    // Details for "n", "vals" and "flags" in that order. The string members and the string array
    // need none, so they are skipped and not filled with a placeholder.
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Boolean));
    // Closes the class description with the number given to library "L" above.
    w.I32(2);
    // A member declared as primitive is written as its bare value, with no record type in front.
    w.I32(7);                                  // n
    w.Record(RecordType::BinaryObjectString);  // a: the string in place
    w.I32(3);
    w.LengthPrefixedString("hi");
    // b: the string just met again, which takes no new number; then the arrays, written after the class.
    for (std::int32_t id : {3, 4, 5, 6}) {
        // The 3 is member "b", pointing back to "hi". The 4, 5 and 6 point forward to arrays that
        // have not been written yet, so their numbers are reserved at this point.
        w.Record(RecordType::MemberReference);
        w.I32(id);
    }
    // The waiting arrays follow in the order in which the class referred to them.
    w.Record(RecordType::ArraySinglePrimitive);
    w.I32(4);
    w.I32(2);
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    w.I32(1);
    w.I32(2);
    w.Record(RecordType::ArraySingleString);
    w.I32(5);
    w.I32(3);
    w.Record(RecordType::MemberReference);  // meeting "hi" again after other objects uses up number 7
    w.I32(3);
    w.Record(RecordType::ObjectNull);
    w.Record(RecordType::BinaryObjectString);
    // Follows from the skipped 7: the next new object after the repeated "hi" gets 8.
    w.I32(8);
    w.LengthPrefixedString("yo");
    w.Record(RecordType::ArraySinglePrimitive);
    w.I32(6);
    w.I32(1);
    w.U8(static_cast<std::uint8_t>(PrimitiveType::Boolean));
    w.U8(1);
    w.Record(RecordType::MessageEnd);

    EXPECT_EQ(WriteDocument(doc), w.Bytes());
}

// The length of a run of nulls and the bytes expected for the run alone, without the array header.
struct NullRunCase {
    std::size_t count;
    std::vector<std::uint8_t> encoding;
};

class NullRun : public ::testing::TestWithParam<NullRunCase> {};

// The array consists of nulls alone, so whatever lies between its header and the end record is the
// encoding of the run.
TEST_P(NullRun, TakesTheShortestRecord) {
    Document doc;
    ArrayObject array;
    array.elementType = MemberType::Of(BinaryType::String);
    array.elements.assign(GetParam().count, Null{});
    doc.SetRoot(doc.Add(std::move(array)));

    ByteWriter w;
    Header(w);
    w.Record(RecordType::ArraySingleString);
    w.I32(1);
    w.I32(static_cast<std::int32_t>(GetParam().count));
    // The expected bytes are copied in raw, so the record codes in the table are checked as
    // numbers and not through the enum the writer also uses.
    for (std::uint8_t b : GetParam().encoding)
        w.U8(b);
    w.Record(RecordType::MessageEnd);
    EXPECT_EQ(WriteDocument(doc), w.Bytes());
}

// A single null takes one byte. Runs of 2 to 255 add a one-byte count, and from 256 on the count
// takes four bytes, lowest first, so 256 becomes 00 01 00 00.
INSTANTIATE_TEST_SUITE_P(Writer, NullRun,
                         ::testing::Values(NullRunCase{1, Prefix({0x0A})}, NullRunCase{2, Prefix({0x0D, 0x02})},
                                           NullRunCase{255, Prefix({0x0D, 0xFF})},
                                           NullRunCase{256, Prefix({0x0E, 0x00, 0x01, 0x00, 0x00})}));

// Equal bytes after a second write show that reading lost nothing the writer uses. The checks that
// follow look at the decoded objects themselves, since a matching mistake in reader and writer
// could still give equal bytes.
TEST(Writer, RoundTripKeepsEveryKindOfObject) {
    const std::vector<std::uint8_t> bytes = WriteDocument(testing::SampleDocument());
    const ReadResult read = ReadDocument(bytes);
    ASSERT_TRUE(read) << read.error.Text();
    EXPECT_EQ(WriteDocument(*read.document), bytes);

    const Document& doc = *read.document;
    const auto& root = std::get<ClassObject>(*doc.Root());
    // Follows a member's reference to the object it names. std::get throws if the member holds
    // something other than a reference, which fails the test.
    auto object = [&](std::string_view member) { return doc.Find(std::get<Reference>(root.Find(member)->value).id); };
    // Compares references, not text: both members must still name the same string object.
    EXPECT_EQ(std::get<Reference>(root.Find("text")->value), std::get<Reference>(root.Find("sameText")->value));
    EXPECT_EQ(root.Find("noText")->value, Value{Null{}});
    EXPECT_EQ(root.Find("boxed")->value, Value{Primitive{2.25}});

    const auto& strings = std::get<ArrayObject>(*object("strings"));
    ASSERT_EQ(strings.elements.size(), 307u);
    EXPECT_EQ(strings.elements[0], Value{Null{}});
    // Index 1 and the last index, 306, both refer to the shared string. Were a null run decoded
    // one short or one long, these positions would shift.
    EXPECT_EQ(strings.elements[1], strings.elements[306]);
    EXPECT_EQ(strings.elements[305], Value{Null{}});

    const auto& objects = std::get<ArrayObject>(*object("objects"));
    ASSERT_EQ(objects.elements.size(), 5u);
    EXPECT_EQ(objects.elements[0], Value{Primitive{std::int64_t{-5}}});
    const auto* second = doc.FindAs<ClassObject>(std::get<Reference>(objects.elements[3]).id);
    ASSERT_NE(second, nullptr);
    // The stream does not repeat the class description for the second point, so its name and
    // members have to come from the first one.
    EXPECT_EQ(second->name, "Sample.Point");
    EXPECT_EQ(second->members[0].value, I32(-3));
    // The point reached through the root and the one in the array must be one object.
    EXPECT_EQ(std::get<Reference>(root.Find("point")->value), std::get<Reference>(objects.elements[2]));

    const auto& grid = std::get<ArrayObject>(*object("grid"));
    EXPECT_EQ(grid.shape, BinaryArrayType::Rectangular);
    EXPECT_EQ(grid.lengths, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(grid.At(5), Value{Primitive{2.5}});
    const auto& offset = std::get<ArrayObject>(*object("offset"));
    EXPECT_EQ(offset.lowerBounds, (std::vector<std::int32_t>{5}));
    const auto& jagged = std::get<ArrayObject>(*object("jagged"));
    EXPECT_EQ(jagged.elements[0], jagged.elements[2]);
    EXPECT_EQ(jagged.elementType, MemberType::Of(BinaryType::PrimitiveArray, PrimitiveType::Int32));

    const auto& version = std::get<ClassObject>(*object("version"));
    EXPECT_TRUE(version.system);
    EXPECT_FALSE(version.hasMemberTypes);
    // Member 2 is "_Note". Its class carries no member types, so the reader has to recognize the
    // string from the record itself.
    EXPECT_EQ(std::get<StringObject>(*doc.Find(std::get<Reference>(version.members[2].value).id)).value,
              "\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x80");
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation. The error is a piece of the expected message, not all of it.
struct BadDocument {
    const char* name;
    std::function<void(Document&)> build;
    const char* error;
};

class UnwritableDocument : public ::testing::TestWithParam<BadDocument> {};

// Passes when std::invalid_argument is thrown with the expected text. Writing without an
// exception, or throwing another type, fails the test.
TEST_P(UnwritableDocument, IsRefused) {
    Document doc;
    GetParam().build(doc);
    try {
        WriteDocument(doc);
        FAIL() << "wrote the document";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

// The smallest class that can carry a type and value which do not agree.
ClassObject OneMember(MemberType type, Value value) {
    ClassObject root;
    root.name = "C";
    root.libraryName = "L";
    root.members = {{"m", type, value}};
    return root;
}

const BadDocument kBadDocuments[] = {
    {"NoRoot", [](Document&) {}, "root object id 0 is missing"},
    {"MissingReference",
     [](Document& doc) { doc.SetRoot(doc.Add(OneMember(MemberType::Of(BinaryType::String), Reference{99}))); },
     "reference to missing object id 99"},
    {"PrimitiveMemberWithoutAPrimitive",
     [](Document& doc) {
         // Null is no substitute for a number: a primitive member has to hold a primitive.
         doc.SetRoot(doc.Add(OneMember(MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32), Null{})));
     },
     "m is declared Int32 but holds another value"},
    {"PrimitiveMemberOfAnotherType",
     [](Document& doc) {
         // The value 1 would fit in 32 bits, but the stored type decides, not the size of the
         // number.
         doc.SetRoot(doc.Add(
             OneMember(MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32), Primitive{std::int64_t{1}})));
     },
     "m is declared Int32 but holds another value"},
    {"LengthsUnlikeTheElements",
     [](Document& doc) {
         ArrayObject grid;
         grid.elementType = MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32);
         grid.shape = BinaryArrayType::Rectangular;
         grid.lengths = {2, 3};
         // One element fewer than the 2 * 3 = 6 that the lengths call for.
         grid.elements.assign(5, I32(0));
         doc.SetRoot(doc.Add(std::move(grid)));
     },
     "array lengths give 6 elements, it holds 5"},
};

INSTANTIATE_TEST_SUITE_P(Writer, UnwritableDocument, ::testing::ValuesIn(kBadDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::nrbf
