// Turns a property description into Object Pascal source text, one fragment per verb, in the
// module's one output buffer. Knows nothing of the user interface: it reads the description
// through PropertyDescription, at the moment each piece of text is joined.
#pragma once

#include <cstddef>

#include "addin_interface.h"

// The eight inputs of a property, read-only. Whoever holds them implements this.
class PropertyDescription {
 public:
  virtual ShortText ClassName() const = 0;
  virtual ShortText PropertyName() const = 0;
  virtual ShortText DataType() const = 0;
  virtual ShortText ArrayIndex() const = 0;
  virtual ShortText Default() const = 0;
  virtual ShortText Index() const = 0;
  virtual bool ReadMethod() const = 0;
  virtual bool WriteMethod() const = 0;

 protected:
  ~PropertyDescription() = default;
};

// The description before anything was typed: all texts empty, both boxes clear.
const PropertyDescription& InitialDescription();

// Room for the longest text any verb can produce (nine full pieces and two index pieces of
// "Paste Method(s)"), so no generated text is ever lost, plus the terminating zero.
inline constexpr std::size_t kLongestVerbOutput = 9 * ShortText::kCapacity + 2 * 17;
inline constexpr std::size_t kTextBufferRoom = kLongestVerbOutput;
// Zero-terminated; written only through EmptyTextBuffer and AppendText.
extern char TextBuffer[kTextBufferRoom + 1];

void EmptyTextBuffer();
bool TextBufferEmpty();
// Appends one piece at the buffer's zero and writes a new zero after it; whatever would pass
// the buffer's room is dropped.
void AppendText(const ShortText& piece);

void EmitPropertyDeclaration(const PropertyDescription& description);  // "Paste Published"
void EmitStorageField(const PropertyDescription& description);         // "Paste Private"
void EmitAccessDeclarations(const PropertyDescription& description);   // "Paste Protected"
void EmitAccessBodies(const PropertyDescription& description);         // "Paste Method(s)"
