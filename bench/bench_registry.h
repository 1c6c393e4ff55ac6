// SPDX-License-Identifier: MIT
// The benchmark groups; main registers them in the order they run.
#pragma once

namespace quorvel {

void RegisterModuleBenchmarks();
// Showing the property dialog beside a bare dialog of the same controls; registered first, so
// that its first showing is the process's first.
void RegisterDialogBenchmarks();
// The templates, in a process without a Qt application or with one.
void RegisterTemplateBenchmarks(bool withApplication);
void RegisterSourceFileBenchmarks();
// The editor control on a large unit.
void RegisterEditControlBenchmarks();
// Replace All beside finding the same matches, and searches on one long line beside their floors.
void RegisterFindBenchmarks();
// Typing with a recovery file kept, beside typing without, and the longest write.
void RegisterRecoveryBenchmarks();

}  // namespace quorvel
