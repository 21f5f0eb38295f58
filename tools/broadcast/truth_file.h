// The truth file beside each generated stream: "key=value" lines, in the order written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace broadcast {

class TruthFile {
 public:
  void Set(const std::string& key, const std::string& value);
  void Set(const std::string& key, int64_t value);
  void SetHex(const std::string& key, unsigned value);  // "0x1fc8"

  // Values keep UTF-8; a backslash, CR and LF are written as \\, \r and \n.
  std::string Serialize() const;
  static TruthFile Parse(const std::string& text);

  // The value of `key`, or an empty string.
  std::string Get(const std::string& key) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace broadcast
