#pragma once
// Functions of outside libraries, declared by library file name and export name and bound on
// their first call:
//
//   OutsideFunction<int(const char16_t*)> setPath{"xldl.dll", "XL_SetMiniTpPath"};
//   setPath(path);
//
// The library is looked for in the DLL load folder (dll_load_folder.h) as it is at the first call,
// then in the program's folder, then on the system's library path; a name without an extension
// gets ".dll", and a name with a folder in it is taken as a Windows-style path and looked for
// there only. The library file is an ELF shared object under that exact name. A function stays
// bound, and its library loaded, to the end of the run.
//
// A library or export that cannot be found ends the program (fatal_error.h) with
// "无法找到指定DLL库文件“<library>”中的输出命令“<export>”", or, for a function declared without a
// library, "无法找到指定DLL库文件中的输出命令“<export>”". Before it, standard error gets a line for
// each file the loader refused and why ("Orvane: cannot load <file>: <loader's text>"), or for the
// export that the loaded file lacks.

#include <mutex>

// The address of the export; does not return when there is none. The names are GBK.
[[nodiscard]] void* BindOutsideFunction(const char* library, const char* exportName);

template <typename Signature> class OutsideFunction;

template <typename Result, typename... Parameters> class OutsideFunction<Result(Parameters...)> {
public:
  using Pointer = Result (*)(Parameters...);

  // The names must live as long as the function object; literals do.
  constexpr OutsideFunction(const char* library, const char* exportName)
      : library_(library), exportName_(exportName) {}
  OutsideFunction(const OutsideFunction&) = delete;
  OutsideFunction& operator=(const OutsideFunction&) = delete;

  Result operator()(Parameters... arguments) const { return Bound()(arguments...); }

  // Binds on the first use from any thread; the others wait for that binding.
  Pointer Bound() const {
    std::call_once(bound_, [this] {
      pointer_ = reinterpret_cast<Pointer>(BindOutsideFunction(library_, exportName_));
    });
    return pointer_;
  }

private:
  const char* library_;
  const char* exportName_;
  mutable std::once_flag bound_;
  mutable Pointer pointer_ = nullptr;
};
