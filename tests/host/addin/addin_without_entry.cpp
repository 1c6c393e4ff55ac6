// SPDX-License-Identifier: MIT
// Loads like an add-in and exports the exit procedure, but not the entry INITVCS0011.
extern "C" __attribute__((visibility("default"))) int WEP(int) {
  return 1;
}
