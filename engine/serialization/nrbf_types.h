#pragma once

#include <cstddef>
#include <cstdint>

/// The enumerations of the MS-NRBF binary serialization format, with their wire values.
namespace engine::nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

/// How a member's or an array element's type is described.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

/// `None` is ours (wire value 0 is unused): a type that carries no primitive type.
enum class PrimitiveType : std::uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

/// The wire name of a value ("ClassWithMembersAndTypes", "Int32", ...), or nullptr for a value the format lacks.
const char* ToString(RecordType type);
const char* ToString(BinaryType type);
const char* ToString(PrimitiveType type);
const char* ToString(BinaryArrayType type);

/// True for the primitive types that a primitive member or array element may carry (not None, Null or String).
bool IsValuePrimitive(PrimitiveType type);
/// Bytes of a fixed-size primitive value; 0 for Char and Decimal, whose encodings vary in length.
std::size_t FixedSize(PrimitiveType type);

}  // namespace engine::nrbf
