#include "registry/regfile.h"

#include <cstdio>

#include "base/unicode.h"
#include "registry/registry.h"

namespace {

// ---- reading ---------------------------------------------------------------

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (pos >= text.size()) return false;
    char e = text[pos++];
    switch (e) {
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      default: return false;
    }
  }
  return false;
}

bool ReadHexBytes(std::string_view text, std::vector<BYTE>& out) {
  out.clear();
  text = Trim(text);
  if (text.empty()) return true;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos + 2 > text.size()) return false;
    int hi = HexDigit(text[pos]), lo = HexDigit(text[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<BYTE>(hi << 4 | lo));
    pos += 2;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos == text.size()) return true;
    if (text[pos] != ',') return false;
    ++pos;
  }
}

std::vector<BYTE> StringData(std::u16string_view text) {
  std::vector<BYTE> data((text.size() + 1) * 2, 0);
  std::memcpy(data.data(), text.data(), text.size() * 2);
  return data;
}

// The data after '=' of a value line; false when it is not one of the forms.
bool ReadData(std::string_view text, DWORD& type, std::vector<BYTE>& data) {
  text = Trim(text);
  if (!text.empty() && text.front() == '"') {
    size_t pos = 0;
    std::string s;
    if (!ReadQuoted(text, pos, s) || pos != text.size()) return false;
    type = REG_SZ;
    data = StringData(PelkoUtf8ToUtf16(s));
    return true;
  }
  if (text.starts_with("dword:")) {
    std::string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    DWORD n = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      n = n << 4 | d;
    }
    type = REG_DWORD;
    data.resize(4);
    std::memcpy(data.data(), &n, 4);
    return true;
  }
  if (text.starts_with("hex:")) {
    type = REG_BINARY;
    return ReadHexBytes(text.substr(4), data);
  }
  if (text.starts_with("hex(")) {
    size_t close = text.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return false;
    DWORD n = 0;
    for (char c : text.substr(4, close - 4)) {
      int d = HexDigit(c);
      if (d < 0) return false;
      n = n << 4 | d;
    }
    type = n;
    return ReadHexBytes(text.substr(close + 2), data);
  }
  return false;
}

// Splits "HKEY_CURRENT_USER\Software\Pelko" into its names.
std::vector<std::u16string> SplitKeyPath(std::string_view path) {
  std::vector<std::u16string> names;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    names.push_back(PelkoUtf8ToUtf16(path.substr(start, end - start)));
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

class Parser {
 public:
  Parser(std::u16string_view rootName, RegKeyNode& root) : rootName_(rootName), root_(root) {}

  void Line(int number, std::string_view raw) {
    std::string_view line = Trim(raw);
    if (!sawHeader_ && !line.empty()) {
      sawHeader_ = true;
      if (line == kRegFileHeader) return;
      Damage(number, raw, "not the REGEDIT5 header");
      // Go on: the rest may still be usable.
    }
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      Section(number, raw, line);
    } else if (line.front() == '"' || line.front() == '@') {
      Value(number, raw, line);
    } else {
      Damage(number, raw, "not a key, a value or a comment");
    }
  }

  std::vector<RegFileDamage> TakeDamage() { return std::move(damage_); }

 private:
  void Section(int number, std::string_view raw, std::string_view line) {
    current_ = nullptr;
    if (line.back() != ']' || line.size() < 3) return Damage(number, raw, "unclosed key name");
    std::string_view path = line.substr(1, line.size() - 2);
    bool remove = !path.empty() && path.front() == '-';
    if (remove) path.remove_prefix(1);
    auto names = SplitKeyPath(path);
    if (RegFoldName(names[0]) != RegFoldName(rootName_)) return Damage(number, raw, "key outside this hive");
    for (size_t i = 1; i < names.size(); ++i) {
      if (names[i].empty()) return Damage(number, raw, "empty key name");
    }
    RegKeyNode* node = &root_;
    if (remove) {
      for (size_t i = 1; i + 1 < names.size() && node; ++i) node = node->FindSubkey(names[i]);
      if (node && names.size() > 1) node->RemoveSubkey(names.back());
      return;
    }
    for (size_t i = 1; i < names.size(); ++i) node = node->AddSubkey(names[i], nullptr);
    current_ = node;
  }

  void Value(int number, std::string_view raw, std::string_view line) {
    if (!current_) return Damage(number, raw, "value without a usable key");
    size_t pos = 0;
    std::string name;
    if (line.front() == '@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      return Damage(number, raw, "bad value name");
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') return Damage(number, raw, "no '=' after the value name");
    std::string_view rest = Trim(line.substr(pos + 1));
    std::u16string wideName = PelkoUtf8ToUtf16(name);
    if (rest == "-") {
      current_->RemoveValue(wideName);
      return;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadData(rest, type, data)) return Damage(number, raw, "bad value data");
    current_->SetValue(wideName, type, std::move(data));
  }

  void Damage(int number, std::string_view raw, const char* reason) {
    damage_.push_back(RegFileDamage{number, std::string(raw), reason});
  }

  std::u16string_view rootName_;
  RegKeyNode& root_;
  RegKeyNode* current_ = nullptr;
  bool sawHeader_ = false;
  std::vector<RegFileDamage> damage_;
};

// ---- writing ---------------------------------------------------------------

void AppendQuoted(std::string& out, std::u16string_view text) {
  out.push_back('"');
  for (char c : PelkoUtf16ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
}

// The text of REG_SZ data when a quoted string carries it exactly: valid
// UTF-16, one terminator at the end and none before it.
bool QuotableString(const std::vector<BYTE>& data, std::u16string& text) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  text.resize(data.size() / 2 - 1);
  std::memcpy(text.data(), data.data(), text.size() * 2);
  if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

void AppendData(std::string& out, const RegValue& value) {
  std::u16string text;
  if (value.type == REG_SZ && QuotableString(value.data, text)) {
    AppendQuoted(out, text);
    return;
  }
  char buf[16];
  if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD n;
    std::memcpy(&n, value.data.data(), 4);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    out += buf;
    return;
  }
  if (value.type == REG_BINARY) {
    out += "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
    out += buf;
  }
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", value.data[i]);
    out += buf;
  }
}

void AppendKey(std::string& out, const RegKeyNode& key, const std::string& path, bool isRoot) {
  if (!isRoot || !key.Values().empty()) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& value : key.Values()) {
      if (value.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, value.name);
      }
      out += '=';
      AppendData(out, value);
      out += '\n';
    }
    out += '\n';
  }
  for (const RegKeyNode* sub : key.Subkeys()) {
    AppendKey(out, *sub, path + "\\" + PelkoUtf16ToUtf8(sub->Name()), false);
  }
}

}  // namespace

std::vector<RegFileDamage> RegParseText(std::string_view text, std::u16string_view rootName, RegKeyNode& root) {
  // regedit on Windows exports UTF-16LE with a byte-order mark.
  std::string fromUtf16;
  if (text.starts_with("\xFF\xFE")) {
    std::u16string wide((text.size() - 2) / 2, u'\0');
    std::memcpy(wide.data(), text.data() + 2, wide.size() * 2);
    fromUtf16 = PelkoUtf16ToUtf8(wide);
    text = fromUtf16;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Parser parser(rootName, root);
  int number = 0;
  std::string joined;
  int joinedStart = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // A hex list that goes on after ",\" continues on the next line. The
    // first piece keeps its indentation, so that reports show the line as found.
    std::string_view piece = joined.empty() ? line : Trim(line);
    bool continues = Trim(line).ends_with(",\\");
    if (continues) piece = piece.substr(0, piece.rfind('\\'));
    if (joined.empty()) joinedStart = number;
    joined += piece;
    if (continues && pos < text.size()) continue;
    parser.Line(joinedStart, joined);
    joined.clear();
  }
  return parser.TakeDamage();
}

std::string RegFormatText(const RegKeyNode& root, std::u16string_view rootName) {
  std::string out(kRegFileHeader);
  out += "\n\n";
  AppendKey(out, root, PelkoUtf16ToUtf8(rootName), true);
  return out;
}
