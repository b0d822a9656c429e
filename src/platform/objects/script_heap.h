#pragma once
#ifndef ORVANE_PLATFORM_OBJECTS_INTERNAL
#error only platform_objects should #include this header; use object_registry.h.
#endif
// One Duktape heap that is entered only through protected calls.
//
// Duktape reports a fatal error (an error with nowhere to go, or a broken internal state) to a
// handler that must not return. Ours jumps back to the protected call that was running, and the
// heap is then left alone for good: it is neither used nor destroyed again, so such an error costs
// the heap's memory but never ends the program.
//
// A heap belongs to one thread at a time; nothing here locks.

#include <duktape.h>

#include <cstdint>
#include <string>

// What a script threw, read into plain values.
struct ScriptFault {
  duk_errcode_t code = DUK_ERR_NONE; // DUK_ERR_SYNTAX_ERROR and so on; NONE for a thrown non-error
  std::u16string message;
  std::int32_t line = 0; // 1-based line of the script text that threw, 0 when unknown
};

class ScriptHeap {
public:
  ScriptHeap();
  ~ScriptHeap();
  ScriptHeap(const ScriptHeap&) = delete;
  ScriptHeap& operator=(const ScriptHeap&) = delete;

  // False when the heap could not be created or a fatal error has disabled it.
  bool usable() const { return context_ != nullptr && !disabled_; }

  enum class Outcome { Returned, Threw, Unusable };

  // Runs body(context) as a protected call that leaves one value on top of the stack: the body's
  // result (Returned) or what it threw (Threw). The caller reads it with calls that cannot throw,
  // then pops it (Pop or TakeFault). On Unusable the stack is as before. A script error leaves the
  // body by longjmp, so the body must not hold objects with destructors while it calls the heap.
  template <typename Body> Outcome Call(Body& body) {
    return Run(
        [](duk_context* context, void* data) -> duk_ret_t {
          (*static_cast<Body*>(data))(context);
          return 1;
        },
        &body);
  }

  duk_context* context() const { return context_; }
  void Pop();
  // Describes the thrown value on top of the stack, and pops it.
  ScriptFault TakeFault();

private:
  Outcome Run(duk_safe_call_function body, void* data);
  void Disable();

  duk_context* context_ = nullptr;
  bool disabled_ = false;
};
