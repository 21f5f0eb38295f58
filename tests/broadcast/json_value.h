// Just enough JSON to read ffprobe's "-of json" output in the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testjson {

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  std::string text;  // strings, and the spelling of numbers and booleans
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;

  // Member `key` of an object, or a null value.
  const Value& operator[](const std::string& key) const;
  const Value& operator[](size_t i) const { return items.at(i); }
  size_t size() const { return kind == Kind::Array ? items.size() : members.size(); }
  bool isNull() const { return kind == Kind::Null; }
};

// Throws std::runtime_error on malformed input.
Value Parse(const std::string& text);

}  // namespace testjson
