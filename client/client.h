// SPDX-License-Identifier: MIT
// The module's face to the host: the two exported entries. Loading the module runs the class
// library's start-up and creates the property dialog; WEP runs the exit chain.
#pragma once

#include "sdk/addin_interface.h"

#define QUORVEL_EXPORT __attribute__((visibility("default")))

// Export list of libquorvel.so (ordinals of the original module in brackets, kept for the
// record: ELF has no ordinals):
//   INITVCS0011  [1]
//   WEP          [2]
extern "C" {
QUORVEL_EXPORT TIVCSClient* INITVCS0011(TInterface* host);
QUORVEL_EXPORT int WEP(int exitType);
}
