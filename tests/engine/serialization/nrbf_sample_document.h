/*
 * Builds one in-memory document covering a wide mix of value and object shapes, which the writer
 * tests serialize and read back. Objects go in one at a time, and the number returned for one is
 * used in references from those added after it, so strings and leaf arrays come first and the root
 * last. Several objects are referenced more than once on purpose, to show that sharing survives.
 * The round-trip test looks members and elements up by name and position, so a change here usually
 * needs a matching change there.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/serialization/nrbf_document.h"

/// A document that uses every kind of record the writer produces, for round trips and fuzzing seeds.
namespace engine::nrbf::testing {

// Fixes the stored type to a 32-bit integer. The writer compares that type with the declared one
// and refuses, for example, a 64-bit 1 in an Int32 member.
inline Value I32(std::int32_t v) {
    return Primitive{v};
}

inline Document SampleDocument() {
    Document doc;
    const std::int32_t shared = doc.Add(StringObject{"shared text"});
    // Ten UTF-8 bytes for five characters, mixing one-byte, two-byte and four-byte sequences, so a
    // length counted in characters instead of bytes would show up.
    const std::int32_t other = doc.Add(StringObject{"\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x80"});

    ArrayObject ints;
    ints.elementType = MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32);
    // Includes a negative number and the largest 32-bit value, so that sign and full width are
    // both exercised.
    ints.elements = {I32(1), I32(-2), I32(2147483647)};
    const std::int32_t intsId = doc.Add(std::move(ints));

    ArrayObject strings;  // null runs of 1, 3 and 300 around strings met before and after
    strings.elementType = MemberType::Of(BinaryType::String);
    strings.elements.push_back(Null{});
    strings.elements.push_back(Reference{shared});
    strings.elements.insert(strings.elements.end(), 3, Null{});
    strings.elements.push_back(Reference{other});
    // 300 is more than one byte can count, so this run needs the null record with a four-byte
    // count, while the run of 3 fits the one-byte form. The array ends up with 1 + 1 + 3 + 1 + 300
    // + 1 = 307 elements.
    strings.elements.insert(strings.elements.end(), 300, Null{});
    strings.elements.push_back(Reference{shared});
    const std::int32_t stringsId = doc.Add(std::move(strings));

    // The label is passed as a plain Value so that one point can refer to a string and the other
    // hold null. Name, library and member list are the same for both calls, which is what lets the
    // second point reuse the first one's class description.
    auto point = [&](std::int32_t x, std::int32_t y, Value label) {
        ClassObject p;
        p.name = "Sample.Point";
        p.libraryName = "SampleLib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
        p.members = {
            {"x", MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32), I32(x)},
            {"y", MemberType::Of(BinaryType::Primitive, PrimitiveType::Int32), I32(y)},
            {"label", MemberType::Of(BinaryType::String), label},
        };
        return doc.Add(std::move(p));
    };
    const std::int32_t first = point(1, 2, Reference{shared});
    const std::int32_t second = point(-3, 4, Null{});  // same class again: its metadata is not repeated

    ArrayObject objects;  // boxed primitives, a null, objects of a class
    objects.elementType = MemberType::Of(BinaryType::Object);
    // The element type says nothing about what is inside, so each primitive has to carry its own
    // type. The round-trip test relies on these positions: the 64-bit number at 0, the two points
    // at 2 and 3.
    objects.elements = {Primitive{std::int64_t{-5}}, Null{}, Reference{first}, Reference{second},
                        Primitive{Char{U'\u00e9'}}};
    const std::int32_t objectsId = doc.Add(std::move(objects));

    ArrayObject grid;  // two by three, row-major
    grid.elementType = MemberType::Of(BinaryType::Primitive, PrimitiveType::Double);
    grid.shape = BinaryArrayType::Rectangular;
    // The product of the lengths must equal the number of elements, here 2 * 3 = 6, or the writer
    // refuses the array.
    grid.lengths = {2, 3};
    // Multiples of one half are exact in binary, so the values can be compared for equality after
    // reading. The last one, at row 1 and column 2, has index 1 * 3 + 2 = 5 and value 2.5.
    for (int i = 0; i < 6; ++i)
        grid.elements.emplace_back(Primitive{i * 0.5});
    const std::int32_t gridId = doc.Add(std::move(grid));

    ArrayObject offset;  // one dimension starting at 5
    offset.elementType = MemberType::Of(BinaryType::Primitive, PrimitiveType::Int16);
    offset.shape = BinaryArrayType::SingleOffset;
    offset.lengths = {2};
    // With a lower bound of 5 and a length of 2, the two elements sit at indexes 5 and 6.
    offset.lowerBounds = {5};
    offset.elements = {Primitive{std::int16_t{-7}}, Primitive{std::int16_t{7}}};
    const std::int32_t offsetId = doc.Add(std::move(offset));

    ArrayObject jagged;  // an array of int arrays, one of them shared
    jagged.elementType = MemberType::Of(BinaryType::PrimitiveArray, PrimitiveType::Int32);
    jagged.shape = BinaryArrayType::Jagged;
    jagged.lengths = {3};
    // The same array fills the first and last place, so reading must give two equal references and
    // not two copies.
    jagged.elements = {Reference{intsId}, Null{}, Reference{intsId}};
    const std::int32_t jaggedId = doc.Add(std::move(jagged));

    ClassObject version;  // a framework class whose member types are implied
    version.name = "System.Version";
    version.system = true;
    version.hasMemberTypes = false;
    // The empty types go with hasMemberTypes being false: the values alone tell what the members
    // hold. The last member refers to the non-ASCII string, which the strings array uses too.
    version.members = {{"_Major", {}, I32(4)}, {"_Minor", {}, I32(2)}, {"_Note", {}, Reference{other}}};
    const std::int32_t versionId = doc.Add(std::move(version));

    ClassObject root;
    root.name = "Sample.Root";
    root.libraryName = "Sample, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    auto primitive = [](PrimitiveType type) { return MemberType::Of(BinaryType::Primitive, type); };
    // Class name and library must match the ones the point lambda sets, because this describes the
    // declared type of the root's "point" member.
    MemberType pointType = MemberType::Of(BinaryType::Class);
    pointType.className = "Sample.Point";
    pointType.libraryName = "SampleLib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    // A system class is declared by its name alone, so no library name is set here.
    MemberType versionType = MemberType::Of(BinaryType::SystemClass);
    versionType.className = "System.Version";
    // Many numbers are picked to fail if sign or width is mishandled: 200 does not fit a signed
    // byte, 4000000000 exceeds the signed 32-bit range, and the unsigned 64-bit value exceeds the
    // signed 64-bit range.
    root.members = {
        {"flag", primitive(PrimitiveType::Boolean), Primitive{true}},
        {"byte", primitive(PrimitiveType::Byte), Primitive{std::uint8_t{200}}},
        {"sbyte", primitive(PrimitiveType::SByte), Primitive{std::int8_t{-100}}},
        {"char", primitive(PrimitiveType::Char), Primitive{Char{U'\u20ac'}}},
        {"decimal", primitive(PrimitiveType::Decimal), Primitive{Decimal{"-12.50"}}},
        {"double", primitive(PrimitiveType::Double), Primitive{-0.125}},
        {"short", primitive(PrimitiveType::Int16), Primitive{std::int16_t{-30000}}},
        {"int", primitive(PrimitiveType::Int32), I32(-123456)},
        {"long", primitive(PrimitiveType::Int64), Primitive{std::int64_t{-1} << 40}},
        {"float", primitive(PrimitiveType::Single), Primitive{1.5f}},
        {"span", primitive(PrimitiveType::TimeSpan), Primitive{TimeSpan{-36000000000}}},
        {"date", primitive(PrimitiveType::DateTime), Primitive{DateTime{0x48D7'8E9B'1A2B'0000}}},
        {"ushort", primitive(PrimitiveType::UInt16), Primitive{std::uint16_t{65535}}},
        {"uint", primitive(PrimitiveType::UInt32), Primitive{std::uint32_t{4000000000u}}},
        {"ulong", primitive(PrimitiveType::UInt64), Primitive{std::uint64_t{18000000000000000000u}}},
        {"text", MemberType::Of(BinaryType::String), Reference{shared}},
        {"sameText", MemberType::Of(BinaryType::String), Reference{shared}},
        {"noText", MemberType::Of(BinaryType::String), Null{}},
        {"boxed", MemberType::Of(BinaryType::Object), Primitive{2.25}},
        {"ints", MemberType::Of(BinaryType::PrimitiveArray, PrimitiveType::Int32), Reference{intsId}},
        {"strings", MemberType::Of(BinaryType::StringArray), Reference{stringsId}},
        {"objects", MemberType::Of(BinaryType::ObjectArray), Reference{objectsId}},
        {"grid", MemberType::Of(BinaryType::Object), Reference{gridId}},
        {"offset", MemberType::Of(BinaryType::Object), Reference{offsetId}},
        {"jagged", MemberType::Of(BinaryType::Object), Reference{jaggedId}},
        {"point", pointType, Reference{first}},
        {"version", versionType, Reference{versionId}},
    };
    // Added last because its members need the numbers of the objects above.
    doc.SetRoot(doc.Add(std::move(root)));
    return doc;
}

}  // namespace engine::nrbf::testing
