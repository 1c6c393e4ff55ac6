#include "generator.h"

// With both an index specifier and array parameters, the array parameters come first and the
// index just before the value parameter: the only order a compiler accepts. With one of the
// two alone, the pieces are as they always were.

namespace {

void AppendReadParameters(const PropertyDescription& d) {
  const bool indexed = d.Index().Filled();
  if (!d.ArrayIndex().Filled()) {
    if (indexed) AppendText(ShortText("(Index : Integer)"));
    return;
  }
  if (!indexed) {
    AppendText(ShortText("(") + d.ArrayIndex() + ")");
    return;
  }
  AppendText(ShortText("(") + d.ArrayIndex() + "; ");
  AppendText(ShortText("Index : Integer)"));
}

void AppendWriteParameters(const PropertyDescription& d) {
  const bool indexed = d.Index().Filled();
  const bool array = d.ArrayIndex().Filled();
  if (indexed && !array) AppendText(ShortText("Index : Integer; "));
  if (array) AppendText(d.ArrayIndex() + "; ");
  if (indexed && array) AppendText(ShortText("Index : Integer; "));
}

void AppendValueParameter(const PropertyDescription& d) {
  AppendText(ShortText("A") + d.PropertyName() + " : " + d.DataType() + ");" + "\r\n");
}

void AppendResultType(const PropertyDescription& d) {
  AppendText(ShortText(" : ") + d.DataType() + ";" + "\r\n");
}

}  // namespace

void EmitAccessDeclarations(const PropertyDescription& d) {
  if (d.ReadMethod()) {
    AppendText(ShortText("   Function Get") + d.PropertyName());
    AppendReadParameters(d);
    AppendResultType(d);
  }
  if (d.WriteMethod()) {
    AppendText(ShortText("   Procedure Set") + d.PropertyName() + "(");
    AppendWriteParameters(d);
    AppendValueParameter(d);
  }
}

void EmitAccessBodies(const PropertyDescription& d) {
  if (d.ReadMethod()) {
    AppendText(ShortText("\r\nFunction ") + d.ClassName() + ".Get" + d.PropertyName());
    AppendReadParameters(d);
    AppendResultType(d);
    AppendText(ShortText("Begin\r\n   Get") + d.PropertyName() + " := F" + d.PropertyName() +
               ";\r\nEnd;\r\n");
  }
  if (d.WriteMethod()) {
    AppendText(ShortText("\r\nProcedure ") + d.ClassName() + ".Set" + d.PropertyName() + "(");
    AppendWriteParameters(d);
    AppendValueParameter(d);
    AppendText(ShortText("Begin\r\n   If A") + d.PropertyName() + " <> F" + d.PropertyName() +
               " Then\r\n      Begin\r\n");
    AppendText(ShortText("         F") + d.PropertyName() + " := A" + d.PropertyName() +
               ";\r\n      End;\r\nEnd;\r\n");
  }
}
