// SPDX-License-Identifier: MIT
// The four verbs' text built the plain way, with std::string, from the typed values: what the
// generator must produce. Written apart from the generator so that the two can be compared;
// the benchmarks also use it as the std::string way of building the same text.
#pragma once

#include <algorithm>
#include <string>

#include "tests/stored_description.h"

namespace quorvel {

namespace reference {

inline constexpr std::size_t kShortTextLimit = 255;

// A value as the description hands it out: its first 255 characters.
inline std::string Read(const std::string& typed) {
  return typed.substr(0, kShortTextLimit);
}

// The text as the zero-terminated buffer shows it. Each piece is cut at 255 characters; a zero
// byte inside a piece ends the visible text, and the next piece is written over that zero, so
// only the part of each piece before its first zero remains.
class Text {
 public:
  void Add(std::string piece) {
    piece.resize(std::min({piece.size(), kShortTextLimit, piece.find('\0')}));
    text_ += piece;
  }
  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

struct Values {
  explicit Values(const StoredDescription& d)
      : C(Read(d.class_name)),
        P(Read(d.property_name)),
        T(Read(d.data_type)),
        A(Read(d.array_index)),
        D(Read(d.default_value)),
        I(Read(d.index)),
        read(d.read_method),
        write(d.write_method) {}

  std::string C, P, T, A, D, I;
  bool read, write;
};

// With both an index and array parameters the array parameters come first: "(A; Index :
// Integer)" for reading, "A; Index : Integer; AValue" for writing.
inline void AddReadParameters(Text& t, const Values& v) {
  if (!v.A.empty() && !v.I.empty()) {
    t.Add("(" + v.A + "; ");
    t.Add("Index : Integer)");
  } else if (!v.I.empty()) {
    t.Add("(Index : Integer)");
  } else if (!v.A.empty()) {
    t.Add("(" + v.A + ")");
  }
}

inline void AddWriteParameters(Text& t, const Values& v) {
  if (!v.A.empty()) t.Add(v.A + "; ");
  if (!v.I.empty()) t.Add("Index : Integer; ");
}

inline std::string PropertyDeclaration(const StoredDescription& d) {
  const Values v(d);
  Text t;
  t.Add("   Property " + v.P);
  if (!v.A.empty()) t.Add("[" + v.A + "]");
  t.Add(" : " + v.T);
  if (!v.I.empty()) t.Add(" Index " + v.I);
  t.Add((v.read ? " Read Get" : " Read F") + v.P);
  t.Add((v.write ? " Write Set" : " Write F") + v.P);
  if (!v.D.empty()) t.Add(" Default " + v.D);
  t.Add(";\r\n");
  return t.Str();
}

inline std::string StorageField(const StoredDescription& d) {
  const Values v(d);
  Text t;
  t.Add("   F" + v.P + " : " + v.T + ";\r\n");
  return t.Str();
}

inline std::string AccessDeclarations(const StoredDescription& d) {
  const Values v(d);
  Text t;
  if (v.read) {
    t.Add("   Function Get" + v.P);
    AddReadParameters(t, v);
    t.Add(" : " + v.T + ";\r\n");
  }
  if (v.write) {
    t.Add("   Procedure Set" + v.P + "(");
    AddWriteParameters(t, v);
    t.Add("A" + v.P + " : " + v.T + ");\r\n");
  }
  return t.Str();
}

inline std::string AccessBodies(const StoredDescription& d) {
  const Values v(d);
  Text t;
  if (v.read) {
    t.Add("\r\nFunction " + v.C + ".Get" + v.P);
    AddReadParameters(t, v);
    t.Add(" : " + v.T + ";\r\n");
    t.Add("Begin\r\n   Get" + v.P + " := F" + v.P + ";\r\nEnd;\r\n");
  }
  if (v.write) {
    t.Add("\r\nProcedure " + v.C + ".Set" + v.P + "(");
    AddWriteParameters(t, v);
    t.Add("A" + v.P + " : " + v.T + ");\r\n");
    t.Add("Begin\r\n   If A" + v.P + " <> F" + v.P + " Then\r\n      Begin\r\n");
    t.Add("         F" + v.P + " := A" + v.P + ";\r\n      End;\r\nEnd;\r\n");
  }
  return t.Str();
}

}  // namespace reference

}  // namespace quorvel
