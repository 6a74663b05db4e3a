// The C interface of the Zolv engine: JSON text in, JSON text out.
// Every returned text must be released exactly once with free_string.
#ifndef ZOLV_ENGINE_H
#define ZOLV_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(ZOLV_ENGINE_BUILDING)
#    define ZOLV_API __declspec(dllexport)
#  else
#    define ZOLV_API __declspec(dllimport)
#  endif
#else
#  define ZOLV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

ZOLV_API void free_string(char* text);

#ifdef __cplusplus
}
#endif

#endif
