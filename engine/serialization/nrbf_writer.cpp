/*
 * Turns a Document into a stream of records by walking it from the root object. Objects get new
 * ids as they are met, and a queue holds those that have an id but no record yet, so class and
 * array records are written one after another and point to each other by id, while a string is
 * written in place where it is first met. Libraries and class layouts already written are
 * remembered, and later objects refer back to them. Libraries draw ids from the same counter as
 * objects, so the order of calls decides the numbers in the output. Input that cannot be expressed
 * throws std::invalid_argument.
 */
#include "engine/serialization/nrbf_writer.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/serialization/nrbf_byte_writer.h"

namespace engine::nrbf {

namespace {

// The bytes written so far are lost with the DocumentWriter when this throws, so a caller of
// WriteDocument never receives half a stream.
[[noreturn]] void Invalid(const std::string& what) {
    throw std::invalid_argument("nrbf writer: " + what);
}

// Decides whether `b` can borrow the layout already written for `a`. Member order counts, because
// values are stored by position. A false answer costs only a second full class record.
bool SameMetadata(const ClassObject& a, const ClassObject& b) {
    if (a.name != b.name || a.libraryName != b.libraryName || a.system != b.system ||
        a.hasMemberTypes != b.hasMemberTypes || a.members.size() != b.members.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.members.size(); ++i) {
        const MemberType& x = a.members[i].type;
        const MemberType& y = b.members[i].type;
        if (a.members[i].name != b.members[i].name) return false;
        // Without member types the class record carries names only, so differing types do not
        // matter.
        if (!a.hasMemberTypes) continue;
        if (x.binaryType != y.binaryType || x.primitiveType != y.primitiveType || x.className != y.className ||
            x.libraryName != y.libraryName) {
            return false;
        }
    }
    return true;
}

// Good for one Write() call, as the counter, queue and tables are not reset. It keeps a reference
// to the document and views into it, so the document must outlive the writer and stay unchanged.
class DocumentWriter {
public:
    explicit DocumentWriter(const Document& document) : doc_(document) {}

    std::vector<std::uint8_t> Write() {
        const std::ptrdiff_t root = doc_.IndexOf(doc_.RootId());
        if (root < 0) Invalid("root object id " + std::to_string(doc_.RootId()) + " is missing");
        // Must come before the first ObjectId call, which indexes this table; 0 marks an entry
        // without an id.
        newIds_.assign(doc_.Entries().size(), 0);
        out_.Reserve(64 + doc_.Entries().size() * 24);
        // As the first number taken from the counter, the root's id is 1, which is what the header
        // below states.
        ObjectId(static_cast<std::size_t>(root));
        out_.Record(RecordType::SerializedStreamHeader);
        // The header's four numbers are the root id, the header id, and the major and minor
        // version.
        out_.I32(1);
        out_.I32(-1);
        out_.I32(1);
        out_.I32(0);
        queue_.push_back(static_cast<std::size_t>(root));
        // WriteObject may append to the queue while this runs. It still ends on cyclic documents,
        // because an index is queued only when it gets its id, which happens once. Entries the
        // root does not lead to are left out.
        while (!queue_.empty()) {
            const std::size_t index = queue_.front();
            queue_.pop_front();
            WriteObject(index);
        }
        out_.Record(RecordType::MessageEnd);
        return out_.Take();
    }

private:
    // `id` is the new id of the object whose full class record was written, the one a ClassWithId
    // record names to reuse its layout.
    struct WrittenClass {
        const ClassObject* object;
        std::int32_t id;
    };

    // The entry must already have its id from ObjectId, since newIds_ is read here without a
    // check.
    void WriteObject(std::size_t index) {
        const Entry& entry = doc_.Entries()[index];
        const std::int32_t id = newIds_[index];
        if (const auto* text = std::get_if<StringObject>(&entry.object)) {
            out_.Record(RecordType::BinaryObjectString);
            out_.I32(id);
            out_.LengthPrefixedString(text->value);
        } else if (const auto* object = std::get_if<ClassObject>(&entry.object)) {
            WriteClass(*object, id);
        } else {
            WriteArray(std::get<ArrayObject>(entry.object), id);
        }
    }

    /// The id of library `name`, writing its BinaryLibrary record the first time.
    std::int32_t LibraryId(std::string_view name) {
        for (const auto& [known, id] : libraries_) {
            if (known == name) return id;
        }
        // Sharing the counter with objects keeps library ids and object ids from colliding.
        const std::int32_t id = next_++;
        previous_ = kNoObject;  // BinaryFormatter numbers a library through a new text object
        // Stores a view, not a copy, so the text behind `name` has to live as long as the writer.
        libraries_.emplace_back(name, id);
        out_.Record(RecordType::BinaryLibrary);
        out_.I32(id);
        out_.LengthPrefixedString(name);
        return id;
    }

    // Writes what follows a binary type byte. String, Object, ObjectArray and StringArray need
    // nothing more.
    void WriteAdditionalInfo(const MemberType& type) {
        switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                if (!IsValuePrimitive(type.primitiveType)) {
                    Invalid("primitive type " + std::to_string(static_cast<int>(type.primitiveType)) +
                            " cannot be written");
                }
                out_.U8(static_cast<std::uint8_t>(type.primitiveType));
                break;
            case BinaryType::SystemClass:
                out_.LengthPrefixedString(type.className);
                break;
            case BinaryType::Class:
                out_.LengthPrefixedString(type.className);
                // The caller must have announced this library before starting its own record. Here
                // the call then only looks up the id; a first meeting would put a BinaryLibrary
                // record in the middle of the open one.
                out_.I32(LibraryId(type.libraryName));
                break;
            default:
                break;
        }
    }

    void WriteClass(const ClassObject& object, std::int32_t id) {
        std::int32_t libraryId = 0;
        if (!object.system) libraryId = LibraryId(object.libraryName);
        // Member libraries are announced now, while no class record is open, for the lookups in
        // WriteAdditionalInfo.
        if (object.hasMemberTypes) {
            for (const Member& member : object.members) {
                if (member.type.binaryType == BinaryType::Class) LibraryId(member.type.libraryName);
            }
        }
        // One name can have several layouts, for example with and without member types, so each
        // name keeps a list.
        std::vector<WrittenClass>& sameName = classes_[object.name];
        const WrittenClass* metadata = nullptr;
        for (const WrittenClass& written : sameName) {
            if (SameMetadata(*written.object, object)) {
                metadata = &written;
                break;
            }
        }
        // With an earlier object 2 of the same layout, object 5 is written as ClassWithId, 5, 2
        // and then its values, with no names or types.
        if (metadata != nullptr) {
            out_.Record(RecordType::ClassWithId);
            out_.I32(id);
            out_.I32(metadata->id);
        } else {
            if (object.system) {
                out_.Record(object.hasMemberTypes ? RecordType::SystemClassWithMembersAndTypes
                                                  : RecordType::SystemClassWithMembers);
            } else {
                out_.Record(object.hasMemberTypes ? RecordType::ClassWithMembersAndTypes
                                                  : RecordType::ClassWithMembers);
            }
            out_.I32(id);
            out_.LengthPrefixedString(object.name);
            out_.I32(static_cast<std::int32_t>(object.members.size()));
            // The layout goes out in columns: all names, then all type bytes, then all additional
            // infos. Merging these loops would change the format.
            for (const Member& member : object.members)
                out_.LengthPrefixedString(member.name);
            if (object.hasMemberTypes) {
                for (const Member& member : object.members)
                    out_.U8(static_cast<std::uint8_t>(member.type.binaryType));
                for (const Member& member : object.members)
                    WriteAdditionalInfo(member.type);
            }
            if (!object.system) out_.I32(libraryId);
            sameName.push_back(WrittenClass{&object, id});
        }
        // Values follow in member order, in both branches. A primitive with a declared type is
        // stored bare; anything else needs a record that says what it is.
        for (const Member& member : object.members) {
            if (object.hasMemberTypes && member.type.binaryType == BinaryType::Primitive) {
                WritePrimitive(member.value, member.type.primitiveType, member.name);
            } else {
                WriteValueRecord(member.value);
            }
        }
    }

    // Bare values carry no type tag, so a mismatch would make a reader misplace all the bytes
    // after it. ToString cannot give nullptr here, since the declared type has passed
    // WriteAdditionalInfo, directly or through an equal layout.
    void WritePrimitive(const Value& value, PrimitiveType type, std::string_view where) {
        const auto* primitive = std::get_if<Primitive>(&value);
        if (primitive == nullptr || TypeOf(*primitive) != type) {
            Invalid(std::string(where) + " is declared " + ToString(type) + " but holds another value");
        }
        out_.PrimitiveValue(*primitive);
    }

    void WriteValueRecord(const Value& value) {
        if (std::holds_alternative<Null>(value)) {
            out_.Record(RecordType::ObjectNull);
        } else if (const auto* primitive = std::get_if<Primitive>(&value)) {
            out_.Record(RecordType::MemberPrimitiveTyped);
            out_.U8(static_cast<std::uint8_t>(TypeOf(*primitive)));
            out_.PrimitiveValue(*primitive);
        } else {
            WriteReference(std::get<Reference>(value).id);
        }
    }

    void WriteReference(std::int32_t id) {
        const std::ptrdiff_t found = doc_.IndexOf(id);
        if (found < 0) Invalid("reference to missing object id " + std::to_string(id));
        const auto index = static_cast<std::size_t>(found);
        // False means the object already has an id, so pointing to it is enough, whether or not
        // its record has been written yet.
        if (!ObjectId(index)) {
            out_.Record(RecordType::MemberReference);
            out_.I32(newIds_[index]);
            return;
        }
        // A string is written in place of the reference. This cannot nest further, as a string
        // holds no references.
        if (std::holds_alternative<StringObject>(doc_.Entries()[index].object)) {
            WriteObject(index);
            return;
        }
        // Classes and arrays wait in the queue and are referred to ahead of their record, so long
        // chains of objects do not deepen the call stack.
        queue_.push_back(index);
        out_.Record(RecordType::MemberReference);
        out_.I32(newIds_[index]);
    }

    /// Gives the object at `index` its id the first time it is met; answers whether this was the first time. Like
    /// BinaryFormatter, every meeting takes a number from the counter, used or not, unless it is the same object as
    /// the one met just before.
    bool ObjectId(std::size_t index) {
        // Meeting A, B, A, A, C from a counter at 1 gives A 1 and B 2; the third meeting uses up
        // 3, the fourth takes nothing, and C gets 4.
        if (index == previous_) return false;
        previous_ = index;
        const std::int32_t number = next_++;
        if (newIds_[index] != 0) return false;
        newIds_[index] = number;
        return true;
    }

    // Picks the shortest record for a run of at least one null: 255 still fits the one-byte count,
    // 256 needs the Int32 form.
    void WriteNulls(std::size_t count) {
        if (count == 1) {
            out_.Record(RecordType::ObjectNull);
        } else if (count < 256) {
            out_.Record(RecordType::ObjectNullMultiple256);
            out_.U8(static_cast<std::uint8_t>(count));
        } else {
            out_.Record(RecordType::ObjectNullMultiple);
            out_.I32(static_cast<std::int32_t>(count));
        }
    }

    void WriteElements(const ArrayObject& array) {
        const std::vector<Value>& elements = array.elements;
        // WriteArray has already checked that packed bytes are whole elements and that `elements`
        // is empty beside them.
        if (!array.packed.empty()) {
            out_.Raw(array.packed);
            return;
        }
        if (array.elementType.binaryType == BinaryType::Primitive) {
            for (const Value& element : elements)
                WritePrimitive(element, array.elementType.primitiveType, "an element");
            return;
        }
        // Runs of nulls are folded: null, null, reference, null becomes a count of 2, the
        // reference, and a single ObjectNull.
        for (std::size_t i = 0; i < elements.size();) {
            if (!std::holds_alternative<Null>(elements[i])) {
                WriteValueRecord(elements[i++]);
                continue;
            }
            std::size_t run = 1;
            while (i + run < elements.size() && std::holds_alternative<Null>(elements[i + run]))
                ++run;
            WriteNulls(run);
            i += run;
        }
    }

    void WriteArray(const ArrayObject& array, std::int32_t id) {
        const MemberType& type = array.elementType;
        // Has to precede the array record, for the same reason as in WriteClass.
        if (type.binaryType == BinaryType::Class) LibraryId(type.libraryName);
        std::uint64_t product = 1;
        for (std::int32_t length : array.lengths) {
            if (length < 0) Invalid("negative array length");
            product *= static_cast<std::uint64_t>(length);
            // Checking after each step keeps the product below 2^31 before the next
            // multiplication, so 64 bits cannot overflow. Lengths 65536 and 65536 give 2^32 and
            // are refused.
            if (product > elementsLimit_) Invalid("array too large");
        }
        if (!array.packed.empty()) {
            const std::size_t size = FixedSize(type.primitiveType);
            if (type.binaryType != BinaryType::Primitive || size == 0 || array.packed.size() % size != 0 ||
                !array.elements.empty()) {
                Invalid("packed elements need a fixed-size primitive element type, whole elements and no others");
            }
        }
        const std::size_t count = array.Size();
        if (count > elementsLimit_) Invalid("array too large");
        // Empty lengths are accepted and stand for one dimension of `count` elements.
        if (!array.lengths.empty() && product != count) {
            Invalid("array lengths give " + std::to_string(product) + " elements, it holds " + std::to_string(count));
        }
        if (!array.lowerBounds.empty() && array.lowerBounds.size() != array.Rank()) {
            Invalid("array has " + std::to_string(array.lowerBounds.size()) + " lower bounds for rank " +
                    std::to_string(array.Rank()));
        }
        bool zeroBased = true;
        for (std::int32_t bound : array.lowerBounds)
            zeroBased = zeroBased && bound == 0;
        // The ArraySingle records have no room for a rank or lower bounds, so only zero-based
        // arrays of rank 1 may use them.
        const bool single = array.shape == BinaryArrayType::Single && zeroBased && array.Rank() == 1;
        const auto length = static_cast<std::int32_t>(count);
        if (single && type.binaryType == BinaryType::Primitive) {
            out_.Record(RecordType::ArraySinglePrimitive);
            out_.I32(id);
            out_.I32(length);
            WriteAdditionalInfo(type);
        } else if (single && (type.binaryType == BinaryType::String || type.binaryType == BinaryType::Object)) {
            out_.Record(type.binaryType == BinaryType::String ? RecordType::ArraySingleString
                                                              : RecordType::ArraySingleObject);
            out_.I32(id);
            out_.I32(length);
        } else {
            // Takes the rest, including one-dimensional arrays of a class type, whose element type
            // has to be spelled out.
            out_.Record(RecordType::BinaryArray);
            out_.I32(id);
            out_.U8(static_cast<std::uint8_t>(array.shape));
            out_.I32(static_cast<std::int32_t>(array.Rank()));
            if (array.lengths.empty()) {
                out_.I32(length);
            } else {
                for (std::int32_t each : array.lengths)
                    out_.I32(each);
            }
            if (array.shape == BinaryArrayType::SingleOffset || array.shape == BinaryArrayType::JaggedOffset ||
                array.shape == BinaryArrayType::RectangularOffset) {
                for (std::size_t i = 0; i < array.Rank(); ++i) {
                    // The offset shapes require a bound for each dimension, so missing ones are
                    // written as 0.
                    out_.I32(array.lowerBounds.empty() ? 0 : array.lowerBounds[i]);
                }
            }
            out_.U8(static_cast<std::uint8_t>(type.binaryType));
            WriteAdditionalInfo(type);
        }
        WriteElements(array);
    }

    // The largest Int32, because lengths are stored as signed 32-bit numbers.
    static constexpr std::uint64_t elementsLimit_ = 0x7FFFFFFF;
    static constexpr std::size_t kNoObject = static_cast<std::size_t>(-1);

    const Document& doc_;
    ByteWriter out_;
    // Indexed by position in the document's entries, not by the document's own ids.
    std::vector<std::int32_t> newIds_;
    std::deque<std::size_t> queue_;
    std::int32_t next_ = 1;
    // Index of the object met last, which takes no new number if met again at once; LibraryId
    // clears it.
    std::size_t previous_ = kNoObject;
    std::vector<std::pair<std::string_view, std::int32_t>> libraries_;
    std::unordered_map<std::string_view, std::vector<WrittenClass>> classes_;
};

}  // namespace

// A fresh writer for each call makes the ids start at 1 again.
std::vector<std::uint8_t> WriteDocument(const Document& document) {
    return DocumentWriter(document).Write();
}

}  // namespace engine::nrbf
