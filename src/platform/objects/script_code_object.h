#pragma once
// The script control's CodeObject: the global variables of its script, read and assigned by name.
// A value is read as the control's Eval would give it; a function is not called through it.

#include "platform/com/dispatch.h"
#include "platform/objects/script_heap.h"

#include <memory>

class ScriptCodeObject final : public DispatchObject {
public:
  explicit ScriptCodeObject(std::shared_ptr<ScriptHeap> heap) : heap_(std::move(heap)) {}

  HRESULT Invoke(std::string_view name, DispatchKind kind, std::span<const Variant> arguments,
                 Variant& result) override;

private:
  std::shared_ptr<ScriptHeap> heap_;
};
