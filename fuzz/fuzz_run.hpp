#pragma once
// A whole run of the basin builder on one fuzzer input, in-process.
//
// The input is written under a fixed file name into a private folder (made
// once per process, and the working folder from then on) beside good
// companion files taken from the test fixtures. Every run starts from a folder
// that holds only those files, so that one input gives one run whatever ran
// before it. Standard input is empty: pauses go on, questions stop the run.
// Or the input is standard input itself, to a run in a folder of companions.
//
// A run that ends with an internal error (an exception other than a stop) or
// without its closing stop is a finding too: the run is aborted so that the
// fuzzer keeps the input.
//
// A library reader is driven the same way, through a small caller that sets
// up the store and calls it: there a stop and a return are both normal ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zal/run.hpp"

namespace zal::fuzz {

struct Companion {
  std::string name;
  std::string text;
};

// The contents of a file of the test fixtures or the examples, e.g.
// fixture("nca_dem/basin.map"), example("demo/demo.map").
std::string fixture(const std::string& relative);
std::string example(const std::string& relative);

// The set-up answers of a run on the map `map_name`: non-contributing areas
// (adjust y, choice 1) and the elevation grids (y) when asked for, and the
// parameter file `par_name` ("na": none).
std::string responses(const std::string& map_name, bool nca, bool dem, const std::string& par_name = "na");

// Runs the whole run sequence on `data` written as `input_name` beside
// `companions`. Returns 0, as libFuzzer wants.
int run_input(const std::string& input_name, const std::uint8_t* data, std::size_t size,
              const std::vector<Companion>& companions);

// Runs the whole run sequence with `data` as its standard input (the answers
// to the set-up questions and the pauses), in a folder that holds
// `companions` only. Returns 0, as libFuzzer wants.
int run_answers(const std::uint8_t* data, std::size_t size, const std::vector<Companion>& companions);

// Runs `caller` on `data` written as `input_name` beside `companions`, in the
// frame of a run (fresh store, console and channels; no start-up). The
// caller sets up the store and calls the reader; returning is a normal end.
// Returns 0, as libFuzzer wants.
int run_reader(const std::string& input_name, const std::uint8_t* data, std::size_t size,
               const std::vector<Companion>& companions, void (*caller)(zal::Run&));

}  // namespace zal::fuzz
