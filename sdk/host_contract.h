// SPDX-License-Identifier: MIT
// What the host and the add-in find of each other at run time, by name: the windows each looks
// for, and the property dialog's controls that hold the description. Both sides, and the tests,
// take the names from here.
#pragma once

#include <array>

namespace quorvel {

// A window's class is its meta-object class name, so the classes that carry these names are
// declared outside any namespace: the host's TEditWindow and TEditControl, the add-in's TQuorvel.
inline constexpr char kEditWindowClass[] = "TEditWindow";
inline constexpr char kEditControlClass[] = "TEditControl";
inline constexpr char kPropertyDialogClass[] = "TQuorvel";

// The property dialog's edits and check boxes, by object name.
inline constexpr char kClassNameEdit[] = "ClassName";
inline constexpr char kPropertyNameEdit[] = "PropertyName";
inline constexpr char kDataTypeEdit[] = "DataType";
inline constexpr char kArrayIndexEdit[] = "ArrayIndex";
inline constexpr char kDefaultEdit[] = "Default";
inline constexpr char kIndexEdit[] = "Index";
inline constexpr char kReadMethodBox[] = "ReadMethod";
inline constexpr char kWriteMethodBox[] = "WriteMethod";

// The edits in the order of the description's texts, and the boxes in the order of its flags.
inline constexpr std::array<const char*, 6> kDescriptionEdits = {
    kClassNameEdit, kPropertyNameEdit, kDataTypeEdit, kArrayIndexEdit, kDefaultEdit, kIndexEdit};
inline constexpr std::array<const char*, 2> kDescriptionBoxes = {kReadMethodBox, kWriteMethodBox};

}  // namespace quorvel
