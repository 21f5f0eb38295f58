/*
 * Reads the text form of a registry hive into a tree of RegKeyNode and writes such a tree back as
 * text. On reading, RegParseText turns UTF-16 input into UTF-8, joins continued lines and gives
 * each joined line to Parser, which changes the tree at once. A line that cannot be read is
 * recorded as damage and reading goes on. On writing, AppendKey walks the tree and picks for names
 * and data a notation that the reading half understands, so a change to one half needs its match
 * in the other.
 */
#include "registry/regfile.h"

#include <algorithm>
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

// The length of the UTF-8 sequence at text[pos], or 0 when the bytes there
// are not UTF-8 (overlong forms and surrogates included).
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
  const unsigned char b = static_cast<unsigned char>(text[pos]);
  if (b < 0x80) return 1;
  size_t len = 0;
  uint32_t c = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, c = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before its missing bytes are read.
  if (pos + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char t = static_cast<unsigned char>(text[pos + k]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    c = c << 6 | (t & 0x3F);
  }
  // Indexed by length, the smallest code point that needs that many bytes. C0 80 decodes to 0 in
  // two bytes, below 0x80, and is refused as overlong.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

bool IsUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t len = Utf8SequenceLength(text, pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

// The start of a long line, not cut inside a UTF-8 sequence.
std::string_view CutForReport(std::string_view line) {
  if (line.size() <= kRegDamageTextKept) return line;
  size_t end = kRegDamageTextKept;
  // A sequence has at most three continuation bytes, so three steps back reach its first byte. The
  // limit also keeps a long run of stray continuation bytes from being stripped whole.
  for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80; ++k) --end;
  return line.substr(0, end);
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the
// closing quote. The text is UTF-8 already checked; "\uXXXX" carries a
// UTF-16 unit that UTF-8 cannot (an unpaired surrogate).
bool ReadQuoted(std::string_view text, size_t& pos, std::u16string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      // The text is copied one sequence at a time, so that pos stops at each quote and backslash.
      const size_t len = Utf8SequenceLength(text, pos);
      if (len == 0) return false;
      out += PelkoUtf8ToUtf16(text.substr(pos, len));
      pos += len;
      continue;
    }
    if (++pos >= text.size()) return false;
    char e = text[pos++];
    switch (e) {
      case '\\': out.push_back(u'\\'); break;
      case '"': out.push_back(u'"'); break;
      case 'n': out.push_back(u'\n'); break;
      case 'r': out.push_back(u'\r'); break;
      case 'u': {
        if (pos + 4 > text.size()) return false;
        char16_t unit = 0;
        for (int k = 0; k < 4; ++k) {
          int d = HexDigit(text[pos++]);
          if (d < 0) return false;
          unit = static_cast<char16_t>(unit << 4 | d);
        }
        out.push_back(unit);
        break;
      }
      default: return false;
    }
  }
  return false;
}

bool ReadHexBytes(std::string_view text, std::vector<BYTE>& out) {
  out.clear();
  text = Trim(text);
  // An empty list is valid and means data of zero bytes.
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
    // After a comma another byte must follow, so "01,02" gives two bytes while "01," fails at the
    // top of the loop.
    ++pos;
  }
}

std::vector<BYTE> StringData(std::u16string_view text) {
  // The two extra bytes are the UTF-16 terminator that stored strings carry: "ab" becomes six
  // bytes.
  std::vector<BYTE> data((text.size() + 1) * 2, 0);
  std::memcpy(data.data(), text.data(), text.size() * 2);
  return data;
}

// The data after '=' of a value line; false when it is not one of the forms.
bool ReadData(std::string_view text, DWORD& type, std::vector<BYTE>& data) {
  text = Trim(text);
  if (!text.empty() && text.front() == '"') {
    size_t pos = 0;
    std::u16string s;
    // Anything after the closing quote makes the line bad, rather than being dropped unnoticed.
    if (!ReadQuoted(text, pos, s) || pos != text.size()) return false;
    type = REG_SZ;
    data = StringData(s);
    return true;
  }
  if (text.starts_with("dword:")) {
    std::string_view digits = text.substr(6);
    // Eight hex digits fill 32 bits; fewer are accepted, so "dword:10" is 16.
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
    // The type digits start at 4, so close at 4 means none and close above 12 means more than the
    // eight that fit a DWORD. In "hex(2):" close is 5 and the type is 2.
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

// Splits "HKEY_CURRENT_USER\\Software\\Pelko" into its names.
std::vector<std::u16string> SplitKeyPath(std::u16string_view path) {
  std::vector<std::u16string> names;
  size_t start = 0;
  while (true) {
    size_t end = path.find(u'\\', start);
    // For the last name end is npos, and substr cuts the oversized count to what is left. Even an
    // empty path gives one name, which lets Section read names[0] without a test.
    names.emplace_back(path.substr(start, end - start));
    if (end == std::u16string_view::npos) return names;
    start = end + 1;
  }
}

// Applies lines to the tree under root_, in file order. current_ is the key that value lines go
// to, and it is null until a key header has been accepted. The root name is held as a view and the
// root by reference, so both must outlive the parser.
class Parser {
 public:
  Parser(std::u16string_view rootName, RegKeyNode& root) : rootName_(rootName), root_(root) {}

  void Line(int number, std::string_view raw) {
    std::string_view line = Trim(raw);
    // The first line that is not blank must be the header. If it is something else it is reported
    // and then read as an ordinary line, so a key that opens the file is not lost.
    if (!sawHeader_ && !line.empty()) {
      sawHeader_ = true;
      if (line == kRegFileHeader) return;
      Damage(number, raw, "not the REGEDIT5 header");
      // Go on: the rest may still be usable.
    }
    // This comes before any parsing because ReadQuoted and the name conversion count on valid
    // UTF-8.
    if (!IsUtf8(raw)) return Damage(number, raw, "bytes that are not UTF-8");
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      Section(number, raw, line);
    } else if (line.front() == '"' || line.front() == '@') {
      Value(number, raw, line);
    } else {
      Damage(number, raw, "not a key, a value or a comment");
    }
  }

  void Damage(int number, std::string_view raw, const char* reason) {
    // The number of lines kept is limited, but count goes on, so the total stays right. The full
    // length is stored beside the shortened text for RegDamageText to mention.
    if (damage_.lines.size() < kRegDamageLinesKept) {
      damage_.lines.push_back(RegDamagedLine{number, std::string(CutForReport(raw)), reason, raw.size()});
    }
    ++damage_.count;
  }

  RegFileDamage TakeDamage() { return std::move(damage_); }

 private:
  void Section(int number, std::string_view raw, std::string_view line) {
    // Cleared first, so that after a bad header the values below are reported instead of landing
    // in the previous key.
    current_ = nullptr;
    if (line.back() != ']' || line.size() < 3) return Damage(number, raw, "unclosed key name");
    std::string_view text = line.substr(1, line.size() - 2);
    bool remove = !text.empty() && text.front() == '-';
    if (remove) text.remove_prefix(1);
    // A path holding a name that a plain header cannot carry is quoted.
    std::u16string path;
    if (!text.empty() && text.front() == '"') {
      size_t pos = 0;
      if (!ReadQuoted(text, pos, path) || pos != text.size()) return Damage(number, raw, "bad quoted key name");
    } else {
      path = PelkoUtf8ToUtf16(text);
    }
    auto names = SplitKeyPath(path);
    if (RegFoldName(names[0]) != RegFoldName(rootName_)) return Damage(number, raw, "key outside this hive");
    // The whole path is checked before the tree is touched; an empty name in the middle must not
    // leave the keys before it behind.
    for (size_t i = 1; i < names.size(); ++i) {
      if (names[i].empty()) return Damage(number, raw, "empty key name");
    }
    RegKeyNode* node = &root_;
    if (remove) {
      // Walks to the parent of the key to remove and stops when a key on the way is missing, in
      // which case there is nothing to do. A header naming just the root removes nothing. current_
      // stays null, so values under a removal header count as damage.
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
    std::u16string name;
    // "@" stands for the key's default value, whose name is empty; AppendKey writes it the same
    // way.
    if (line.front() == '@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      return Damage(number, raw, "bad value name");
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') return Damage(number, raw, "no '=' after the value name");
    std::string_view rest = Trim(line.substr(pos + 1));
    // A bare "-" deletes the value instead of setting it.
    if (rest == "-") {
      current_->RemoveValue(name);
      return;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadData(rest, type, data)) return Damage(number, raw, "bad value data");
    current_->SetValue(name, type, std::move(data));
  }

  std::u16string_view rootName_;
  RegKeyNode& root_;
  RegKeyNode* current_ = nullptr;
  bool sawHeader_ = false;
  RegFileDamage damage_;
};

// ---- writing ---------------------------------------------------------------

bool IsLoneSurrogate(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  // A high half is alone unless a low half follows, and a low half is alone unless a high half
  // comes before it. In D83D D83D DE00 the first unit is alone and the other two form a pair.
  if (c >= 0xD800 && c <= 0xDBFF) return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
  return c >= 0xDC00 && c <= 0xDFFF && (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF);
}

// Whether a name needs the escapes of a quoted string to be written whole.
bool NeedsQuoting(std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'\n' || name[i] == u'\r' || IsLoneSurrogate(name, i)) return true;
  }
  return false;
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  out.push_back('"');
  size_t plain = 0;  // start of the run not yet written
  // Unescaped text is converted in whole runs, because converting unit by unit would split
  // surrogate pairs.
  auto flush = [&](size_t end) { out += PelkoUtf16ToUtf8(text.substr(plain, end - plain)); };
  for (size_t i = 0; i < text.size(); ++i) {
    const char* escape = nullptr;
    char unit[8];
    switch (text[i]) {
      case u'\\': escape = "\\\\"; break;
      case u'"': escape = "\\\""; break;
      case u'\n': escape = "\\n"; break;
      case u'\r': escape = "\\r"; break;
      default:
        if (IsLoneSurrogate(text, i)) {
          std::snprintf(unit, sizeof unit, "\\u%04x", static_cast<unsigned>(text[i]));
          escape = unit;
        }
    }
    if (!escape) continue;
    flush(i);
    out += escape;
    plain = i + 1;
  }
  flush(text.size());
  out.push_back('"');
}

// The text of REG_SZ data when a quoted string carries it exactly: valid
// UTF-16, one terminator at the end and none before it.
bool QuotableString(const std::vector<BYTE>& data, std::u16string& text) {
  // At least one unit is needed for the terminator; without this test the size below would wrap
  // around for empty data.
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
  // The short forms are used when they carry the bytes exactly. Other data, such as a REG_DWORD
  // that is not 4 bytes long, falls through to the hex list with its type number.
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
    // The comma goes before every byte but the first: the bytes 1 and 255 give "01,ff".
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", value.data[i]);
    out += buf;
  }
}

// path is the key's path, from the hive's root name on.
void AppendKey(std::string& out, const RegKeyNode& key, std::u16string& path, bool isRoot) {
  // A key without values still gets its header, or it would vanish on the next read. The root
  // always exists for the parser, so it is written just when it has values.
  if (!isRoot || !key.Values().empty()) {
    out += '[';
    if (NeedsQuoting(path)) {
      AppendQuoted(out, path);
    } else {
      out += PelkoUtf16ToUtf8(path);
    }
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
    // One path string serves the whole walk; it is cut back after each subkey so that the next one
    // starts from this key's path.
    const size_t length = path.size();
    path += u'\\';
    path += sub->Name();
    AppendKey(out, *sub, path, false);
    path.resize(length);
  }
}

// The UTF-16LE text of a regedit export as UTF-8. An unpaired surrogate is
// given the three bytes UTF-8 forbids for it, so that its line reads as damaged.
std::string Utf16FileToUtf8(std::string_view bytes) {
  // An odd last byte is left out here; RegParseText reports it.
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  std::string out;
  out.reserve(wide.size());
  size_t plain = 0;
  for (size_t i = 0; i < wide.size(); ++i) {
    if (!IsLoneSurrogate(wide, i)) continue;
    out += PelkoUtf16ToUtf8(std::u16string_view(wide).substr(plain, i - plain));
    const char16_t c = wide[i];
    // 0xD800 becomes ED A0 80, which Utf8SequenceLength refuses as a surrogate, so Parser::Line
    // rejects the line that holds it.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    plain = i + 1;
  }
  out += PelkoUtf16ToUtf8(std::u16string_view(wide).substr(plain));
  return out;
}

}  // namespace

std::string RegDamageText(const RegDamagedLine& damage) {
  const std::string_view text = damage.text;
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    const size_t len = Utf8SequenceLength(text, pos);
    // C1 controls (U+0080..U+009F) act on terminals as the C0 ones do.
    const bool control = len == 1 ? (b < 0x20 || b == 0x7F) : len == 0 || (b == 0xC2 && (text[pos + 1] & 0x20) == 0);
    // Control characters and bytes that are not UTF-8 are shown as hex, so that printing a report
    // cannot drive the terminal. U+0085 is C2 85, whose second byte lacks bit 0x20, and becomes
    // "\xc2\x85"; C2 A9 has that bit and is copied.
    if (!control) {
      out.append(text.substr(pos, len));
      pos += len;
      continue;
    }
    char hex[8];
    for (size_t k = 0; k < std::max<size_t>(len, 1); ++k) {
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[pos + k]));
      out += hex;
    }
    pos += std::max<size_t>(len, 1);
  }
  if (damage.length > text.size()) out += " ... (" + std::to_string(damage.length) + " bytes)";
  return out;
}

RegFileDamage RegParseText(std::string_view text, std::u16string_view rootName, RegKeyNode& root) {
  // regedit on Windows exports UTF-16LE with a byte-order mark.
  std::string fromUtf16;
  bool oddByte = false;
  if (text.starts_with("\xFF\xFE")) {
    oddByte = text.size() % 2 != 0;
    fromUtf16 = Utf16FileToUtf8(text.substr(2));
    // text now views fromUtf16, which therefore has to live until parsing is done.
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
    // The backslash goes but the comma stays: "hex:01,\" followed by "  02" joins to "hex:01,02".
    // rfind is used because blanks or a carriage return may stand after the backslash.
    if (continues) piece = piece.substr(0, piece.rfind('\\'));
    // Damage is reported under the number of the first physical line of a joined one.
    if (joined.empty()) joinedStart = number;
    joined += piece;
    if (continues && pos < text.size()) continue;
    // Every line of a whole file ends; one that does not was cut off, and a
    // value cut short would read as another.
    if (end == text.size() && !Trim(joined).empty()) {
      parser.Damage(joinedStart, joined, "cut off at the end of the file");
    } else {
      parser.Line(joinedStart, joined);
    }
    joined.clear();
  }
  if (oddByte) {
    // After a final newline the odd byte stands on a line of its own, one past the last counted.
    const int line = text.empty() || text.back() == '\n' ? number + 1 : number;
    parser.Damage(line, "", "an odd byte at the end of a UTF-16 file");
  }
  return parser.TakeDamage();
}

std::string RegFormatText(const RegKeyNode& root, std::u16string_view rootName) {
  // The header must come first, since the parser compares the first line that is not blank with
  // it.
  std::string out(kRegFileHeader);
  out += "\n\n";
  std::u16string path(rootName);
  AppendKey(out, root, path, true);
  return out;
}
