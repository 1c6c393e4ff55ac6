// SPDX-License-Identifier: MIT
#include "generator/generator.h"
#include "generator/vector_state_p.h"

namespace quorvel {

// Builds one line, e.g. PropertyName "Width", DataType "Integer", other texts empty, boxes clear:
// "   Property Width : Integer Read FWidth Write FWidth;" then CRLF.
void EmitPropertyDeclaration(const PropertyDescription& d, GeneratedText& text) {
  ClearUpperVectorState();
  text.AppendText("   Property ", d.PropertyName);
  // An empty ArrayIndex, Index or Default adds no clause at all.
  if (d.ArrayIndex.Filled()) text.AppendText("[", d.ArrayIndex, "]");
  text.AppendText(" : ", d.DataType);
  if (d.Index.Filled()) text.AppendText(" Index ", d.Index);
  // A clear box reads or writes the F field that EmitStorageField declares; a checked one names
  // the Get or Set method that EmitAccessDeclarations declares.
  if (d.ReadMethod) {
    text.AppendText(" Read Get", d.PropertyName);
  } else {
    text.AppendText(" Read F", d.PropertyName);
  }
  if (d.WriteMethod) {
    text.AppendText(" Write Set", d.PropertyName);
  } else {
    text.AppendText(" Write F", d.PropertyName);
  }
  if (d.Default.Filled()) text.AppendText(" Default ", d.Default);
  text.AppendText(";\r\n");
}

void EmitStorageField(const PropertyDescription& d, GeneratedText& text) {
  ClearUpperVectorState();
  text.AppendText("   F", d.PropertyName, " : ", d.DataType, ";\r\n");
}

}  // namespace quorvel
