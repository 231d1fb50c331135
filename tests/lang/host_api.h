// SPDX-License-Identifier: MIT
// The tests' view of the exported interface: the handle in a unique_ptr,
// and casts between the library's units and the header's kivChar (the same
// 16-bit units, wchar_t on Windows).
#pragma once

#include <memory>

#include "kiv_lang.h"
#include "platform/text.h"

namespace kiv::test {

inline const kivChar* K(const WChar* text) {
  return reinterpret_cast<const kivChar*>(text);
}
inline const WChar* W(const kivChar* text) {
  return reinterpret_cast<const WChar*>(text);
}

struct ManagerDeleter {
  void operator()(kivLangManOpaque* man) const { kivLangMan_destroy(man); }
};
using Manager = std::unique_ptr<kivLangManOpaque, ManagerDeleter>;

inline Manager createManager(const WString& directory,
                             const WChar* namePrefix = u"",
                             const WChar* applicationId = nullptr) {
  return Manager(
      kivLangMan_create(K(directory.c_str()), K(namePrefix), K(applicationId)));
}

}  // namespace kiv::test
