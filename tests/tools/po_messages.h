// SPDX-License-Identifier: MIT
// The messages of a PO file as libgettextpo reads them, for the tests that
// take gettext's own reading as the reference.
#pragma once

#include <gettext-po.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace kiv::test {

namespace po_detail {
inline void ignore(int, po_message_t, const char*, std::size_t, std::size_t,
                   int, const char*) {}
inline void ignore2(int, po_message_t, const char*, std::size_t, std::size_t,
                    int, const char*, po_message_t, const char*, std::size_t,
                    std::size_t, int, const char*) {}
}  // namespace po_detail

// gettext's lookup key of a message: msgctxt EOT msgid, or msgid.
inline std::string gettextKey(const char* ctxt, const char* id) {
  return ctxt ? std::string(ctxt) + '\x04' + id : std::string(id);
}

// Calls visit(message) for every message of the PO file that is not
// obsolete, the header entry included, with libgettextpo's complaints
// dropped. False when the file cannot be read.
template <typename Visit>
bool forEachPoMessage(const std::filesystem::path& po, Visit visit) {
  const po_xerror_handler handler = {po_detail::ignore, po_detail::ignore2};
  po_file_t file = po_file_read(po.c_str(), &handler);
  if (file == nullptr) return false;
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  while (po_message_t m = po_next_message(it)) {
    if (!po_message_is_obsolete(m)) visit(m);
  }
  po_message_iterator_free(it);
  po_file_free(file);
  return true;
}

}  // namespace kiv::test
