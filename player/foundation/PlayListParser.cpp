#include "PlayListParser.h"

#include <set>
#include <string>

#include "PathParts.h"
#include "UnicodeFile.h"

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

// A private-profile value of any length (pls paths can be long).
CString ReadProfileText(LPCWSTR section, LPCWSTR key, LPCWSTR file) {
  DWORD size = 260;
  for (;;) {
    CString value;
    LPWSTR buffer = value.GetBuffer((int)size);
    const DWORD got = GetPrivateProfileStringW(section, key, u"", buffer, size, file);
    value.ReleaseBuffer((int)got);
    if (got < size - 1) return value;
    size *= 2;
  }
}

// The n of a "File<n>", "Title<n>" or "Length<n>" key as the entry loop
// names it (no sign, no leading zero); 0 for any other key.
int EntryNumberOfKey(const CString& key) {
  for (const WCHAR* prefix : {u"File", u"Title", u"Length"}) {
    const int length = (int)wcslen(prefix);
    if (key.GetLength() <= length || _wcsnicmp(key, prefix, length) != 0) continue;
    const CString digits = key.Mid(length);
    if (digits[0] == u'0' || digits.GetLength() > 9) return 0;
    for (int i = 0; i < digits.GetLength(); ++i) {
      if (digits[i] < u'0' || digits[i] > u'9') return 0;
    }
    return _wtoi(digits);
  }
  return 0;
}

// The entry numbers from 1 to `count` the section has a key for, from its
// key names read once (a long list is read again into a larger buffer).
std::set<int> EntryNumbersIn(LPCWSTR section, LPCWSTR file, int count) {
  DWORD size = 1024;
  for (;;) {
    std::u16string buffer(size, u'\0');
    const DWORD got = GetPrivateProfileStringW(section, nullptr, u"", buffer.data(), size, file);
    if (got + 2 < size) {
      std::set<int> numbers;
      for (const WCHAR* name = buffer.data(); *name != u'\0'; name += wcslen(name) + 1) {
        const int number = EntryNumberOfKey(name);
        if (number >= 1 && number <= count) numbers.insert(number);
      }
      return numbers;
    }
    size *= 2;
  }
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
  items.RemoveAll();
  const CString ext = GetFileExtOfPath(path);
  if (HasExtension(ext, {u".m3u"})) {
    parse_m3u();
  } else if (HasExtension(ext, {u".pls"})) {
    parse_pls();
  } else if (HasExtension(ext, {u".asx", u".wmx", u".wax", u".wvx", u".asf"})) {
    parse_asx();
  }
}

CString list_parser::resolve(const CString& text) const {
  return IsUrlOrAbsolutePath(text) == 0 ? base_folder + text : text;
}

void list_parser::append(CString title, const CString& pathText, __int64 duration) {
  if (title.IsEmpty()) title = GetFileTitleOfPath(pathText);
  items.Add(parsed_item(title, resolve(pathText), duration));
}

void list_parser::parse_m3u() {
  CUnicodeFile file;
  if (!file.Open(list_path, CFile::modeRead)) return;
  try {
    CString line;
    while (file.ReadString(line)) {
      line.Trim();
      __int64 duration = 0;
      CString title;
      if (!line.IsEmpty() && line[0] == u'#') {
        if (line.Find(u"EXTM3U") >= 0) continue;
        if (line.Find(u"EXTINF") >= 0) {
          const CString info = line.Mid(8);
          const int comma = info.Find(u',');
          if (comma >= 0) {
            int seconds = 0;
            swscanf(info.Left(comma), u"%d", &seconds);
            duration = (__int64)seconds * 1000;
            title = info.Mid(comma + 1);
          }
          // The entry's path follows on the next line; a list that ends or
          // goes on with another tag there ends the reading.
          if (!file.ReadString(line)) return;
          line.Trim();
          if (!line.IsEmpty() && line[0] == u'#') return;
        }
      }
      append(title, line, duration);
    }
  } catch (CException* e) {
    e->Delete();
  }
}

void list_parser::parse_pls() {
  const int count = (int)GetPrivateProfileIntW(u"playlist", u"NumberOfEntries", 0, list_path);
  // Only numbers the file has a key for become entries, so a count of
  // billions in a short file ends at once.
  for (const int k : EntryNumbersIn(u"playlist", list_path, count)) {
    CString key;
    key.Format(u"File%d", k);
    const CString pathText = ReadProfileText(u"playlist", key, list_path);
    key.Format(u"Title%d", k);
    const CString title = ReadProfileText(u"playlist", key, list_path);
    key.Format(u"Length%d", k);
    // Streams without a fixed length are written as -1; they get no duration.
    const int seconds = (int)GetPrivateProfileIntW(u"playlist", key, 0, list_path);
    append(title, pathText, seconds > 0 ? (__int64)seconds * 1000 : 0);
  }
}

void list_parser::parse_asx() {
  try {
    {
      CUnicodeFile header;
      if (!header.Open(list_path, CFile::modeRead)) return;
      CString line;
      if (!header.ReadString(line) || line.IsEmpty()) return;
      if (line.GetLength() < 4 || _wcsnicmp(line, u"<asx", 4) != 0) return;
      while (line.Find(u'>') < 0) {
        if (!header.ReadString(line)) return;
      }
    }
    CUnicodeFile file;
    if (!file.Open(list_path, CFile::modeRead)) return;
    CString line;
    while (file.ReadString(line)) {
      line.Trim();
      if (line.IsEmpty() || Lowered(line).Find(u"<entry") < 0) continue;
      CString current = line;
      while (Lowered(current).Find(u"<ref href") < 0) {
        CString next;
        if (!file.ReadString(next)) return;
        next.Trim();
        if (!next.IsEmpty()) current = next;
      }
      CStringList refLine;
      refLine.AddTail(current);
      CString title = asx_title(refLine);
      const CString href = asx_href(refLine);
      const __int64 duration = asx_duration(refLine);
      if (title.IsEmpty()) title = GetFileTitleOfPath(href);
      const bool relative = IsUrlOrAbsolutePath(href) == 0 && href.Find(u"mms://") < 0 && href.Find(u"http://") < 0 &&
                            href.Find(u"file://") < 0;
      items.Add(parsed_item(title, relative ? base_folder + href : href, duration));
    }
  } catch (CException* e) {
    e->Delete();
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
  swscanf(text, u"%d:%d:%d.%d", &hours, &minutes, &seconds, &fraction);
  return (((__int64)hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
}
