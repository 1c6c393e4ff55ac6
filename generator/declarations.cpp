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
  AppendText(ShortText("   Property ") + d.PropertyName());
  if (d.ArrayIndex().Filled()) AppendText(ShortText("[") + d.ArrayIndex() + "]");
  AppendText(ShortText(" : ") + d.DataType());
  if (d.Index().Filled()) AppendText(ShortText(" Index ") + d.Index());
  AppendText(ShortText(d.ReadMethod() ? " Read Get" : " Read F") + d.PropertyName());
  AppendText(ShortText(d.WriteMethod() ? " Write Set" : " Write F") + d.PropertyName());
  if (d.Default().Filled()) AppendText(ShortText(" Default ") + d.Default());
  AppendText(ShortText(";\r\n"));
}

void EmitStorageField(const PropertyDescription& d) {
  AppendText(ShortText("   F") + d.PropertyName() + " : " + d.DataType() + ";\r\n");
}
