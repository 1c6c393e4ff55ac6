#include "generator.h"

// With both an index specifier and array parameters, the array parameters come first and the
// index just before the value parameter: the only order a compiler accepts. With one of the
// two alone, the pieces are as they always were.

namespace {

void AppendReadParameters(const PropertyDescription& d) {
  const bool indexed = d.Index().Filled();
  const ShortText array = d.ArrayIndex();
  if (!array.Filled()) {
    if (indexed) AppendText(Join("(Index : Integer)"));
    return;
  }
  if (!indexed) {
    AppendText(Join("(", array, ")"));
    return;
  }
  AppendText(Join("(", array, "; "));
  AppendText(Join("Index : Integer)"));
}

void AppendWriteParameters(const PropertyDescription& d) {
  const bool indexed = d.Index().Filled();
  const ShortText array = d.ArrayIndex();
  if (indexed && !array.Filled()) AppendText(Join("Index : Integer; "));
  if (array.Filled()) AppendText(Join(array, "; "));
  if (indexed && array.Filled()) AppendText(Join("Index : Integer; "));
}

void AppendValueParameter(const PropertyDescription& d) {
  AppendText(Join("A", d.PropertyName(), " : ", d.DataType(), ");\r\n"));
}

void AppendResultType(const PropertyDescription& d) {
  AppendText(Join(" : ", d.DataType(), ";\r\n"));
}

}  // namespace

void EmitAccessDeclarations(const PropertyDescription& d) {
  if (d.ReadMethod()) {
    AppendText(Join("   Function Get", d.PropertyName()));
    AppendReadParameters(d);
    AppendResultType(d);
  }
  if (d.WriteMethod()) {
    AppendText(Join("   Procedure Set", d.PropertyName(), "("));
    AppendWriteParameters(d);
    AppendValueParameter(d);
  }
}

void EmitAccessBodies(const PropertyDescription& d) {
  if (d.ReadMethod()) {
    AppendText(Join("\r\nFunction ", d.ClassName(), ".Get", d.PropertyName()));
    AppendReadParameters(d);
    AppendResultType(d);
    AppendText(
        Join("Begin\r\n   Get", d.PropertyName(), " := F", d.PropertyName(), ";\r\nEnd;\r\n"));
  }
  if (d.WriteMethod()) {
    AppendText(Join("\r\nProcedure ", d.ClassName(), ".Set", d.PropertyName(), "("));
    AppendWriteParameters(d);
    AppendValueParameter(d);
    AppendText(Join("Begin\r\n   If A", d.PropertyName(), " <> F", d.PropertyName(),
                    " Then\r\n      Begin\r\n"));
    AppendText(Join("         F", d.PropertyName(), " := A", d.PropertyName(),
                    ";\r\n      End;\r\nEnd;\r\n"));
  }
}
