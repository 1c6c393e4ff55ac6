// SPDX-License-Identifier: MIT
// A property description as typed: plain strings of any length, for driving the generator
// without a dialog.
#pragma once

#include <string>

#include "generator/generator.h"

namespace quorvel {

struct StoredDescription {
  std::string class_name, property_name, data_type, array_index, default_value, index;
  bool read_method = false;
  bool write_method = false;

  // As the dialog hands it over: each text cut to its first 255 characters.
  PropertyDescription Value() const {
    PropertyDescription d;
    d.ClassName = ShortText(class_name);
    d.PropertyName = ShortText(property_name);
    d.DataType = ShortText(data_type);
    d.ArrayIndex = ShortText(array_index);
    d.Default = ShortText(default_value);
    d.Index = ShortText(index);
    d.ReadMethod = read_method;
    d.WriteMethod = write_method;
    return d;
  }
};

// The README's example request: TGauge, Color, TColor.
inline StoredDescription GaugeColor(bool read, bool write) {
  StoredDescription d;
  d.class_name = "TGauge";
  d.property_name = "Color";
  d.data_type = "TColor";
  d.read_method = read;
  d.write_method = write;
  return d;
}

// Every text at its full 255 characters, an index and array parameters, both boxes: the most
// text each verb can produce.
inline StoredDescription Longest() {
  StoredDescription d;
  d.class_name = std::string(255, 'C');
  d.property_name = std::string(255, 'P');
  d.data_type = std::string(255, 'T');
  d.array_index = std::string(255, 'A');
  d.default_value = std::string(255, 'D');
  d.index = std::string(255, 'I');
  d.read_method = d.write_method = true;
  return d;
}

inline StoredDescription With(StoredDescription d, void (*change)(StoredDescription&)) {
  change(d);
  return d;
}

// One verb's text, written into a fresh buffer.
inline std::string Generate(TextTemplate verb, const StoredDescription& d) {
  GeneratedText text;
  verb(d.Value(), text);
  return text.Text();
}

}  // namespace quorvel
