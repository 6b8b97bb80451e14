#pragma once

#include <cstddef>
#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#if defined(__SANITIZE_ADDRESS__)
#define OM_TEST_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OM_TEST_HEAP_OF_SANITIZER 1
#endif
#endif

#if defined(OM_TEST_HEAP_OF_SANITIZER)
// The address sanitizer's runtime answers for its own heap (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace omtest {

// The bytes the program's heap holds now (0 where the C library does not say).
inline std::size_t heapInUse()
{
#if defined(OM_TEST_HEAP_OF_SANITIZER)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

}  // namespace omtest
