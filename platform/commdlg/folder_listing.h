// What the open-file window shows and how it reads what the user typed
// (layer-internal): folders and files of a folder in Windows form, the
// filter's patterns, and the name field's one or several names.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"

namespace pelko::commdlg {

struct FolderContents {
  std::vector<std::u16string> folders;  // names, sorted without regard to case
  std::vector<std::u16string> files;    // names matching the patterns, sorted the same way
};

// "*.ts;*.KSV" against a name, without regard to case; "*" and "*.*" take every name.
bool MatchesPatterns(const std::u16string& name, const std::u16string& patterns);
// The folder's subfolders and its files matching the patterns; hidden ones ("." first) left out.
FolderContents ListFolder(const std::u16string& folder, const std::u16string& patterns);
bool IsFolder(const std::u16string& path);
// "C:\a\b" -> "C:\a"; a root ("C:\") is its own parent.
std::u16string ParentFolder(const std::u16string& folder);
// "C:\a\b" -> "C:\", "C:\a", "C:\a\b": the rows of the folder tree above the subfolders.
std::vector<std::u16string> FolderChain(const std::u16string& folder);
// The folder joined with a name; a name that is a full path (or a drive) stands alone.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
// The name field: one name, or several in double quotes ("a.ts" "b.ts").
std::vector<std::u16string> NamesInField(const std::u16string& text);

// What OK does with the name field in a folder.
struct FieldChoice {
  enum Kind { kNothing, kOpenFolder, kChoose, kMissing, kNotOneFolder } kind = kNothing;
  std::u16string folder;               // kOpenFolder: the folder to show
  std::vector<std::u16string> files;   // kChoose: full paths; kMissing: the first missing one
};
FieldChoice ChooseFromField(const std::u16string& folder, const std::u16string& field, DWORD flags);

}  // namespace pelko::commdlg
