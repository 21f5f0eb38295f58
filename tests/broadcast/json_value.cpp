/*
 * Turns JSON text into a tree of Value objects by recursive descent. Parse hands the text to a
 * Parser, which reads one value and then accepts nothing but blanks. The first character of a
 * value selects the branch, and arrays and objects call back into the same routine for their
 * contents. All routines share one read position, and syntax errors they detect end in an
 * exception that names it.
 */
#include "json_value.h"

#include <cctype>
#include <stdexcept>

namespace testjson {

// Returns the first match if a name occurs twice. The static null value makes a reference to a
// missing member valid after the call, so a chain of lookups ends in an empty text instead of
// throwing.
const Value& Value::operator[](const std::string& key) const {
  static const Value null;
  for (const auto& [name, value] : members)
    if (name == key) return value;
  return null;
}

namespace {

class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  Value Document() {
    Value v = Any();
    Blank();
    if (pos_ != s_.size()) Fail("trailing text");
    return v;
  }

 private:
  [[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(pos_)); }
  void Blank() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool Eat(char c) {
    Blank();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  Value Any() {
    Blank();
    if (pos_ >= s_.size()) Fail("unexpected end");
    Value v;
    char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      v.kind = Value::Kind::Object;
      // The loop below needs at least one member, so an empty object has to be caught first; a
      // trailing comma then fails, because a string must follow it.
      if (Eat('}')) return v;
      do {
        Blank();
        std::string key = String();
        if (!Eat(':')) Fail("':' expected");
        v.members.emplace_back(std::move(key), Any());
      } while (Eat(','));
      if (!Eat('}')) Fail("'}' expected");
    } else if (c == '[') {
      ++pos_;
      v.kind = Value::Kind::Array;
      if (Eat(']')) return v;
      do v.items.push_back(Any());
      while (Eat(','));
      if (!Eat(']')) Fail("']' expected");
    } else if (c == '"') {
      v.kind = Value::Kind::String;
      v.text = String();
    } else {
      size_t from = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '-' || s_[pos_] == '+' || s_[pos_] == '.'))
        ++pos_;
      v.text = s_.substr(from, pos_ - from);
      if (v.text == "null") v.kind = Value::Kind::Null;
      else if (v.text == "true" || v.text == "false") v.kind = Value::Kind::Bool;
      else if (!v.text.empty()) v.kind = Value::Kind::Number;
      else Fail("value expected");
    }
    return v;
  }

  // Starts on the opening quote without skipping blanks, which is the caller's job, and ends
  // behind the closing one.
  std::string String() {
    if (pos_ >= s_.size() || s_[pos_] != '"') Fail("string expected");
    ++pos_;
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (c == '\\' && pos_ < s_.size()) {
        char e = s_[pos_++];
        if (e == 'u') {
          pos_ += 4;  // ffprobe escapes only control characters; they do not matter here
          out += '?';
        } else {
          out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
      } else {
        out += c;
      }
    }
    if (pos_ >= s_.size()) Fail("unterminated string");
    ++pos_;
    return out;
  }

  // Only a reference is kept, so the text must outlive the parser.
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

Value Parse(const std::string& text) { return Parser(text).Document(); }

}  // namespace testjson
