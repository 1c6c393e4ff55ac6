// A property description held in plain fields, for driving the generator without a dialog.
#pragma once

#include <string>

#include "generator.h"

struct StoredDescription final : PropertyDescription {
  std::string class_name, property_name, data_type, array_index, default_value, index;
  bool read_method = false;
  bool write_method = false;

  ShortText ClassName() const override { return ShortText(class_name); }
  ShortText PropertyName() const override { return ShortText(property_name); }
  ShortText DataType() const override { return ShortText(data_type); }
  ShortText ArrayIndex() const override { return ShortText(array_index); }
  ShortText Default() const override { return ShortText(default_value); }
  ShortText Index() const override { return ShortText(index); }
  bool ReadMethod() const override { return read_method; }
  bool WriteMethod() const override { return write_method; }
};

// The Overview's example request: TGauge, Color, TColor.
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

// One verb's text, from an emptied buffer.
inline std::string Generate(void (*verb)(const PropertyDescription&),
                            const PropertyDescription& d) {
  EmptyTextBuffer();
  verb(d);
  return TextBuffer;
}
