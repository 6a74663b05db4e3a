// Run-time lookup of the exports of the engine library that a tool is linked
// with, for exports that a library may not define (yet).
#ifndef ZOLV_TOOLS_ENGINE_LIBRARY_H
#define ZOLV_TOOLS_ENGINE_LIBRARY_H

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "zolv_engine.h"

namespace zolv_tools {

// Looks an export up in the engine library this tool is linked with (found
// through free_string), never in some other loaded object. Null when the
// library does not export `name`.
inline void* find_export(const char* name) {
#if defined(_WIN32)
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&free_string), &module)) {
    return nullptr;
  }
  FARPROC proc = GetProcAddress(module, name);
  void* address = nullptr;
  std::memcpy(&address, &proc, sizeof address);
  return address;
#else
  Dl_info info{};
  void (*anchor)(char*) = &free_string;
  void* anchor_address = nullptr;
  std::memcpy(&anchor_address, &anchor, sizeof anchor_address);
  if (dladdr(anchor_address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  return dlsym(library, name);
#endif
}

// A looked-up symbol as the function pointer type `Fn` (null stays null).
template <class Fn>
Fn symbol_as(void* symbol) {
  Fn fn = nullptr;
  static_assert(sizeof fn == sizeof symbol);
  std::memcpy(&fn, &symbol, sizeof fn);
  return fn;
}

template <class Fn>
Fn export_as(const char* name) {
  return symbol_as<Fn>(find_export(name));
}

}  // namespace zolv_tools

#endif
