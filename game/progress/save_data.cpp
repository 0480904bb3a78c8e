/*
 * Builds fresh `SaveData` records and converts them to and from an NRBF byte stream. The `kFields`
 * table drives both directions: encoding visits each field pointer to make a typed member of a
 * document, and decoding visits the same pointers to fill a record. Decoding first tries a direct
 * route and falls back to a full document read, which checks types and array lengths and words the
 * errors. A failed decode answers an error text and no record.
 */
#include "game/progress/save_data.h"

#include <bit>
#include <optional>
#include <unordered_map>
#include <variant>

#include "engine/serialization/nrbf_document.h"
#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"
#include "game/progress/save_data_members.h"

namespace vexor {

namespace {

namespace nrbf = engine::nrbf;
using namespace detail;

/// Adds each distinct text once, so equal strings become one object that the writer references after writing it.
class StringTable {
public:
    // Keeps a reference to the document, so the document must outlive the table.
    explicit StringTable(nrbf::Document& document) : doc_(document) {}

    // The map keys are views of the caller's text, which must stay alive and unchanged while the
    // table is in use. In `SaveDataDocument` the texts belong to `data`, which outlasts the table.
    nrbf::Reference Ref(std::string_view text) {
        auto [it, added] = ids_.try_emplace(text, 0);
        // The 0 is a placeholder that is replaced at once with the id the document hands out. A
        // repeated text skips this step: a fresh record with the same zero date for every
        // character yields one string object and many references to it.
        if (added) it->second = doc_.Add(nrbf::StringObject{text});
        return nrbf::Reference{it->second};
    }

private:
    nrbf::Document& doc_;
    std::unordered_map<std::string_view, std::int32_t> ids_;
};

nrbf::Reference AddInt32Array(nrbf::Document& doc, const std::vector<std::int32_t>& values) {
    nrbf::ArrayObject array;
    array.elementType = nrbf::MemberType::Of(nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32);
    // On a little-endian machine the whole array is handed over as one block, three values being
    // 12 bytes. Elsewhere the memory order differs from the stream's, so each value goes in as a
    // separate primitive.
    if constexpr (std::endian::native == std::endian::little) {
        // The vector's own bytes are already the stream's encoding.
        array.packed =
            std::string_view(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(std::int32_t));
    } else {
        for (std::int32_t value : values)
            array.elements.emplace_back(nrbf::Primitive{value});
    }
    return nrbf::Reference{doc.Add(std::move(array))};
}

// `std::vector<bool>` has no contiguous array of `bool` values to take a view of, so the elements
// are added one by one on every platform.
nrbf::Reference AddBooleanArray(nrbf::Document& doc, const std::vector<bool>& values) {
    nrbf::ArrayObject array;
    array.elementType = nrbf::MemberType::Of(nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Boolean);
    array.elements.reserve(values.size());
    for (bool value : values)
        array.elements.emplace_back(nrbf::Primitive{value});
    return nrbf::Reference{doc.Add(std::move(array))};
}

// Names the element type without the array's own brackets, which `Describe` adds. Element types
// that are arrays themselves carry their brackets here.
std::string ElementTypeName(const nrbf::MemberType& type) {
    switch (type.binaryType) {
        case nrbf::BinaryType::Primitive:
            return nrbf::ToString(type.primitiveType);
        case nrbf::BinaryType::String:
            return "String";
        case nrbf::BinaryType::Object:
            return "Object";
        case nrbf::BinaryType::SystemClass:
        case nrbf::BinaryType::Class:
            return std::string(type.className);
        case nrbf::BinaryType::ObjectArray:
            return "Object[]";
        case nrbf::BinaryType::StringArray:
            return "String[]";
        case nrbf::BinaryType::PrimitiveArray:
            return std::string(nrbf::ToString(type.primitiveType)) + "[]";
    }
    return "?";
}

/// The type a value has, in the words of the format: "Int32", "String", "Boolean[]", "class Foo", "null".
std::string Describe(const nrbf::Document& doc, const nrbf::Value& value) {
    if (std::holds_alternative<nrbf::Null>(value)) return "null";
    if (const auto* primitive = std::get_if<nrbf::Primitive>(&value)) return nrbf::ToString(nrbf::TypeOf(*primitive));
    // Null and primitive values have returned by now, so the value must be a reference; `std::get`
    // would throw on anything else.
    const nrbf::Object* object = doc.Find(std::get<nrbf::Reference>(value).id);
    if (object == nullptr) return "unknown";
    if (std::holds_alternative<nrbf::StringObject>(*object)) return "String";
    if (const auto* cls = std::get_if<nrbf::ClassObject>(object)) return "class " + std::string(cls->name);
    const auto& array = std::get<nrbf::ArrayObject>(*object);
    // The number of commas is the rank less one: rank 1 gives "Int32[]", rank 2 gives "Int32[,]".
    return ElementTypeName(array.elementType) + "[" + std::string(array.Rank() - 1, ',') + "]";
}

/// Reads members out of a document into a record; each method answers an error text, empty on success.
class MemberDecoder {
public:
    explicit MemberDecoder(const nrbf::Document& document) : doc_(document) {}

    std::string operator()(std::string_view name, const nrbf::Value& value, std::int32_t& out) const {
        const auto* primitive = std::get_if<nrbf::Primitive>(&value);
        // The value must hold exactly an `Int32`; a primitive of another numeric type is an error
        // and is not converted. `out` is written only on success.
        const auto* number = primitive != nullptr ? std::get_if<std::int32_t>(primitive) : nullptr;
        if (number == nullptr) return TypeError(name, value, "Int32");
        out = *number;
        return {};
    }

    std::string operator()(std::string_view name, const nrbf::Value& value, bool& out) const {
        const auto* primitive = std::get_if<nrbf::Primitive>(&value);
        const auto* flag = primitive != nullptr ? std::get_if<bool>(primitive) : nullptr;
        if (flag == nullptr) return TypeError(name, value, "Boolean");
        out = *flag;
        return {};
    }

    std::string operator()(std::string_view name, const nrbf::Value& value, std::string& out) const {
        if (!Text(value, out)) return TypeError(name, value, "String");
        return {};
    }

    std::string operator()(std::string_view name, const nrbf::Value& value, std::vector<std::int32_t>& out) const {
        return Primitives(name, value, nrbf::PrimitiveType::Int32, out);
    }

    std::string operator()(std::string_view name, const nrbf::Value& value, std::vector<bool>& out) const {
        return Primitives(name, value, nrbf::PrimitiveType::Boolean, out);
    }

    std::string operator()(std::string_view name, const nrbf::Value& value, std::vector<std::string>& out) const {
        const nrbf::ArrayObject* array = Array(value);
        if (array == nullptr || array->elementType.binaryType != nrbf::BinaryType::String) {
            return ArrayError(name, value, "String[]");
        }
        // Elements are written as they are checked, so an error part way leaves `out` partly
        // filled. `DecodeSaveDataByDocument` then drops the whole record.
        out.resize(array->elements.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!Text(array->elements[i], out[i])) {
                return "member " + std::string(name) + " element " + std::to_string(i) + " has type " +
                       Describe(doc_, array->elements[i]) + ", expected String";
            }
        }
        return {};
    }

private:
    /// A string value, or null as "".
    bool Text(const nrbf::Value& value, std::string& out) const {
        // Null and the empty string become the same value here, so a record cannot tell them apart
        // afterwards. This also covers null elements inside a string array.
        if (std::holds_alternative<nrbf::Null>(value)) {
            out.clear();
            return true;
        }
        const auto* reference = std::get_if<nrbf::Reference>(&value);
        const auto* text = reference != nullptr ? doc_.FindAs<nrbf::StringObject>(reference->id) : nullptr;
        if (text == nullptr) return false;
        // Copies the characters, so the record does not depend on the document's lifetime.
        out.assign(text->value);
        return true;
    }

    /// A single-dimension, zero-based array, or nullptr.
    const nrbf::ArrayObject* Array(const nrbf::Value& value) const {
        const auto* reference = std::get_if<nrbf::Reference>(&value);
        const auto* array = reference != nullptr ? doc_.FindAs<nrbf::ArrayObject>(reference->id) : nullptr;
        // The record's vectors are plain lists counted from 0, so arrays of higher rank or with
        // another lower bound have no direct counterpart and are refused.
        if (array == nullptr || array->Rank() != 1) return nullptr;
        for (std::int32_t bound : array->lowerBounds) {
            if (bound != 0) return nullptr;
        }
        return array;
    }

    template <class T>
    std::string Primitives(std::string_view name, const nrbf::Value& value, nrbf::PrimitiveType type,
                           std::vector<T>& out) const {
        const nrbf::ArrayObject* array = Array(value);
        // The declared element type is compared before any element is copied. It must equal the
        // wanted type exactly, so a `Boolean[]` is refused where an `Int32[]` is expected.
        if (array == nullptr || array->elementType.binaryType != nrbf::BinaryType::Primitive ||
            array->elementType.primitiveType != type) {
            return ArrayError(name, value, std::string(nrbf::ToString(type)) + "[]");
        }
        if (!array->CopyTo(out)) {
            return "member " + std::string(name) + " holds elements that are not " + nrbf::ToString(type);
        }
        return {};
    }

    std::string ArrayError(std::string_view name, const nrbf::Value& value, const std::string& expected) const {
        // A null array is an error, unlike a null string, and gets its own wording.
        if (std::holds_alternative<nrbf::Null>(value)) return "member " + std::string(name) + " is null";
        return TypeError(name, value, expected);
    }

    std::string TypeError(std::string_view name, const nrbf::Value& value, const std::string& expected) const {
        return "member " + std::string(name) + " has type " + Describe(doc_, value) + ", expected " + expected;
    }

    const nrbf::Document& doc_;
};

// The three scalar pointer types have exact overloads, which win over the generic one. Only the
// vector pointers reach the generic lambda, where `size()` exists.
std::size_t ElementCount(const SaveData& data, const FieldPointer& pointer) {
    return std::visit(Overloaded{[&](std::int32_t SaveData::*) -> std::size_t { return 1; },
                                 [&](bool SaveData::*) -> std::size_t { return 1; },
                                 [&](std::string SaveData::*) -> std::size_t { return 1; },
                                 [&](auto member) -> std::size_t { return (data.*member).size(); }},
                      pointer);
}

SaveDataResult Failed(std::string error) {
    return SaveDataResult{std::nullopt, std::move(error)};
}

}  // namespace

SaveData SaveData::New(const std::vector<std::string>& characterIds, const std::string& nowText,
                       const std::string& zeroDateText) {
    const std::size_t count = characterIds.size();
    SaveData data;
    // `PlayerDataFromSave` compares this number with its version limits. At 4, both the contestant
    // flag and the characters' gym plays are read back.
    data._saveVersion = 4;
    data._saveTimeStamp = nowText;
    data._playerAge = -1;
    data._registerAsContestant = false;
    data._kivetsID = characterIds;
    data._vexorEnergy.assign(count, 0);
    // The second bound limits the starters and the first protects short lists: with two ids, both
    // get energy 1 and nothing is written past the end.
    for (std::size_t i = 0; i < count && i < 3; ++i)
        data._vexorEnergy[i] = 1;  // the three starter robots
    data._vexorGYM.assign(count, 0);
    data._vexorLV.assign(count, 1);
    data._vexorEXP.assign(count, 0);
    data._unlockedKivets.assign(count, false);
    data._sendedKivets.assign(count, false);
    data._lastScanned.assign(count, zeroDateText);
    // The list must have `kMapSlots` elements, because decoding by document checks the length of
    // the per-map fields. The first map starts open.
    data._unlockedMap = {true, false, false, false};
    data._bosBattleStar01.assign(kMapSlots, 0);
    data._bosBattleStar02.assign(kMapSlots, 0);
    data._bosBattleStar03.assign(kMapSlots, 0);
    data._vexorGymStar.assign(kMapSlots, 0);
    data._vexorGymEnergy.assign(kMapSlots, 3);
    data._vexorGymUnlocked = {true, false, false, false};
    data._vexorMiniGameStar.assign(kMapSlots, 0);
    data._vexorMiniGameEnergy.assign(kMapSlots, 3);
    return data;
}

// Objects are added from the leaves up: strings and arrays first, since a member needs their ids
// to refer to them, and the root class last.
nrbf::Document SaveDataDocument(const SaveData& data, std::string_view libraryName) {
    nrbf::Document doc;
    StringTable strings(doc);
    nrbf::ClassObject root;
    root.name = "SaveData";
    root.libraryName = libraryName;
    root.members.reserve(std::size(kFields));
    for (const Field& field : kFields) {
        // The member starts as null with an empty type, and the visit below fills in both. The
        // reference stays valid because nothing else is added to `members` during the pass.
        nrbf::Member& member = root.members.emplace_back(nrbf::Member{field.name, {}, nrbf::Null{}});
        std::visit(Overloaded{
                       [&](std::int32_t SaveData::*p) {
                           member.type = kInt32;
                           member.value = nrbf::Primitive{data.*p};
                       },
                       [&](bool SaveData::*p) {
                           member.type = kBoolean;
                           member.value = nrbf::Primitive{data.*p};
                       },
                       [&](std::string SaveData::*p) {
                           member.type = kString;
                           member.value = strings.Ref(data.*p);
                       },
                       [&](std::vector<std::int32_t> SaveData::*p) {
                           member.type = kInt32Array;
                           member.value = AddInt32Array(doc, data.*p);
                       },
                       [&](std::vector<bool> SaveData::*p) {
                           member.type = kBooleanArray;
                           member.value = AddBooleanArray(doc, data.*p);
                       },
                       [&](std::vector<std::string> SaveData::*p) {
                           nrbf::ArrayObject array;
                           array.elementType = nrbf::MemberType::Of(nrbf::BinaryType::String);
                           array.elements.reserve((data.*p).size());
                           // The strings enter the document through the shared table before the
                           // array that refers to them, so repeats across different fields also
                           // share one object.
                           for (const std::string& text : data.*p)
                               array.elements.emplace_back(strings.Ref(text));
                           member.type = kStringArray;
                           member.value = nrbf::Reference{doc.Add(std::move(array))};
                       },
                   },
                   field.pointer);
    }
    // The root is moved into the document only after its members are complete. `SetRoot` needs the
    // id that `Add` returns.
    doc.SetRoot(doc.Add(std::move(root)));
    return doc;
}

std::vector<std::uint8_t> EncodeSaveData(const SaveData& data, std::string_view libraryName) {
    // The document is a temporary that lives until the writer returns, and `data` outlives both,
    // so the views taken while building it stay valid for the whole write.
    return nrbf::WriteDocument(SaveDataDocument(data, libraryName));
}

SaveDataResult DecodeSaveData(std::span<const std::uint8_t> bytes) {
    // An empty answer here is not reported as a failure: the document route reads the same bytes
    // again and decides the result.
    if (const std::optional<SaveDataView> view = DecodeSaveDataDirect(bytes)) {
        // The last value counts the bytes after the end of the stream: a 1000-byte buffer holding
        // a 990-byte stream gives 10. Such trailing bytes are reported, not rejected.
        return SaveDataResult{view->ToSaveData(), {}, bytes.size() - view->streamLength};
    }
    return DecodeSaveDataByDocument(bytes);
}

SaveDataResult DecodeSaveDataByDocument(std::span<const std::uint8_t> bytes) {
    nrbf::ReadResult read = nrbf::ReadDocument(bytes);
    if (!read) return Failed("not a readable save stream: " + read.error.Text());
    const nrbf::Document& doc = *read.document;
    // `std::get_if` answers null both for a null pointer and for an object of another kind, so one
    // test covers a missing root and a root that is a string or an array.
    const auto* root = std::get_if<nrbf::ClassObject>(doc.Root());
    if (root == nullptr) {
        return Failed("wrong class: the stream holds a " + Describe(doc, nrbf::Reference{doc.RootId()}) +
                      ", expected SaveData");
    }
    if (root->name != "SaveData") return Failed("wrong class: expected SaveData, found " + std::string(root->name));

    SaveData data;
    const MemberDecoder decoder(doc);
    // The loop runs over the known fields, not over the stream's members. Each known field must be
    // present, while a member of another name is not looked at.
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const Field& field = kFields[i];
        const nrbf::Member* member = root->Find(field.name, i);
        if (member == nullptr) return Failed("member " + std::string(field.name) + " is missing");
        // Each pointer type picks its `MemberDecoder` overload through `data.*pointer`. The first
        // error ends the decode, so a partly filled record does not leave this function.
        std::string error =
            std::visit([&](auto pointer) { return decoder(field.name, member->value, data.*pointer); }, field.pointer);
        if (!error.empty()) return Failed(std::move(error));
    }
    // Lengths are checked in a second pass because the per-character arrays are measured against
    // `_kivetsID`, which is known for certain only once all fields are decoded. With 12 ids, an
    // array of 11 levels fails here.
    for (const Field& field : kFields) {
        const std::size_t count = ElementCount(data, field.pointer);
        if (field.group == Group::PerCharacter && count != data._kivetsID.size()) {
            return Failed("member " + std::string(field.name) + " has " + std::to_string(count) +
                          " elements, _kivetsID has " + std::to_string(data._kivetsID.size()));
        }
        if (field.group == Group::PerMap && count != SaveData::kMapSlots) {
            return Failed("member " + std::string(field.name) + " has " + std::to_string(count) +
                          " elements, expected " + std::to_string(SaveData::kMapSlots));
        }
    }
    return SaveDataResult{std::move(data), {}, bytes.size() - doc.StreamLength()};
}

}  // namespace vexor
