#include "addin_interface.h"

#include <algorithm>
#include <cstring>

void ShortText::Assign(std::string_view text) {
  Length = 0;
  *this += text;
}

ShortText& ShortText::operator+=(std::string_view text) {
  const std::size_t room = kCapacity - Length;
  const std::size_t taken = std::min(room, text.size());
  if (taken != 0) std::memcpy(Chars + Length, text.data(), taken);
  Length = static_cast<std::uint8_t>(Length + taken);
  return *this;
}

// Only a plain TInterface gets here: every class derived from it overrides Dispose and deletes
// itself through its own type, which keeps the deletion well defined without a virtual
// destructor.
void TInterface::Dispose() {
  this->~TInterface();
  ::operator delete(this);
}

std::int16_t TInterface::BaseQuery() {
  return 0;
}
