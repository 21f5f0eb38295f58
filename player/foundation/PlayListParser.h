// Play lists written by other programs (m3u, pls, and asx with its sister
// extensions) read into entries of title, path and duration.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include <vector>

#include "ListFileText.h"

struct parsed_item {
  parsed_item() : duration(0) {}
  parsed_item(const CString& itemTitle, const CString& itemPath, __int64 durationMs)
      : title(itemTitle), path(itemPath), duration(durationMs) {}

  CString title;
  CString path;
  __int64 duration;  // milliseconds
};

class list_parser {
 public:
  // Far beyond any list a user writes; larger files are not read.
  static constexpr size_t kLargestList = 16 * 1024 * 1024;

  explicit list_parser(const WCHAR* path = nullptr);
  virtual ~list_parser() = default;

  // Reads the file once, whole, and only a regular file of at most kLargestList.
  void load(const WCHAR* path);

  CString base_folder;  // drive and folder of the list, ending in a backslash
  CString list_path;
  OutsideFileRead read = OutsideFileRead::kMissing;
  CArray<parsed_item, const parsed_item&> items;

  static CString asx_title(const CStringList& lines);
  static CString asx_href(const CStringList& lines);
  static __int64 asx_duration(const CStringList& lines);
  // "h:m:s.f" to milliseconds; the fraction is added as written.
  static __int64 parse_duration(const CString& text);

 private:
  void parse_m3u(const std::vector<CString>& lines);
  void parse_pls(const std::vector<CString>& lines);
  void parse_asx(const std::vector<CString>& lines);
  // The full path of an entry: relative texts are taken from the list's folder.
  CString resolve(const CString& text) const;
  void append(CString title, const CString& pathText, __int64 duration);
};
