/*
 * Reads foreign play lists into items. load picks the format by the file's extension, reads and
 * decodes the bytes, and hands the lines to one of three parsers. The m3u and pls parsers add
 * their entries through append, which fills in a missing title and resolves the path against
 * base_folder; the asx parser does both itself, as it knows more address forms. That is why
 * base_folder has to be set before any parsing starts.
 */
#include "PlayListParser.h"

#include <map>
#include <set>
#include <string>

#include "PathParts.h"

namespace {

CString Lowered(const CString& text) {
  CString lower(text);
  lower.MakeLower();
  return lower;
}

bool HasExtension(const CString& ext, std::initializer_list<const WCHAR*> choices) {
  for (const WCHAR* choice : choices) {
    if (ext.CompareNoCase(choice) == 0) return true;
  }
  return false;
}

// The keys of the first [playlist] section, as the profile functions read
// them: names without regard to case, the first of a name counts.
std::map<CString, CString> PlaylistSection(const std::vector<CString>& lines) {
  std::vector<std::u16string> text;
  text.reserve(lines.size());
  for (const CString& line : lines) text.emplace_back((const WCHAR*)line, (size_t)line.GetLength());
  std::map<CString, CString> keys;
  for (const auto& [key, value] : PelkoProfileSection(text, u"playlist")) {
    CString name(key.c_str());
    name.MakeLower();
    keys.emplace(name, CString(value.c_str()));
  }
  return keys;
}

// The n of a "File<n>", "Title<n>" or "Length<n>" key as the entry loop
// names it (no sign, no leading zero); 0 for any other key.
int EntryNumberOfKey(const CString& key) {
  for (const WCHAR* prefix : {u"file", u"title", u"length"}) {
    const int length = (int)wcslen(prefix);
    // The key must be longer than the prefix, so digits holds at least one character below.
    if (key.GetLength() <= length || key.Left(length) != prefix) continue;
    const CString digits = key.Mid(length);
    // The entry loop looks keys up as "file1", so "file01" could not be found again. Nine digits
    // are the most that fit an int whatever they are.
    if (digits[0] == u'0' || digits.GetLength() > 9) return 0;
    for (int i = 0; i < digits.GetLength(); ++i) {
      if (digits[i] < u'0' || digits[i] > u'9') return 0;
    }
    return _wtoi(digits);
  }
  return 0;
}

// Text between the first double quote at or after `from` and the next one; empty without both.
CString QuotedAfter(const CString& line, int from) {
  const int open = line.Find(u'"', from);
  if (open < 0) return CString();
  const int close = line.Find(u'"', open + 1);
  if (close < 0) return CString();
  return line.Mid(open + 1, close - open - 1);
}

}  // namespace

list_parser::list_parser(const WCHAR* path) {
  if (path != nullptr) load(path);
}

void list_parser::load(const WCHAR* path) {
  base_folder = GetFolderOfPath(path);
  list_path = path;
  // Cleared before the extension is checked, so a second load never leaves entries of the list
  // before it.
  items.RemoveAll();
  const CString ext = GetFileExtOfPath(path);
  const bool m3u = HasExtension(ext, {u".m3u"});
  const bool pls = HasExtension(ext, {u".pls"});
  const bool asx = HasExtension(ext, {u".asx", u".wmx", u".wax", u".wvx", u".asf"});
  // With any other extension the file is not opened, and read keeps the value it had.
  if (!m3u && !pls && !asx) return;
  std::string bytes;
  read = ReadOutsideFile(path, kLargestList, bytes);
  if (read != OutsideFileRead::kRead) return;
  const std::vector<CString> lines = DecodeListFileBytes(bytes).lines;
  if (pls) parse_pls(lines);
  else if (m3u) parse_m3u(lines);
  else parse_asx(lines);
}

CString list_parser::resolve(const CString& text) const {
  return IsUrlOrAbsolutePath(text) == 0 ? base_folder + text : text;
}

void list_parser::append(CString title, const CString& pathText, __int64 duration) {
  // The title is taken from the text as the list has it; the folder put in front by resolve would
  // not change it.
  if (title.IsEmpty()) title = GetFileTitleOfPath(pathText);
  items.Add(parsed_item(title, resolve(pathText), duration));
}

void list_parser::parse_m3u(const std::vector<CString>& lines) {
  for (size_t at = 0; at < lines.size(); ++at) {
    CString line = lines[at];
    line.Trim();
    __int64 duration = 0;
    CString title;
    if (!line.IsEmpty() && line[0] == u'#') {
      if (line.Find(u"EXTM3U") >= 0) continue;
      if (line.Find(u"EXTINF") >= 0) {
        // Skips the eight characters of "#EXTINF:". From "#EXTINF:123,Song" remains "123,Song",
        // which gives 123000 ms and the title "Song".
        const CString info = line.Mid(8);
        const int comma = info.Find(u',');
        if (comma >= 0) {
          int seconds = 0;
          // Text that is not a number leaves seconds at 0.
          swscanf(info.Left(comma), u"%d", &seconds);
          duration = (__int64)seconds * 1000;
          title = info.Mid(comma + 1);
        }
        // The entry's path follows on the next line; a list that ends or
        // goes on with another tag there ends the reading.
        if (++at >= lines.size()) return;
        line = lines[at];
        line.Trim();
        if (!line.IsEmpty() && line[0] == u'#') return;
      }
    }
    append(title, line, duration);
  }
}

void list_parser::parse_pls(const std::vector<CString>& lines) {
  const std::map<CString, CString> keys = PlaylistSection(lines);
  auto value = [&](const WCHAR* prefix, int number) {
    CString key;
    key.Format(u"%s%d", prefix, number);
    // The map's names are in lower case, so the prefixes passed in must be as well.
    const auto found = keys.find(key);
    return found == keys.end() ? CString() : found->second;
  };
  const auto countKey = keys.find(u"numberofentries");
  // The count is only an upper limit for the entry numbers. Without the key it is 0 and the list
  // yields nothing.
  const int count = countKey == keys.end() ? 0 : (int)PelkoProfileNumber((const WCHAR*)countKey->second);
  // Only numbers the file has a key for become entries, so a count of
  // billions in a short file ends at once.
  std::set<int> numbers;
  // The set drops repeats and sorts: File2, Title2 and File1 give the entries 1 and 2, in that
  // order, whatever the order in the file.
  for (const auto& [key, text] : keys) {
    const int number = EntryNumberOfKey(key);
    if (number >= 1 && number <= count) numbers.insert(number);
  }
  for (const int k : numbers) {
    // Streams without a fixed length are written as -1; they get no duration.
    const int seconds = (int)PelkoProfileNumber((const WCHAR*)value(u"length", k));
    append(value(u"title", k), value(u"file", k), seconds > 0 ? (__int64)seconds * 1000 : 0);
  }
}

void list_parser::parse_asx(const std::vector<CString>& lines) {
  // The first line opens the asx tag, which closes on it or a later line.
  if (lines.empty() || lines[0].GetLength() < 4 || _wcsnicmp(lines[0], u"<asx", 4) != 0) return;
  size_t at = 0;
  // Only makes sure that the opening tag is closed somewhere; a list without any '>' yields no
  // entries.
  while (lines[at].Find(u'>') < 0) {
    if (++at >= lines.size()) return;
  }
  // Starts again at the first line, because an entry may stand on the same line as the asx tag.
  for (at = 0; at < lines.size(); ++at) {
    CString line = lines[at];
    line.Trim();
    if (line.IsEmpty() || Lowered(line).Find(u"<entry") < 0) continue;
    CString current = line;
    // Walks on from the entry's line to the one with its ref. As at moves along, the outer loop
    // continues after that line, which therefore gives one entry at most. If the lines run out
    // first, the unfinished entry is dropped.
    while (Lowered(current).Find(u"<ref href") < 0) {
      if (++at >= lines.size()) return;
      CString next = lines[at];
      next.Trim();
      if (!next.IsEmpty()) current = next;
    }
    CStringList refLine;
    // Title, address and duration are all looked for in this one line, the one with the ref.
    refLine.AddTail(current);
    CString title = asx_title(refLine);
    const CString href = asx_href(refLine);
    const __int64 duration = asx_duration(refLine);
    if (title.IsEmpty()) title = GetFileTitleOfPath(href);
    const bool relative = IsUrlOrAbsolutePath(href) == 0 && href.Find(u"mms://") < 0 && href.Find(u"http://") < 0 &&
                          href.Find(u"file://") < 0;
    items.Add(parsed_item(title, relative ? base_folder + href : href, duration));
  }
}

CString list_parser::asx_title(const CStringList& lines) {
  CString title;
  bool started = false;
  for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
    CString line = lines.GetNext(pos);
    CString lower = Lowered(line);
    if (lower.Find(u"<title") >= 0) {
      started = true;
      // Both copies are cut at the same place, so a position found in lower still fits line.
      // "<title>My Song</title>" is cut after 7 characters, and the closing tag is then found at
      // 7, right behind "My Song".
      const int cut = line.Find(u'>') + 1;
      line = line.Mid(cut);
      lower = lower.Mid(cut);
    } else if (!started) {
      continue;
    }
    const int end = lower.Find(u"</title");
    if (end >= 0) {
      title += line.Left(end);
      title.Trim();
      return title;
    }
    // Without a closing tag on this line the title goes on in the next, joined with nothing
    // between.
    title += line;
  }
  return CString();  // no closing tag: no title
}

CString list_parser::asx_href(const CStringList& lines) {
  for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
    const CString& line = lines.GetNext(pos);
    const CString lower = Lowered(line);
    const int ref = lower.Find(u"<ref");
    if (ref < 0) continue;
    // The search starts at the ref tag, so an href of an earlier tag on the line is not taken.
    // Lowering keeps the length, which lets the position serve for line.
    const int href = lower.Find(u"href", ref);
    if (href < 0) continue;
    return QuotedAfter(line, href);
  }
  return CString();
}

__int64 list_parser::asx_duration(const CStringList& lines) {
  for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
    const CString& line = lines.GetNext(pos);
    const CString lower = Lowered(line);
    const int tag = lower.Find(u"<duration");
    if (tag < 0) continue;
    const int value = lower.Find(u"value", tag);
    if (value < 0) continue;
    CString text = QuotedAfter(line, value);
    text.Trim();
    return parse_duration(text);
  }
  return 0;
}

__int64 list_parser::parse_duration(const CString& text) {
  int hours = 0, minutes = 0, seconds = 0, fraction = 0;
  // Fields that cannot be read stay 0, so an empty text gives 0.
  swscanf(text, u"%d:%d:%d.%d", &hours, &minutes, &seconds, &fraction);
  // "0:03:20.250" gives 200 seconds, so 200000 + 250 = 200250 ms. The cast makes the whole product
  // 64 bits wide, so many hours do not overflow an int.
  return (((__int64)hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
}
