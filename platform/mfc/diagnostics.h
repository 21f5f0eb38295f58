// ASSERT, VERIFY and TRACE. Diagnostics are compiled in only with _DEBUG, as
// in MFC; VERIFY always evaluates its expression.
#pragma once

#include <cstdio>
#include <cstdlib>

// Another part of the layer (the DirectShow base classes) may bring its own
// ASSERT; the first definition stands.
#ifndef ASSERT
#ifdef _DEBUG
#define ASSERT(f)                                                              \
  do {                                                                         \
    if (!(f)) {                                                                \
      std::fprintf(stderr, "ASSERT failed: %s (%s:%d)\n", #f, __FILE__, __LINE__); \
      std::abort();                                                            \
    }                                                                          \
  } while (0)
#else
#define ASSERT(f) ((void)0)
#endif
#endif

#ifndef VERIFY
#ifdef _DEBUG
#define VERIFY(f) ASSERT(f)
#else
#define VERIFY(f) ((void)(f))
#endif
#endif

// Tracing writes nothing: the system's trace output has no reader here.
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
#define TRACE0(sz) ((void)0)
#define TRACE1(sz, p1) ((void)0)
#define TRACE2(sz, p1, p2) ((void)0)
#define TRACE3(sz, p1, p2, p3) ((void)0)
