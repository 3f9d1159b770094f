// Every plug-in of the build shows exactly one symbol to its host; the
// registry of live values that the plug-ins share shows its four functions.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> pluginFiles() {
  std::vector<std::string> files;
  std::stringstream list(KYN_PLUGIN_FILES);
  std::string file;
  while (std::getline(list, file, '|')) {
    if (!file.empty()) files.push_back(file);
  }
  return files;
}

// Names of the defined, global, weak or unique symbols of the dynamic symbol
// table. A unique symbol (the static variable of an inline function, say) is
// bound process-wide whatever RTLD_LOCAL asks, so it must not show either.
std::vector<std::string> exportedSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const char* base = image.data();
  const Elf64_Ehdr* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
  if (eh->e_ident[EI_CLASS] != ELFCLASS64) return names;
  const Elf64_Shdr* sections = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
  for (int s = 0; s < eh->e_shnum; ++s) {
    if (sections[s].sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr& strtab = sections[sections[s].sh_link];
    const Elf64_Sym* syms = reinterpret_cast<const Elf64_Sym*>(base + sections[s].sh_offset);
    size_t count = sections[s].sh_size / sizeof(Elf64_Sym);
    for (size_t i = 0; i < count; ++i) {
      unsigned bind = ELF64_ST_BIND(syms[i].st_info);
      if (syms[i].st_shndx == SHN_UNDEF ||
          (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)) {
        continue;
      }
      names.push_back(base + strtab.sh_offset + syms[i].st_name);
    }
  }
  return names;
}

TEST(PluginExports, OnlyMexFunction) {
  std::vector<std::string> files = pluginFiles();
  ASSERT_GE(files.size(), 4u);  // at least the test plug-ins
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(exportedSymbols(file), std::vector<std::string>{"mexFunction"});
  }
}

// Anything more, a standard library template's instantiation say, would be
// bound process-wide and might take the place of another module's copy.
TEST(PluginExports, TheRegistryLibraryOnlyItsFunctions) {
  std::vector<std::string> names = exportedSymbols(KYN_HANDLES_LIBRARY);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"_ZN3kyn6detail13isLiveWrapperEPKv",
                                             "_ZN3kyn6detail16liveWrapperCountEv",
                                             "_ZN3kyn6detail19enterHandleRegistryEPKv",
                                             "_ZN3kyn6detail19leaveHandleRegistryEPKv"}));
}

}  // namespace
