#pragma once
// Programs compiled by one engine, kept as bytecode for the next engine given the same text.
//
// Every JSON document gives each new engine the same support script, and compiling it costs more
// than the rest of making the engine; loading its bytecode costs a small part of that. Only the
// engine library's own output is ever loaded back. The store is shared by all threads and holds a
// few long texts, the most recently added ones.

#include <optional>
#include <string>

// Texts shorter than this compile quickly enough as they are.
constexpr std::size_t kShortestKeptProgram = 1024;

std::optional<std::string> FindCompiledProgram(const std::string& source);
void KeepCompiledProgram(const std::string& source, std::string bytecode);
