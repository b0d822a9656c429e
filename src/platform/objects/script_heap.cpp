#include "platform/objects/script_heap.h"

#include "platform/objects/script_string.h"

#include <csetjmp>
#include <mutex>
#include <vector>

namespace {

// Where the fatal-error handler of the calling thread jumps to. Every entry into a heap sets it
// first, so the handler always has a place to go back to.
thread_local std::jmp_buf* fatalLanding = nullptr;

[[noreturn]] void LandAfterFatal(void*, const char*) { std::longjmp(*fatalLanding, 1); }

// Runs action(data) with a landing point for the fatal-error handler; false when it was used.
// Nothing with a destructor lives in this frame, so the jump skips no cleanup of ours.
bool Guarded(void (*action)(void*), void* data) {
  std::jmp_buf landing;
  std::jmp_buf* const outer = fatalLanding;
  fatalLanding = &landing;
  if (setjmp(landing) != 0) {
    fatalLanding = outer;
    return false;
  }
  action(data);
  fatalLanding = outer;
  return true;
}

struct SafeCall {
  duk_context* context;
  duk_safe_call_function body;
  void* data;
  duk_idx_t argumentCount;
  duk_idx_t resultCount;
  duk_int_t result;
};

// Heaps disabled by a fatal error are kept here, never destroyed: their state is unknown.
void KeepDisabledHeap(duk_context* context) {
  static std::mutex guard;
  static auto* const disabled = new std::vector<duk_context*>(); // outlives every heap user
  const std::lock_guard lock(guard);
  disabled->push_back(context);
}

void RunSafeCall(void* data) {
  auto& call = *static_cast<SafeCall*>(data);
  call.result =
      duk_safe_call(call.context, call.body, call.data, call.argumentCount, call.resultCount);
}

} // namespace

ScriptHeap::ScriptHeap() {
  Guarded(
      [](void* data) {
        *static_cast<duk_context**>(data) =
            duk_create_heap(nullptr, nullptr, nullptr, nullptr, LandAfterFatal);
      },
      &context_);
}

ScriptHeap::~ScriptHeap() {
  if (!usable()) return;
  Guarded([](void* data) { duk_destroy_heap(static_cast<duk_context*>(data)); }, context_);
}

ScriptHeap::Outcome ScriptHeap::Run(duk_safe_call_function body, void* data) {
  if (!usable()) return Outcome::Unusable;
  SafeCall call{context_, body, data, 0, 1, DUK_EXEC_ERROR};
  if (!Guarded(RunSafeCall, &call)) {
    Disable();
    return Outcome::Unusable;
  }
  return call.result == DUK_EXEC_SUCCESS ? Outcome::Returned : Outcome::Threw;
}

void ScriptHeap::Disable() {
  disabled_ = true;
  KeepDisabledHeap(context_);
}

void ScriptHeap::Pop() {
  if (usable()) duk_pop(context_);
}

ScriptFault ScriptHeap::TakeFault() {
  ScriptFault fault;
  if (!usable()) return fault;
  fault.code = duk_get_error_code(context_, -1);
  // Reading the message may run script (a getter, a toString), so it is a protected call of its
  // own, with the thrown value as its argument; it leaves the message and the line number.
  SafeCall call{context_,
                [](duk_context* context, void*) -> duk_ret_t {
                  if (duk_is_error(context, 0)) {
                    duk_get_prop_string(context, 0, "message");
                    duk_get_prop_string(context, 0, "lineNumber");
                  } else {
                    duk_dup(context, 0);
                    duk_push_int(context, 0);
                  }
                  duk_safe_to_string(context, -2);
                  return 2;
                },
                nullptr,
                1,
                2,
                DUK_EXEC_ERROR};
  if (!Guarded(RunSafeCall, &call)) {
    Disable();
    return fault;
  }
  if (call.result == DUK_EXEC_SUCCESS) {
    duk_size_t length = 0;
    const char* message = duk_get_lstring(context_, -2, &length);
    if (message != nullptr) fault.message = FromScriptString({message, length});
    fault.line = duk_get_int_default(context_, -1, 0);
  }
  duk_pop_2(context_);
  return fault;
}
