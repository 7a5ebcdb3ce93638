#pragma once
// The demo watershed's answers, changed for a test.
#include <gtest/gtest.h>

#include <string>

#include "support/run_zal.hpp"

namespace testing_zal {

// The demo's zal_responses.txt with the value of the record `key` replaced
// by `value` (keys fill 30 columns).
inline std::string demo_responses_with(const std::string& key, const std::string& value) {
  std::string responses = read_file(std::string(ZAL_EXAMPLES) + "/demo/zal_responses.txt");
  const auto at = responses.find(key);
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return responses;
  const auto end = responses.find('\n', at);
  responses.replace(at, end - at, key + std::string(30 - key.size(), ' ') + value);
  return responses;
}

}  // namespace testing_zal
