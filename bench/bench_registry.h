// The benchmark groups; main registers them in the order they run.
#pragma once

void RegisterModuleBenchmarks();
void RegisterTemplateBenchmarks();
void RegisterSourceFileBenchmarks();
