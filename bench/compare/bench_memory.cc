// SPDX-License-Identifier: MIT
// Heap use of a loaded language: the bytes that kivLangMan_setCurrentLang
// leaves allocated for the 100,000-record file, per record, beside the
// payload's own bytes per record; and the allocations of 100,000 lookups
// (there must be none). Counted by a replaced global operator new
// (tests/support/counting_new.h), in an executable of its own so that nothing
// else's allocations mix in; a large payload's block, which the library maps
// on its own, is counted by its resident pages (mincore), the mappings seen
// through mmap and munmap defined here: the library's calls bind to the
// executable's definitions, which forward to the system (the C library's
// own allocator maps through its internal entry and is not seen).
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "baseline_load.h"
#include "compare_inputs.h"
#include "kiv_lang.h"
#include "resfile/lang_file_writer.h"
#include "support/counting_new.h"

namespace {

struct Mapping {
  void* base;
  std::size_t length;
};
// The mappings made through mmap below and not released yet; the library
// holds a few at most.
Mapping gMappings[64];

// Bytes of the live mappings that hold memory now.
std::size_t residentMappedBytes() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t bytes = 0;
  std::vector<unsigned char> resident;
  for (const Mapping& m : gMappings) {
    if (m.base == nullptr) continue;
    resident.assign((m.length + page - 1) / page, 0);
    if (mincore(m.base, m.length, resident.data()) != 0) continue;
    for (unsigned char r : resident) bytes += (r & 1) * page;
  }
  return bytes;
}

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags,
                      int fd, off_t offset) {
  void* p = reinterpret_cast<void*>(
      syscall(SYS_mmap, address, length, protection, flags, fd, offset));
  if (p != MAP_FAILED) {
    for (Mapping& m : gMappings) {
      if (m.base == nullptr) {
        m = {p, length};
        break;
      }
    }
  }
  return p;
}

extern "C" int munmap(void* address, size_t length) {
  const int rc = static_cast<int>(syscall(SYS_munmap, address, length));
  if (rc == 0) {
    for (Mapping& m : gMappings) {
      if (m.base == address && m.length == length) m = {nullptr, 0};
    }
  }
  return rc;
}

int main() {
  using namespace kiv::bench;
  BenchTempDir temp;
  const std::filesystem::path file = temp.path() / "kivbench_de-de.kivLang";
  kiv::LangFileContent content = makeBenchContent(CompareInputs::kRecords);
  kiv::writeLangFile(file.u16string().c_str(), content);
  content = {};

  std::int64_t payloadBytes = 0;
  std::uint32_t records = 0;
  if (!payloadSize(file.string(), payloadBytes, records) || records == 0) {
    std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
    return 2;
  }
  std::vector<std::u16string> ids;
  for (int i = 0; i < CompareInputs::kRecords; ++i) ids.push_back(benchId(i));

  const std::u16string dir = temp.path().u16string();
  kivLangManHandle h =
      kivLangMan_create(dir.c_str(), CompareInputs::kPrefix, nullptr);
  if (h == nullptr || kivLangMan_getLangCount(h) != 1) return 2;
  const kiv::test::AllocationStats before = kiv::test::allocationStats();
  const std::size_t mappedBefore = residentMappedBytes();
  if (kivLangMan_setCurrentLang(h, 0) != 1) return 2;
  const kiv::test::AllocationStats loaded = kiv::test::allocationStats();
  int found = 0;
  for (const std::u16string& id : ids) {
    found += kivLangMan_getLocalString(h, id.c_str(), nullptr) != nullptr;
  }
  const kiv::test::AllocationStats looked = kiv::test::allocationStats();
  // After the lookups' count: the look at the pages allocates.
  const std::size_t mapped = residentMappedBytes() - mappedBefore;
  kivLangMan_destroy(h);

  const double heapPerRecord =
      static_cast<double>(loaded.liveBytes - before.liveBytes +
                          static_cast<std::int64_t>(mapped)) /
      records;
  const double payloadPerRecord = static_cast<double>(payloadBytes) / records;
  const double ratio = heapPerRecord / payloadPerRecord;
  std::printf("records loaded:            %u (%d found by lookup)\n", records,
              found);
  std::printf("heap bytes after the load: %lld (%llu blocks)\n",
              static_cast<long long>(loaded.liveBytes - before.liveBytes),
              static_cast<unsigned long long>(loaded.count - before.count));
  std::printf("mapped bytes resident:     %zu\n", mapped);
  std::printf("payload bytes:             %lld\n",
              static_cast<long long>(payloadBytes));
  std::printf("allocations in %zu lookups: %llu\n\n", ids.size(),
              static_cast<unsigned long long>(looked.count - loaded.count));
  std::printf(
      "| what | kiv_lang | reference | ratio | goal | met |\n"
      "|---|---|---|---|---|---|\n");
  std::printf(
      "| heap per record after a load | %.1f B | payload %.1f B | %.3f | ratio "
      "<= 1.15 "
      "| %s |\n",
      heapPerRecord, payloadPerRecord, ratio, ratio <= 1.15 ? "yes" : "NO");
  std::printf("| allocations per lookup | %.3f | 0 | - | none | %s |\n",
              static_cast<double>(looked.count - loaded.count) /
                  static_cast<double>(ids.size()),
              looked.count == loaded.count ? "yes" : "NO");
  return found == static_cast<int>(records) ? 0 : 1;
}
