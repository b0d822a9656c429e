// What the archive library's installation adds to every start: writing the carried image into the
// temporary folder (beside it, then renamed into place) and setting the DLL load folder.

#include "engine/sevenzip_install.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

void BM_InstallSevenZipDll(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("ORVANE_TEMP_DIR", folder.c_str(), 1);
  for (auto _ : state) benchmark::DoNotOptimize(InstallSevenZipDll());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_InstallSevenZipDll)->Unit(benchmark::kMicrosecond);

} // namespace
