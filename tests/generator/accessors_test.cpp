// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "generator/generator.h"
#include "tests/stored_description.h"

namespace quorvel {
namespace {

// One row of the table: the name becomes the test's suffix, and the two strings are the exact
// expected text of the declarations verb and the bodies verb for the same description.
struct AccessCase {
  const char* name;
  StoredDescription description;
  std::string declarations;
  std::string bodies;
};

// Each case starts from GaugeColor and changes one or two fields with With. A zero byte in the
// data type ends the piece that holds it. The following piece is written over that zero, so the
// ";\r\n" that shared the piece is lost, as the zero-byte row shows. An index of blanks counts as
// filled, and a default value never reaches the access methods.
const AccessCase kAccessCases[] = {
    {"BothMethods", GaugeColor(true, true),
     "   Function GetColor : TColor;\r\n   Procedure SetColor(AColor : TColor);\r\n",
     "\r\nFunction TGauge.GetColor : TColor;\r\nBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"
     "\r\nProcedure TGauge.SetColor(AColor : TColor);\r\nBegin\r\n   If AColor <> FColor Then\r\n"
     "      Begin\r\n         FColor := AColor;\r\n      End;\r\nEnd;\r\n"},
    {"OnlyWriteMethod", GaugeColor(false, true), "   Procedure SetColor(AColor : TColor);\r\n",
     "\r\nProcedure TGauge.SetColor(AColor : TColor);\r\nBegin\r\n   If AColor <> FColor Then\r\n"
     "      Begin\r\n         FColor := AColor;\r\n      End;\r\nEnd;\r\n"},
    {"OnlyReadMethod", GaugeColor(true, false), "   Function GetColor : TColor;\r\n",
     "\r\nFunction TGauge.GetColor : TColor;\r\nBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"},
    {"NeitherMethod", GaugeColor(false, false), "", ""},
    {"IndexFilled", With(GaugeColor(true, true), [](StoredDescription& d) { d.index = "3"; }),
     "   Function GetColor(Index : Integer) : TColor;\r\n"
     "   Procedure SetColor(Index : Integer; AColor : TColor);\r\n",
     "\r\nFunction TGauge.GetColor(Index : Integer) : TColor;\r\nBegin\r\n   GetColor := "
     "FColor;\r\n"
     "End;\r\n\r\nProcedure TGauge.SetColor(Index : Integer; AColor : TColor);\r\nBegin\r\n"
     "   If AColor <> FColor Then\r\n      Begin\r\n         FColor := AColor;\r\n      End;\r\n"
     "End;\r\n"},
    {"IndexOfBlanksIsFilled",
     With(GaugeColor(true, false), [](StoredDescription& d) { d.index = "   "; }),
     "   Function GetColor(Index : Integer) : TColor;\r\n",
     "\r\nFunction TGauge.GetColor(Index : Integer) : TColor;\r\nBegin\r\n   GetColor := "
     "FColor;\r\n"
     "End;\r\n"},
    {"ArrayIndexFilled",
     With(GaugeColor(true, true), [](StoredDescription& d) { d.array_index = "I : Integer"; }),
     "   Function GetColor(I : Integer) : TColor;\r\n"
     "   Procedure SetColor(I : Integer; AColor : TColor);\r\n",
     "\r\nFunction TGauge.GetColor(I : Integer) : TColor;\r\nBegin\r\n   GetColor := FColor;\r\n"
     "End;\r\n\r\nProcedure TGauge.SetColor(I : Integer; AColor : TColor);\r\nBegin\r\n"
     "   If AColor <> FColor Then\r\n      Begin\r\n         FColor := AColor;\r\n      End;\r\n"
     "End;\r\n"},
    // Array parameters first, then the index, just before the value: what compilers accept.
    {"IndexAndArrayIndexInCompilableOrder",
     With(GaugeColor(true, true),
          [](StoredDescription& d) {
            // With both fields set, the expected text puts the array parameters first and "Index :
            // Integer" after them, both for reading and before the value when writing.
            d.index = "3";
            d.array_index = "I : Integer";
          }),
     "   Function GetColor(I : Integer; Index : Integer) : TColor;\r\n"
     "   Procedure SetColor(I : Integer; Index : Integer; AColor : TColor);\r\n",
     "\r\nFunction TGauge.GetColor(I : Integer; Index : Integer) : TColor;\r\nBegin\r\n"
     "   GetColor := FColor;\r\nEnd;\r\n\r\n"
     "Procedure TGauge.SetColor(I : Integer; Index : Integer; AColor : TColor);\r\nBegin\r\n"
     "   If AColor <> FColor Then\r\n      Begin\r\n         FColor := AColor;\r\n      End;\r\n"
     "End;\r\n"},
    {"EmptyClassNameLeavesTheDot",
     With(GaugeColor(true, true), [](StoredDescription& d) { d.class_name.clear(); }),
     "   Function GetColor : TColor;\r\n   Procedure SetColor(AColor : TColor);\r\n",
     "\r\nFunction .GetColor : TColor;\r\nBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"
     "\r\nProcedure .SetColor(AColor : TColor);\r\nBegin\r\n   If AColor <> FColor Then\r\n"
     "      Begin\r\n         FColor := AColor;\r\n      End;\r\nEnd;\r\n"},
    {"ZeroByteInDataTypeEndsEachPieceThere",
     With(GaugeColor(true, true),
          [](StoredDescription& d) { d.data_type = std::string("TCo\0lor", 7); }),
     "   Function GetColor : TCo   Procedure SetColor(AColor : TCo",
     "\r\nFunction TGauge.GetColor : TCoBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"
     "\r\nProcedure TGauge.SetColor(AColor : TCoBegin\r\n   If AColor <> FColor Then\r\n"
     "      Begin\r\n         FColor := AColor;\r\n      End;\r\nEnd;\r\n"},
    {"DefaultIsNotRead",
     With(GaugeColor(true, false), [](StoredDescription& d) { d.default_value = "clRed"; }),
     "   Function GetColor : TColor;\r\n",
     "\r\nFunction TGauge.GetColor : TColor;\r\nBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"},
};

// Holds no state; it only lets TEST_P draw its rows from kAccessCases.
class AccessMethods : public testing::TestWithParam<AccessCase> {};

TEST_P(AccessMethods, PasteProtectedAndPasteMethods) {
  const AccessCase& c = GetParam();
  // EXPECT_EQ rather than ASSERT_EQ, so a wrong declarations text still lets the bodies text be
  // checked and reported in the same run.
  EXPECT_EQ(Generate(EmitAccessDeclarations, c.description), c.declarations);
  EXPECT_EQ(Generate(EmitAccessBodies, c.description), c.bodies);
}

// gtest takes each row's name as its test name, so the names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Descriptions, AccessMethods, testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Row 5 of "Paste Method(s)" would be 327 characters and is cut to 255; row 6 is 167 and whole.
TEST(AccessMethodsCut, EachPieceIsCutOnItsOwn) {
  // Clearing the class name makes the row sizes easy to count: "\r\nProcedure .Set" is 16
  // characters, plus 150 P and "(", which gives 167.
  StoredDescription d = GaugeColor(true, true);
  d.class_name.clear();
  // With 150 characters, a piece holding the name twice passes 255, while a piece holding it once
  // stays under.
  d.property_name = std::string(150, 'P');
  const std::string p = d.property_name;
  // The generator cuts each piece at 255 characters on its own, so cut is applied per piece and
  // never to the joined text.
  const auto cut = [](const std::string& piece) { return piece.substr(0, 255); };
  // Counted: "Begin\r\n   Get" is 13, plus 150, " := F" is 5, plus 150, and ";\r\nEnd;\r\n" is 9,
  // which makes 327, cut to 255.
  const std::string row5 = cut("Begin\r\n   Get" + p + " := F" + p + ";\r\nEnd;\r\n");
  ASSERT_EQ(row5.size(), 255u);
  const std::string row6 = "\r\nProcedure .Set" + p + "(";
  ASSERT_EQ(row6.size(), 167u);
  // The function header and the parameter row each stay under 255 and appear whole. Each of the
  // last two rows names the property twice, so each goes through cut.
  const std::string expected =
      "\r\nFunction .Get" + p + " : TColor;\r\n" + row5 + row6 + "A" + p + " : TColor);\r\n" +
      cut("Begin\r\n   If A" + p + " <> F" + p + " Then\r\n      Begin\r\n") +
      cut("         F" + p + " := A" + p + ";\r\n      End;\r\nEnd;\r\n");
  EXPECT_EQ(Generate(EmitAccessBodies, d), expected);
}

}  // namespace
}  // namespace quorvel
