#include "generator.h"

namespace {

class EmptyDescription final : public PropertyDescription {
 public:
  ShortText ClassName() const override { return {}; }
  ShortText PropertyName() const override { return {}; }
  ShortText DataType() const override { return {}; }
  ShortText ArrayIndex() const override { return {}; }
  ShortText Default() const override { return {}; }
  ShortText Index() const override { return {}; }
  bool ReadMethod() const override { return false; }
  bool WriteMethod() const override { return false; }
};

}  // namespace

const PropertyDescription& InitialDescription() {
  static const EmptyDescription empty;
  return empty;
}

void EmitPropertyDeclaration(const PropertyDescription& d) {
  AppendText(Join("   Property ", d.PropertyName()));
  if (const ShortText array = d.ArrayIndex(); array.Filled()) AppendText(Join("[", array, "]"));
  AppendText(Join(" : ", d.DataType()));
  if (const ShortText index = d.Index(); index.Filled()) AppendText(Join(" Index ", index));
  AppendText(Join(d.ReadMethod() ? " Read Get" : " Read F", d.PropertyName()));
  AppendText(Join(d.WriteMethod() ? " Write Set" : " Write F", d.PropertyName()));
  if (const ShortText value = d.Default(); value.Filled()) AppendText(Join(" Default ", value));
  AppendText(Join(";\r\n"));
}

void EmitStorageField(const PropertyDescription& d) {
  AppendText(Join("   F", d.PropertyName(), " : ", d.DataType(), ";\r\n"));
}
