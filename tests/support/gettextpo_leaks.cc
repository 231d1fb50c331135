// SPDX-License-Identifier: MIT
// Sanitized builds: libgettextpo keeps a few small blocks of each PO read
// that its interface never frees; they are not the tests' leaks. Linked (as
// the object library kiv_test_gettextpo_leaks) into every executable that
// reads PO files with libgettextpo; LeakSanitizer asks for these.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
