// SPDX-License-Identifier: MIT
#include "sdk/addin_interface.h"

// Only a plain TInterface gets here: every class derived from it overrides Dispose and deletes
// itself through its own type, which keeps the deletion well defined without a virtual
// destructor.
void TInterface::Dispose() {
  this->TInterface::~TInterface();
  ::operator delete(this);
}

std::int16_t TInterface::BaseQuery() {
  return 0;
}
