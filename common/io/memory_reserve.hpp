#pragma once
// Memory set aside for the end of a run that runs out of it.
//
// When an allocation fails, the run stops: the exception travels to the run
// frame, which removes the temporaries, closes the files and writes the stop
// text. All of that needs a little memory itself, so a reserve is taken
// before anything else and given back at the first failed allocation, before
// std::bad_alloc is thrown. At that moment, before the stack unwinds, the
// input file being read (io/input_file.hpp) is noted, so that the stop can
// name it.
#include <string>
#include <string_view>

namespace recio {

// Takes the reserve and has every failed allocation give it back and note
// the file being read, then throw std::bad_alloc. False when not even the
// reserve can be had: the run cannot start.
bool keep_memory_reserve();

// Where the last failed allocation happened: "file NAME, line N" when an
// input file was being read, "" otherwise.
std::string_view where_memory_ran_out();

// A stop text for memory running out: `text`, then " while reading file
// NAME, line N" when an input file was being read.
std::string said_where_memory_ran_out(std::string_view text);

}  // namespace recio
