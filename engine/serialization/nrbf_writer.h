#pragma once

#include <cstdint>
#include <vector>

#include "engine/serialization/nrbf_document.h"

namespace engine::nrbf {

/// Writes the objects reachable from `document`'s root the way a standard BinaryFormatter does, so that one reads
/// the stream back: the serialization header (root id 1, header id -1, version 1.0); each class preceded by a
/// BinaryLibrary the first time its library appears; a ClassWithId for a class whose metadata was already written;
/// primitive member values inline; a string written in place the first time it is reached and as a MemberReference
/// after that; other objects as a MemberReference, written after the current record in the order first reached;
/// single-dimension zero-based arrays of primitives, strings and objects as ArraySinglePrimitive, ArraySingleString
/// and ArraySingleObject, other arrays as BinaryArray; runs of null elements as ObjectNull, ObjectNullMultiple256 or
/// ObjectNullMultiple; then MessageEnd. Ids are assigned afresh the way BinaryFormatter assigns them (objects and
/// libraries from one counter, starting at 1 for the root; meeting an object again uses up a number unless it was the
/// object met just before), so the document's own ids do not matter and the bytes are the ones it would write.
///
/// Throws std::invalid_argument for a document that no stream could carry: a missing root or referenced id, a
/// primitive member or element whose value is not a primitive of the declared type, array lengths that do not
/// match its elements.
std::vector<std::uint8_t> WriteDocument(const Document& document);

}  // namespace engine::nrbf
