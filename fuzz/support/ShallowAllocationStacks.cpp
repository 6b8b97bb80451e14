// The address sanitizer records the stack of every allocation, thirty frames by default: in a
// run of a whole program, which allocates at every step, that bookkeeping took a fifth of the
// time. Ten frames still name the code that made an object; a finding's replay under the
// sanitizer tree shows the whole stack.
extern "C" const char* __asan_default_options()
{
  return "malloc_context_size=10";
}
