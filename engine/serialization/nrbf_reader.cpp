/*
 * Parses an MS-NRBF byte stream into a Document, or reports the first failure with its byte
 * offset. ReadDocument runs a DocumentReader, which checks the header, then dispatches on one
 * record type byte after another until MessageEnd. Objects nested in members or elements are read
 * by recursion, stored as entries of their own and replaced by a Reference. What can depend on
 * later records, such as references, the root and library names, is checked or resolved in Finish
 * once all entries exist. Budgets for nesting, implied nulls and built memory are shared by the
 * whole read, because a few stream bytes can ask for a lot of memory.
 */
#include "engine/serialization/nrbf_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/serialization/nrbf_utf8.h"

namespace engine::nrbf {

namespace {

// Carries the message and the stream offset from the point of failure up to ReadDocument, through
// however many nested reads are active.
struct Failure {
    std::string what;
    std::size_t offset;
};

// Takes the raw byte rather than the enum, since it also has to describe values that are no known
// record type.
std::string RecordName(std::uint8_t type) {
    const char* name = ToString(static_cast<RecordType>(type));
    return "record type " + std::to_string(type) + " (" + (name != nullptr ? name : "unknown") + ")";
}

// The five class records occupy the consecutive codes 1 to 5, ClassWithId being 1.
bool IsClassRecord(std::uint8_t type) {
    return type >= 1 && type <= 5;
}
// The three single-dimension array records have consecutive codes; BinaryArray lies apart from
// them and is tested on its own.
bool IsArrayRecord(std::uint8_t type) {
    return type == static_cast<std::uint8_t>(RecordType::BinaryArray) ||
           (type >= static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive) &&
            type <= static_cast<std::uint8_t>(RecordType::ArraySingleString));
}

}  // namespace

/// One pass over the stream; any failure throws a Failure that ReadDocument turns into a ReadError.
class DocumentReader {
public:
    /// Copies `bytes` into the document, whose views then point into that copy.
    DocumentReader(Document& document, std::span<const std::uint8_t> bytes, const ReadLimits& limits)
        : doc_(document),
          size_(bytes.size()),
          limits_(limits),
          impliedNullsLeft_(limits.maxImpliedNulls),
          builtBytesLeft_(limits.baseBuiltBytes + bytes.size() * limits.builtBytesPerStreamByte) {
        // Views taken while reading point into this heap block. Moving the document moves only the
        // pointer to it, so the views stay valid afterwards.
        document.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
        if (!bytes.empty()) std::memcpy(document.bytes_.get(), bytes.data(), bytes.size());
        data_ = document.bytes_.get();
        // Rough counts for this size of stream, so that the lists seldom grow while reading.
        document.entries_.reserve(std::min<std::size_t>(bytes.size() / 24 + 4, 1 << 14));
        // A guess from the stream's size, capped at 16384 entries so that a large input does not
        // reserve in proportion to its length.
        references_.reserve(std::min<std::size_t>(bytes.size() / 16 + 4, 1 << 14));
    }

    // The header must come first and Finish last, since Finish needs the complete list of entries.
    // Nested records are consumed inside ReadClass and ReadArray, so this loop sees the top-level
    // ones only.
    void Read() {
        ReadHeader();
        for (;;) {
            // Offset of the record's type byte, kept because pos_ has moved on by the time an
            // error is reported or the entry is stored.
            const std::size_t at = pos_;
            if (pos_ == size_) Fail("stream ends before MessageEnd", at);
            const std::uint8_t type = U8("record type");
            // Reading stops here, and bytes after MessageEnd are not looked at.
            if (type == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
            if (type == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                ReadLibrary();
            } else if (type == static_cast<std::uint8_t>(RecordType::BinaryObjectString)) {
                ReadString(at);
            } else if (IsClassRecord(type)) {
                ReadClass(static_cast<RecordType>(type), at);
            } else if (IsArrayRecord(type)) {
                ReadArray(static_cast<RecordType>(type), at);
            } else {
                Fail(RecordName(type) + " cannot stand at the top level of a stream", at);
            }
        }
        // pos_ is already past the MessageEnd byte, so the length includes it.
        doc_.streamLength_ = pos_;
        Finish();
    }

private:
    // A MemberReference waiting for Finish, because its target may come later in the stream. The
    // offset lets a missing target be reported where it was named.
    struct PendingReference {
        std::int32_t id;
        std::size_t offset;
    };

    // Bounds the recursion from ReadClass and ReadArray through ReadValueRecord and back, and with
    // it the use of the call stack. The destructor gives the level back on leaving the record.
    struct DepthGuard {
        DocumentReader& reader;
        DepthGuard(DocumentReader& r, std::size_t at) : reader(r) {
            if (++reader.depth_ > reader.limits_.maxDepth) {
                reader.Fail("records nested deeper than " + std::to_string(reader.limits_.maxDepth), at);
            }
        }
        ~DepthGuard() { --reader.depth_; }
    };

    // Names the member being read, if there is one, so that an error deep in the data can be
    // located. The context is copied into the message, not kept as a view.
    [[noreturn]] void Fail(std::string what, std::size_t at) const {
        if (!contextMember_.empty()) {
            what += " (member '" + std::string(contextMember_) + "' of class '" + std::string(contextClass_) + "')";
        }
        throw Failure{std::move(what), at};
    }

    // Cannot wrap around, because pos_ is only advanced after a check that the bytes are there.
    std::size_t Left() const { return size_ - pos_; }

    // Compares with the bytes left instead of adding count to pos_, which could overflow for a
    // huge count.
    void Need(std::size_t count, const char* what) const {
        if (Left() < count) [[unlikely]]
            Truncated(count, what);
    }

    /// Kept out of line so that the checks stay small enough to inline.
    [[noreturn]] __attribute__((noinline, cold)) void Truncated(std::size_t count, const char* what) const {
        Fail(std::string("truncated ") + what + ": needs " + std::to_string(count) + " bytes, " +
                 std::to_string(Left()) + " left",
             pos_);
    }

    // `count` must be at most 8, the size of `value`.
    std::uint64_t Fixed(std::size_t count, const char* what) {
        Need(count, what);
        std::uint64_t value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Filling the low bytes of a zeroed integer yields the value on a little-endian host
            // only; other hosts take the shifting loop.
            std::memcpy(&value, data_ + pos_, count);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                value |= std::uint64_t{data_[pos_ + i]} << (8 * i);
        }
        pos_ += count;
        return value;
    }

    std::uint8_t U8(const char* what) {
        Need(1, what);
        return data_[pos_++];
    }

    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Fixed(4, what))); }

    /// A non-negative Int32 count or length.
    std::int32_t Count(const char* what) {
        // Remembered so that the error points at the number itself and not behind it.
        const std::size_t at = pos_;
        const std::int32_t value = I32(what);
        if (value < 0) Fail(std::string("negative ") + what + " " + std::to_string(value), at);
        return value;
    }

    // Zero is refused as the id of an object, but negative ids are accepted; they make
    // RebuildIndex use its sorted list.
    std::int32_t ObjectId(const char* what) {
        const std::size_t at = pos_;
        const std::int32_t id = I32(what);
        if (id == 0) Fail(std::string("invalid ") + what + " 0", at);
        return id;
    }

    // Returns a view into the document's copy of the stream, so no text is copied. The length
    // prefix holds seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300.
    std::string_view String(const char* what) {
        const std::size_t at = pos_;
        std::uint32_t length = 0;
        if (pos_ < size_ && data_[pos_] < 0x80) {
            length = data_[pos_++];  // the usual one-byte length
        } else {
            for (int i = 0;; ++i) {
                const std::uint8_t b = U8(what);
                // The fifth byte supplies bits 28 to 30, so its largest value is 7. The test also
                // refuses a set continuation bit there, which ends the loop after five bytes at
                // the latest.
                if (i == 4 && b > 0x07) Fail(std::string("length of ") + what + " is larger than 2^31-1", at);
                length |= std::uint32_t{b & 0x7Fu} << (7 * i);
                if ((b & 0x80) == 0) break;
            }
        }
        // Must precede the UTF-8 checks, which read `length` bytes from pos_.
        Need(length, what);
        // The ASCII test comes first, so plain ASCII text skips the search for an invalid
        // sequence.
        if (!IsAscii(data_ + pos_, length)) {
            const std::size_t bad = FirstInvalidUtf8(data_ + pos_, length);
            // `bad` counts from the start of the text, so adding pos_ gives the offset of the
            // offending byte in the stream.
            if (bad != length) Fail(std::string(what) + " is not valid UTF-8", pos_ + bad);
        }
        std::string_view text(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return text;
    }

    PrimitiveType ReadPrimitiveType(const char* what) {
        const std::size_t at = pos_;
        const std::uint8_t b = U8(what);
        const auto type = static_cast<PrimitiveType>(b);
        if (!IsValuePrimitive(type)) Fail("invalid primitive type " + std::to_string(b) + " for " + what, at);
        return type;
    }

    BinaryType ReadBinaryType(const char* what) {
        const std::size_t at = pos_;
        const std::uint8_t b = U8(what);
        // PrimitiveArray is the highest code and the byte is unsigned, so one comparison covers
        // the whole range.
        if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
            Fail("invalid binary type " + std::to_string(b) + " for " + what, at);
        }
        return static_cast<BinaryType>(b);
    }

    // Reads what follows a binary type, which differs by type: a primitive type, a class name, or
    // a class name with a library id. The other types have nothing to read. The library's name is
    // filled in by Finish.
    void ReadAdditionalInfo(MemberType& type) {
        switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                type.primitiveType = ReadPrimitiveType("member type");
                break;
            case BinaryType::SystemClass:
                type.className = String("member class name");
                break;
            case BinaryType::Class:
                type.className = String("member class name");
                type.libraryId = I32("member class library id");
                break;
            default:
                break;
        }
    }

    // Decimal and Char vary in length and are handled first; the rest goes through DecodeFixed. On
    // return pos_ stands just behind the value.
    Primitive ReadPrimitive(PrimitiveType type, const char* what) {
        if (type == PrimitiveType::Decimal) return Decimal{String(what)};
        if (type == PrimitiveType::Char) {
            Need(1, what);
            char32_t code = 0;
            // Passing the bytes left keeps the decoder from running past the end when a multi-byte
            // character is cut off. A length of 0 means the bytes form no valid character.
            const std::size_t length = DecodeUtf8(data_ + pos_, Left(), code);
            if (length == 0) Fail(std::string(what) + ": Char is not valid UTF-8", pos_);
            pos_ += length;
            return Char{code};
        }
        const std::size_t size = FixedSize(type);
        if (size == 0) Fail("invalid primitive type " + std::to_string(static_cast<int>(type)) + " for " + what, pos_);
        Need(size, what);
        const Primitive value = DecodeFixed(type, data_ + pos_);
        pos_ += size;
        return value;
    }

    // An ObjectNullMultiple record takes 5 bytes but can stand for up to 2^31-1 values, so the
    // nulls of all runs are drawn from one allowance for the stream.
    void TakeImpliedNulls(std::size_t count, std::size_t at) {
        if (count > impliedNullsLeft_) {
            Fail("null runs stand for more than " + std::to_string(limits_.maxImpliedNulls) + " values", at);
        }
        impliedNullsLeft_ -= count;
    }

    /// A value written as a record: a null (`run` nulls for the multiple forms), a reference, a boxed primitive, or an
    /// object written inline (returned as a reference to it). `stringsOnly` limits it to what a string array holds.
    Value ReadValueRecord(bool stringsOnly, std::size_t& run) {
        // Each form but the two multiple-null records stands for one value, so they leave this as
        // it is.
        run = 1;
        for (;;) {
            const std::size_t at = pos_;
            const std::uint8_t type = U8("value record type");
            switch (static_cast<RecordType>(type)) {
                // Library records may precede the value they belong to. They are stored, and the
                // loop goes on to the next record with a new start offset.
                case RecordType::BinaryLibrary:
                    ReadLibrary();
                    continue;
                case RecordType::ObjectNull:
                    return Null{};
                case RecordType::ObjectNullMultiple256: {
                    run = U8("null count");
                    // A run of 0 would let the callers' loops go round without filling a member or
                    // element.
                    if (run == 0) Fail("ObjectNullMultiple256 with a null count of 0", at);
                    TakeImpliedNulls(run, at);
                    return Null{};
                }
                case RecordType::ObjectNullMultiple: {
                    const std::int32_t count = Count("null count");
                    if (count == 0) Fail("ObjectNullMultiple with a null count of 0", at);
                    run = static_cast<std::size_t>(count);
                    TakeImpliedNulls(run, at);
                    return Null{};
                }
                case RecordType::MemberReference: {
                    const std::int32_t id = I32("reference id");
                    // The list of pending references grows with the stream too, so it counts
                    // against the same memory bound as the objects.
                    Charge(1, sizeof(PendingReference), at);
                    references_.push_back(PendingReference{id, at});
                    return Reference{id};
                }
                case RecordType::BinaryObjectString:
                    // An inline string becomes an entry of its own, and the value only refers to
                    // it by id.
                    return Reference{ReadString(at)};
                default:
                    break;
            }
            // Nulls, references, strings and libraries have been dealt with above, so whatever
            // arrives here is not allowed in a string array.
            if (stringsOnly) Fail(RecordName(type) + " cannot stand in a string array", at);
            if (type == static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped)) {
                const PrimitiveType primitive = ReadPrimitiveType("boxed primitive type");
                return ReadPrimitive(primitive, "boxed primitive value");
            }
            // The nested object is read completely, including its own nested objects, before its
            // id is returned.
            if (IsClassRecord(type)) return Reference{ReadClass(static_cast<RecordType>(type), at)};
            if (IsArrayRecord(type)) return Reference{ReadArray(static_cast<RecordType>(type), at)};
            Fail(RecordName(type) + " cannot stand for a value", at);
        }
    }

    /// Counts `count` values of `each` bytes against the memory bound before they are built.
    void Charge(std::size_t count, std::size_t each, std::size_t at) {
        // Dividing first avoids an overflow in count * each. With 100 bytes left and 48 each, 100
        // / 48 is 2, so a count of 3 is set to 101 bytes and fails the test below.
        const std::size_t bytes = count > builtBytesLeft_ / (each == 0 ? 1 : each) ? builtBytesLeft_ + 1 : count * each;
        if (bytes > builtBytesLeft_) {
            Fail("the stream would take more than " +
                     std::to_string(limits_.baseBuiltBytes + size_ * limits_.builtBytesPerStreamByte) +
                     " bytes of memory to read",
                 at);
        }
        builtBytesLeft_ -= bytes;
    }

    // Callers add an object after its contents have been read, so nested objects get earlier
    // positions than the object containing them. Repeated ids are not noticed here but in Finish.
    std::int32_t AddEntry(std::int32_t id, std::size_t at, Object&& object) {
        Charge(1, sizeof(Entry), at);
        doc_.entries_.push_back(Entry{id, at, std::move(object)});
        return id;
    }

    std::int32_t ReadString(std::size_t at) {
        const std::int32_t id = ObjectId("string object id");
        const std::string_view value = String("string value");
        return AddEntry(id, at, StringObject{value});
    }

    void ReadLibrary() {
        // The type byte has just been consumed, so the record starts one byte back.
        const std::size_t at = pos_ - 1;
        const std::int32_t id = I32("library id");
        const std::string_view name = String("library name");
        doc_.libraries_.emplace_back(id, name);
        // Appended in step with doc_.libraries_, so one index serves both lists.
        libraryOffsets_.push_back(at);
    }

    // A class record either brings its own description (name, members, types) or, as ClassWithId,
    // borrows that of an earlier class object. In both cases the member values follow, and
    // ReadMembers reads them by the types set here.
    std::int32_t ReadClass(RecordType type, std::size_t at) {
        DepthGuard depth(*this, at);
        ClassObject object;
        std::int32_t id = 0;
        if (type == RecordType::ClassWithId) {
            id = ObjectId("object id");
            const std::int32_t metadataId = I32("metadata id");
            const auto it = classMetadata_.find(metadataId);
            if (it == classMetadata_.end()) {
                Fail("ClassWithId names metadata id " + std::to_string(metadataId) +
                         ", which no earlier class record defines",
                     at);
            }
            // The reference points into the entries, which may be reallocated when ReadMembers
            // adds nested objects. Everything needed is therefore copied before that call.
            const auto& metadata = std::get<ClassObject>(doc_.entries_[it->second].object);
            object.name = metadata.name;
            object.libraryId = metadata.libraryId;
            object.system = metadata.system;
            object.hasMemberTypes = metadata.hasMemberTypes;
            Charge(metadata.members.size(), sizeof(Member), at);
            object.members.reserve(metadata.members.size());
            // Only names and types are taken over; the values of the earlier object are replaced
            // by Null until ReadMembers fills them.
            for (const Member& m : metadata.members)
                object.members.push_back(Member{m.name, m.type, Null{}});
        } else {
            id = ObjectId("object id");
            object.name = String("class name");
            const std::size_t countAt = pos_;
            const auto count = static_cast<std::size_t>(Count("member count"));
            // Each member name takes at least its length byte, so a count above the bytes left
            // cannot be right. This stops it before anything is allocated for it.
            if (count > Left()) {
                Fail("member count " + std::to_string(count) + " exceeds the " + std::to_string(Left()) + " bytes left",
                     countAt);
            }
            Charge(count, sizeof(Member), countAt);
            object.members.resize(count);
            for (Member& member : object.members)
                member.name = String("member name");
            object.system =
                type == RecordType::SystemClassWithMembers || type == RecordType::SystemClassWithMembersAndTypes;
            object.hasMemberTypes =
                type == RecordType::ClassWithMembersAndTypes || type == RecordType::SystemClassWithMembersAndTypes;
            // Without types in the record, the members keep the default binary type Object, which
            // makes ReadMembers read each value as a record.
            if (object.hasMemberTypes) {
                // The stream lists the binary types of all members first and their additional
                // information afterwards, so this takes two loops.
                for (Member& member : object.members)
                    member.type.binaryType = ReadBinaryType("member binary type");
                for (Member& member : object.members)
                    ReadAdditionalInfo(member.type);
            }
            // A system class carries no library id, and reading one would shift everything that
            // follows by four bytes.
            if (!object.system) object.libraryId = I32("library id");
        }
        ReadMembers(object);
        // Taken after ReadMembers, because nested objects have added entries by then; this is the
        // position AddEntry is about to fill.
        const std::size_t position = doc_.entries_.size();
        AddEntry(id, at, Object{std::move(object)});
        // ClassWithId records are registered as well, so a later record may name one of them as
        // its metadata. For a repeated id, emplace keeps the first position.
        classMetadata_.emplace(id, position);
        return id;
    }

    // Primitive members are stored as bare values without a record type; the others come as
    // records. The context for error messages is set anew for each member, since reading a nested
    // class changes it and then puts back the outer one.
    void ReadMembers(ClassObject& object) {
        const std::string_view outerClass = contextClass_;
        const std::string_view outerMember = contextMember_;
        std::vector<Member>& members = object.members;
        for (std::size_t i = 0; i < members.size();) {
            Member& member = members[i];
            contextClass_ = object.name;
            contextMember_ = member.name;
            if (member.type.binaryType == BinaryType::Primitive) {
                member.value = ReadPrimitive(member.type.primitiveType, "member value");
                ++i;
                continue;
            }
            const std::size_t at = pos_;
            std::size_t run = 1;
            Value value = ReadValueRecord(false, run);
            // With 5 members and i at 3, a run of 2 fits and a run of 3 is refused; without this
            // test the loop below would write past the end.
            if (run > members.size() - i) {
                Fail("null run of " + std::to_string(run) + " covers more than the " +
                         std::to_string(members.size() - i) + " members left",
                     at);
            }
            // Advances i by the whole run. A run above 1 always consists of nulls, so copying one
            // value is enough.
            for (std::size_t r = 0; r < run; ++r)
                members[i++].value = value;
        }
        // Back to the enclosing member, or to empty views at the top level, so later errors do not
        // name a member that is already finished.
        contextClass_ = outerClass;
        contextMember_ = outerMember;
    }

    // The single-dimension records supply only a length and, for primitives, an element type.
    // BinaryArray supplies shape, rank, lengths, optional lower bounds and element type, in that
    // order. Both then share ReadElements.
    std::int32_t ReadArray(RecordType type, std::size_t at) {
        DepthGuard depth(*this, at);
        ArrayObject array;
        const std::int32_t id = ObjectId("array id");
        std::size_t count = 0;
        if (type == RecordType::BinaryArray) {
            const std::size_t shapeAt = pos_;
            const std::uint8_t shape = U8("array shape");
            if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
                Fail("invalid binary array type " + std::to_string(shape), shapeAt);
            }
            array.shape = static_cast<BinaryArrayType>(shape);
            const std::size_t rankAt = pos_;
            const std::int32_t rank = Count("array rank");
            if (rank < 1 || rank > 32) Fail("array rank " + std::to_string(rank) + " is outside 1 to 32", rankAt);
            array.lengths.resize(static_cast<std::size_t>(rank));
            // Both factors stay below 2^31, so the 64-bit product cannot overflow before the test
            // after each step refuses it. Lengths 3 and 4 give 12 elements; a length of 0 makes
            // the array empty.
            std::uint64_t product = 1;
            for (std::int32_t& length : array.lengths) {
                length = Count("array length");
                product *= static_cast<std::uint64_t>(length);
                if (product > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                    Fail("array of more than 2^31-1 elements", rankAt);
                }
            }
            count = static_cast<std::size_t>(product);
            // Only the offset shapes store lower bounds. They may be negative, so they are read
            // with I32 and not with Count.
            if (array.shape == BinaryArrayType::SingleOffset || array.shape == BinaryArrayType::JaggedOffset ||
                array.shape == BinaryArrayType::RectangularOffset) {
                array.lowerBounds.resize(static_cast<std::size_t>(rank));
                for (std::int32_t& bound : array.lowerBounds)
                    bound = I32("array lower bound");
            }
            array.elementType.binaryType = ReadBinaryType("array element type");
            ReadAdditionalInfo(array.elementType);
        } else {
            count = static_cast<std::size_t>(Count("array length"));
            if (type == RecordType::ArraySinglePrimitive) {
                array.elementType.binaryType = BinaryType::Primitive;
                array.elementType.primitiveType = ReadPrimitiveType("array element type");
            } else {
                array.elementType.binaryType =
                    type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
            }
        }
        ReadElements(array, count, type == RecordType::ArraySingleString);
        return AddEntry(id, at, Object{std::move(array)});
    }

    // Three ways to fill an array: fixed-size primitives stay as a view of the stream, Char and
    // Decimal are decoded one by one, and other element types are read as value records, where one
    // record may supply a run of nulls.
    void ReadElements(ArrayObject& array, std::size_t count, bool stringsOnly) {
        std::vector<Value>& elements = array.elements;
        if (array.elementType.binaryType == BinaryType::Primitive) {
            const PrimitiveType type = array.elementType.primitiveType;
            const std::size_t size = FixedSize(type);
            if (size != 0) {
                Need(count * size, "array elements");
                // Nothing is copied or built, so the memory bound is not charged.
                array.packed = std::string_view(reinterpret_cast<const char*>(data_ + pos_), count * size);
                pos_ += count * size;
                return;
            }
            // A Char or Decimal takes at least one byte, so a larger count cannot be satisfied and
            // is refused before reserving.
            if (count > Left()) {
                Fail("array of " + std::to_string(count) + " elements is longer than the " + std::to_string(Left()) +
                         " bytes left",
                     pos_);
            }
            Charge(count, sizeof(Value), pos_);
            elements.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                elements.emplace_back(ReadPrimitive(type, "array element"));
            return;
        }
        // The count is not compared with the bytes left as a check, because null runs can stand
        // for many elements per byte. It only limits the reservation, and the vector grows if more
        // are needed.
        elements.reserve(std::min({count, Left(), builtBytesLeft_ / sizeof(Value)}));
        while (elements.size() < count) {
            const std::size_t at = pos_;
            std::size_t run = 1;
            Value value = ReadValueRecord(stringsOnly, run);
            const std::size_t left = count - elements.size();
            if (run > left) {
                Fail("null run of " + std::to_string(run) + " is longer than the " + std::to_string(left) +
                         " elements left",
                     at);
            }
            // Charged for each record before the elements are added, so a large null run fails
            // before it takes memory.
            Charge(run, sizeof(Value), at);
            if (run == 1) {
                elements.push_back(std::move(value));
            } else {
                elements.insert(elements.end(), run, value);
            }
        }
    }

    void ReadHeader() {
        const std::uint8_t type = U8("serialization header");
        if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail("not an MS-NRBF stream: starts with " + RecordName(type) + ", not SerializedStreamHeader", 0);
        }
        // Whether the root exists can only be told at the end, so Finish checks it.
        doc_.rootId_ = I32("root id");
        // Read to move past it; the value is not kept.
        I32("header id");
        const std::size_t versionAt = pos_;
        const std::int32_t major = I32("major version");
        const std::int32_t minor = I32("minor version");
        if (major != 1 || minor != 0) {
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor), versionAt);
        }
    }

    /// The name of library `id`, which `subject` (with `name`, if any) names.
    std::string_view LibraryName(std::int32_t id, std::string_view subject, std::string_view name,
                                 std::size_t at) const {
        // The sorted list is filled only when there are more than 8 libraries, so an empty one
        // means a short list that is searched directly.
        if (sortedLibraries_.empty()) {
            for (const auto& [known, name] : doc_.libraries_) {
                if (known == id) return name;
            }
        } else {
            const auto it = std::lower_bound(sortedLibraries_.begin(), sortedLibraries_.end(), id,
                                             [](const auto& entry, std::int32_t value) { return entry.first < value; });
            if (it != sortedLibraries_.end() && it->first == id) return it->second;
        }
        std::string what(subject);
        if (!name.empty()) what += " '" + std::string(name) + "'";
        Fail(what + " names library id " + std::to_string(id) + ", which no BinaryLibrary record defines", at);
    }

    /// Fails on a library id defined twice; sorts the libraries for lookups when there are many.
    void CheckLibraries() {
        const auto& libraries = doc_.libraries_;
        // For up to 8 libraries, comparing pairs takes at most 28 tests and no allocation.
        if (libraries.size() <= 8) {
            for (std::size_t i = 1; i < libraries.size(); ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (libraries[i].first == libraries[j].first) LibraryTwice(i);
                }
            }
            return;
        }
        std::vector<std::size_t> order(libraries.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts positions and not the libraries themselves, which keeps the document's list in
        // stream order. Stability makes the later of two equal ids the one reported.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return libraries[a].first < libraries[b].first; });
        sortedLibraries_.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && libraries[order[i]].first == libraries[order[i - 1]].first) LibraryTwice(order[i]);
            sortedLibraries_.push_back(libraries[order[i]]);
        }
    }

    [[noreturn]] void LibraryTwice(std::size_t index) const {
        Fail("library id " + std::to_string(doc_.libraries_[index].first) + " is defined twice",
             libraryOffsets_[index]);
    }

    // The order matters: the index must be built before Find and IndexOf can answer, and
    // CheckLibraries must run before LibraryName relies on the sorted list.
    void Finish() {
        const std::ptrdiff_t duplicate = doc_.RebuildIndex();
        if (duplicate >= 0) {
            const Entry& entry = doc_.entries_[static_cast<std::size_t>(duplicate)];
            Fail("object id " + std::to_string(entry.id) + " is defined twice", entry.offset);
        }
        // The offset 1 is where the root id stands, right after the header's type byte.
        if (doc_.Find(doc_.rootId_) == nullptr)
            Fail("root object id " + std::to_string(doc_.rootId_) + " is missing", 1);
        // A reference with id 0 fails here too, since ObjectId lets no object have that id.
        for (const PendingReference& reference : references_) {
            if (doc_.IndexOf(reference.id) < 0) {
                Fail("reference to missing object id " + std::to_string(reference.id), reference.offset);
            }
        }
        CheckLibraries();
        // Names are resolved only now, so a library may be defined after the class that uses it.
        // Classes, class-typed members and class-typed array elements each hold their own library
        // id.
        for (Entry& entry : doc_.entries_) {
            if (auto* cls = std::get_if<ClassObject>(&entry.object)) {
                if (!cls->system) {
                    cls->libraryName = LibraryName(cls->libraryId, "class", cls->name, entry.offset);
                }
                for (Member& member : cls->members) {
                    if (member.type.binaryType == BinaryType::Class) {
                        member.type.libraryName =
                            LibraryName(member.type.libraryId, "the type of member", member.name, entry.offset);
                    }
                }
            } else if (auto* array = std::get_if<ArrayObject>(&entry.object)) {
                if (array->elementType.binaryType == BinaryType::Class) {
                    array->elementType.libraryName =
                        LibraryName(array->elementType.libraryId, "an array's element type", {}, entry.offset);
                }
            }
        }
    }

    Document& doc_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_;
    std::size_t pos_ = 0;
    ReadLimits limits_;
    // What remains of the two allowances for the whole stream; TakeImpliedNulls and Charge only
    // ever lower them.
    std::size_t impliedNullsLeft_;
    std::size_t builtBytesLeft_;
    std::size_t depth_ = 0;
    // The class and member now being read, for messages from Fail; both are empty outside
    // ReadMembers.
    std::string_view contextClass_;
    std::string_view contextMember_;
    std::vector<std::pair<std::int32_t, std::string_view>> sortedLibraries_;
    std::vector<std::size_t> libraryOffsets_;
    std::vector<PendingReference> references_;
    /// Object id of each class record -> its position in the entries, for ClassWithId.
    std::unordered_map<std::int32_t, std::size_t> classMetadata_;
};

std::string ReadError::Text() const {
    return what + " at byte " + std::to_string(offset);
}

// Only Failure becomes a ReadError; other exceptions, such as std::bad_alloc, pass through to the
// caller. The document is built in a local variable and moved into the result after a complete
// read, so a failed read hands over no partial document.
ReadResult ReadDocument(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    ReadResult result;
    Document document;
    try {
        DocumentReader reader(document, bytes, limits);
        reader.Read();
    } catch (const Failure& failure) {
        result.error = ReadError{failure.what, failure.offset};
        return result;
    }
    result.document.emplace(std::move(document));
    return result;
}

}  // namespace engine::nrbf
