// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "generator/generator.h"
#include "tests/stored_description.h"

namespace quorvel {
namespace {

// One row: a description and the exact texts expected from the two verbs run on it, published from
// EmitPropertyDeclaration and private_field from EmitStorageField.
struct DeclarationCase {
  const char* name;
  StoredDescription description;
  std::string published;
  std::string private_field;
};

// 250 characters, enough that a name or type pushes its piece past the 255-character cut; "
// Property " is 12 characters, so the name keeps 243.
const std::string k250(250, 'p');
const std::string k200(200, 't');

// Rows with blank, odd or long texts, most starting from GaugeColor and changing one or two fields
// through With. As the expected texts show, GaugeColor's two flags pick a Get reader and a Set
// writer. In the long-name rows " Read F" takes 7 characters, so the name keeps 248, and " Write
// Set" takes 10, so it keeps 245.
const DeclarationCase kDeclarationCases[] = {
    {"EmptyDescription", {}, "   Property  :  Read F Write F;\r\n", "   F : ;\r\n"},
    {"WriteMethodAndDefault",
     With(GaugeColor(false, true), [](StoredDescription& d) { d.default_value = "clRed"; }),
     "   Property Color : TColor Read FColor Write SetColor Default clRed;\r\n",
     "   FColor : TColor;\r\n"},
    {"ArrayIndexBothMethods",
     With(GaugeColor(true, true), [](StoredDescription& d) { d.array_index = "I : Integer"; }),
     "   Property Color[I : Integer] : TColor Read GetColor Write SetColor;\r\n",
     "   FColor : TColor;\r\n"},
    {"DefaultOfOneBlankIsFilled",
     With(GaugeColor(false, false), [](StoredDescription& d) { d.default_value = " "; }),
     "   Property Color : TColor Read FColor Write FColor Default  ;\r\n",
     "   FColor : TColor;\r\n"},
    {"IndexCopiedVerbatim",
     With(GaugeColor(true, false), [](StoredDescription& d) { d.index = "not a number"; }),
     "   Property Color : TColor Index not a number Read GetColor Write FColor;\r\n",
     "   FColor : TColor;\r\n"},
    {"BlankArrayIndexAndIndexAreFilled",
     With(GaugeColor(false, false),
          [](StoredDescription& d) {
            // A single blank counts as filled: it still brings the brackets and the Index word, so
            // Index is followed by the blank and then " Read".
            d.array_index = " ";
            d.index = " ";
          }),
     "   Property Color[ ] : TColor Index   Read FColor Write FColor;\r\n",
     "   FColor : TColor;\r\n"},
    // Each piece holding P is cut at 255 on its own; pieces without P stay whole.
    {"LongPropertyNameFieldAccess",
     With(GaugeColor(false, false), [](StoredDescription& d) { d.property_name = k250; }),
     "   Property " + k250.substr(0, 243) + " : TColor Read F" + k250.substr(0, 248) + " Write F" +
         k250.substr(0, 247) + ";\r\n",
     "   F" + k250 + " "},
    {"LongPropertyNameMethods",
     With(GaugeColor(true, true), [](StoredDescription& d) { d.property_name = k250; }),
     "   Property " + k250.substr(0, 243) + " : TColor Read Get" + k250.substr(0, 246) +
         " Write Set" + k250.substr(0, 245) + ";\r\n",
     "   F" + k250 + " "},
    // A zero byte ends the text of its piece; the next piece goes on from there.
    {"ZeroByteInPropertyNameEndsEachPieceThere",
     With(GaugeColor(false, true),
          [](StoredDescription& d) { d.property_name = std::string("Co\0lor", 6); }),
     "   Property Co : TColor Read FCo Write SetCo;\r\n", "   FCo"},
    // Filled by its length: a text that starts with a zero byte adds its piece, cut at once.
    {"ArrayIndexStartingWithAZeroIsFilled",
     With(GaugeColor(false, false),
          [](StoredDescription& d) { d.array_index = std::string("\0I : Integer", 12); }),
     "   Property Color[ : TColor Read FColor Write FColor;\r\n", "   FColor : TColor;\r\n"},
    // The private piece passes 255 and loses its tail, line end included.
    {"LongNameAndTypeCutThePrivateLineEnd",
     With(GaugeColor(false, false),
          [](StoredDescription& d) {
            // "   FColor : " is 12 characters, so the 250-character type keeps 243 and ";\r\n" is
            // lost. The published line keeps the type whole because its piece, " : " and the type,
            // is only 253 characters.
            d.property_name = "Color";
            d.data_type = k250;
          }),
     "   Property Color : " + k250 + " Read FColor Write FColor;\r\n",
     "   FColor : " + k250.substr(0, 243)},
};

class Declarations : public testing::TestWithParam<DeclarationCase> {};

// Both templates run on the same description, and each result is compared as a whole string, so a
// missing line end or a cut in the wrong place fails the row.
TEST_P(Declarations, PastePublishedAndPastePrivate) {
  const DeclarationCase& c = GetParam();
  EXPECT_EQ(Generate(EmitPropertyDeclaration, c.description), c.published);
  EXPECT_EQ(Generate(EmitStorageField, c.description), c.private_field);
}

// Test names come from each row's name field.
INSTANTIATE_TEST_SUITE_P(Descriptions, Declarations, testing::ValuesIn(kDeclarationCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
