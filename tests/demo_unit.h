// SPDX-License-Identifier: MIT
// The example unit as examples/demo.script leaves it: what the bundled demo prints, from the build
// tree or from an installed package.
#pragma once

namespace quorvel {

// Every line ends in CR LF, the final "End." included. Being inline constexpr, the array has one
// definition shared by every file that includes this header. Its size counts the terminating NUL,
// so it is one more than the text's length. Any change to what the demo prints must be matched
// here character for character, line ends included.
inline constexpr char kDemoUnit[] =
    "Unit Gauges;\r\n"
    "\r\n"
    "{ A component class waiting for its properties. Place the caret in a section and pick\r\n"
    "  a Paste verb from the Extensions menu. }\r\n"
    "\r\n"
    "Interface\r\n"
    "\r\n"
    "Uses\r\n"
    "   Classes;\r\n"
    "\r\n"
    "Type\r\n"
    "TGauge = Class(TComponent)\r\n"
    "Private\r\n"
    "   FProgress : Longint;\r\n"
    "Protected\r\n"
    "   Function GetProgress : Longint;\r\n"
    "   Procedure SetProgress(AProgress : Longint);\r\n"
    "Public\r\n"
    "   Constructor Create(AOwner : TComponent); Override;\r\n"
    "Published\r\n"
    "   Property Progress : Longint Read GetProgress Write SetProgress Default 0;\r\n"
    "End;\r\n"
    "\r\n"
    "Implementation\r\n"
    "\r\n"
    "Constructor TGauge.Create(AOwner : TComponent);\r\n"
    "Begin\r\n"
    "   Inherited Create(AOwner);\r\n"
    "End;\r\n"
    "\r\n"
    "Function TGauge.GetProgress : Longint;\r\n"
    "Begin\r\n"
    "   GetProgress := FProgress;\r\n"
    "End;\r\n"
    "\r\n"
    "Procedure TGauge.SetProgress(AProgress : Longint);\r\n"
    "Begin\r\n"
    "   If AProgress <> FProgress Then\r\n"
    "      Begin\r\n"
    "         FProgress := AProgress;\r\n"
    "      End;\r\n"
    "End;\r\n"
    "\r\n"
    "End.\r\n";

}  // namespace quorvel
