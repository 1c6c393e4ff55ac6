// SPDX-License-Identifier: MIT
// Feeds the generator arbitrary descriptions through all four verbs and compares each verb's
// text with the plain std::string model.
//
// Input layout: one byte of box states (bit 0 ReadMethod, bit 1 WriteMethod), then ClassName,
// PropertyName, DataType, ArrayIndex, Default and Index, each as a two-byte little-endian
// length (up to 1023) followed by that many bytes. A value cut short by the end of the input
// keeps what there is; values past the end are empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "generator/generator.h"
#include "tests/fuzz/reference_text.h"
#include "tests/stored_description.h"

namespace quorvel {
namespace {

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }

  std::string Value() {
    const std::size_t low = Byte();
    const std::size_t length = (low | std::size_t{Byte()} << 8) & 0x3FF;
    const std::size_t taken = std::min(length, size_ - position_);
    std::string value(reinterpret_cast<const char*>(data_ + position_), taken);
    position_ += taken;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

StoredDescription Decode(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  StoredDescription d;
  const std::uint8_t boxes = input.Byte();
  d.read_method = (boxes & 1) != 0;
  d.write_method = (boxes & 2) != 0;
  for (std::string* value : {&d.class_name, &d.property_name, &d.data_type, &d.array_index,
                             &d.default_value, &d.index}) {
    *value = input.Value();
  }
  return d;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '\\') {
      escaped += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      escaped += code;
    }
  }
  return escaped;
}

[[noreturn]] void Fail(const char* verb, const char* what, const std::string& generated,
                       const std::string& expected) {
  std::fprintf(stderr, "%s: %s\n  generated (%zu): \"%s\"\n  expected  (%zu): \"%s\"\n", verb, what,
               generated.size(), Escaped(generated).c_str(), expected.size(),
               Escaped(expected).c_str());
  std::abort();
}

// The model of each paste verb, in the order of kPasteVerbs.
struct Model {
  std::string (*text)(const StoredDescription&);
  bool needs_a_box;  // produces nothing with both boxes clear
};

constexpr Model kModels[] = {
    {reference::PropertyDeclaration, false},
    {reference::StorageField, false},
    {reference::AccessDeclarations, true},
    {reference::AccessBodies, true},
};
static_assert(std::size(kModels) == kPasteVerbs.size());

// One buffer for every input, emptied before each verb as the module empties its own, so each
// verb writes over what the previous one left behind the zero.
GeneratedText Buffer;

void CheckVerb(const PasteVerb& verb, const Model& model, const StoredDescription& d) {
  Buffer.Empty();
  verb.text_template(d.Value(), Buffer);
  const std::string expected = model.text(d);
  const char* text = Buffer.Text();
  const std::size_t length = strnlen(text, GeneratedText::kRoom + 1);
  if (length > GeneratedText::kRoom) {
    Fail(verb.caption, "text not zero-terminated within the room",
         std::string(text, GeneratedText::kRoom + 1), expected);
  }
  const std::string generated(text, length);
  if (model.needs_a_box && !d.read_method && !d.write_method && !generated.empty()) {
    Fail(verb.caption, "text with both boxes clear", generated, "");
  }
  if (generated != expected) {
    Fail(verb.caption, "text differs from the model", generated, expected);
  }
}

int CheckInput(const std::uint8_t* data, std::size_t size) {
  const StoredDescription d = Decode(data, size);
  // In sequence, like a user's verbs: each one starts from the previous verb's leftovers.
  for (std::size_t i = 0; i < kPasteVerbs.size(); ++i) CheckVerb(kPasteVerbs[i], kModels[i], d);
  return 0;
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quorvel::CheckInput(data, size);
}
