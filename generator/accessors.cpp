// SPDX-License-Identifier: MIT
#include "generator/generator.h"
#include "generator/vector_state_p.h"

namespace quorvel {

// With both an index specifier and array parameters, the array parameters come first and the
// index just before the value parameter: the only order a compiler accepts. With one of the
// two alone, the pieces are as they always were.

namespace {

void AppendReadParameters(const PropertyDescription& d, GeneratedText& text) {
  const bool indexed = d.Index.Filled();
  if (!d.ArrayIndex.Filled()) {
    if (indexed) text.AppendText("(Index : Integer)");
    return;
  }
  if (!indexed) {
    text.AppendText("(", d.ArrayIndex, ")");
    return;
  }
  text.AppendText("(", d.ArrayIndex, "; ");
  text.AppendText("Index : Integer)");
}

void AppendWriteParameters(const PropertyDescription& d, GeneratedText& text) {
  if (d.ArrayIndex.Filled()) text.AppendText(d.ArrayIndex, "; ");
  if (d.Index.Filled()) text.AppendText("Index : Integer; ");
}

void AppendValueParameter(const PropertyDescription& d, GeneratedText& text) {
  text.AppendText("A", d.PropertyName, " : ", d.DataType, ");\r\n");
}

void AppendResultType(const PropertyDescription& d, GeneratedText& text) {
  text.AppendText(" : ", d.DataType, ";\r\n");
}

}  // namespace

void EmitAccessDeclarations(const PropertyDescription& d, GeneratedText& text) {
  ClearUpperVectorState();
  if (d.ReadMethod) {
    text.AppendText("   Function Get", d.PropertyName);
    AppendReadParameters(d, text);
    AppendResultType(d, text);
  }
  if (d.WriteMethod) {
    text.AppendText("   Procedure Set", d.PropertyName, "(");
    AppendWriteParameters(d, text);
    AppendValueParameter(d, text);
  }
}

void EmitAccessBodies(const PropertyDescription& d, GeneratedText& text) {
  ClearUpperVectorState();
  if (d.ReadMethod) {
    text.AppendText("\r\nFunction ", d.ClassName, ".Get", d.PropertyName);
    AppendReadParameters(d, text);
    AppendResultType(d, text);
    text.AppendText("Begin\r\n   Get", d.PropertyName, " := F", d.PropertyName, ";\r\nEnd;\r\n");
  }
  if (d.WriteMethod) {
    text.AppendText("\r\nProcedure ", d.ClassName, ".Set", d.PropertyName, "(");
    AppendWriteParameters(d, text);
    AppendValueParameter(d, text);
    text.AppendText("Begin\r\n   If A", d.PropertyName, " <> F", d.PropertyName,
                    " Then\r\n      Begin\r\n");
    text.AppendText("         F", d.PropertyName, " := A", d.PropertyName,
                    ";\r\n      End;\r\nEnd;\r\n");
  }
}

}  // namespace quorvel
