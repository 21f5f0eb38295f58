// Menus: menu 131 loaded as objects, edited the way the player's context menu
// is prepared, queried, and tracked on the headless display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <afxwin.h>

#include "canvas.h"

namespace {

// Menu calls are checked by reading back texts, ids, states and whether a handle is still a menu.
// Tracking needs no user: PelkoChooseMenuItem names a command ahead of TrackPopupMenu, and
// OwnerProc records what the owner window receives in g_messages, which is cleared before a
// sequence is checked. Submenu handles belong to their parent and die with it unless RemoveMenu
// takes them out. Text serves several tests; its buffer starts zeroed, so an item that yields no
// text reads as an empty string.
std::u16string Text(HMENU menu, UINT item, UINT flags) {
  WCHAR buffer[128] = {};
  GetMenuStringW(menu, item, buffer, 128, flags);
  return buffer;
}

TEST(Menus, Menu131LoadsAsObjectsWithItsTextsAndStates) {
  HMENU top = LoadMenuW(nullptr, MAKEINTRESOURCEW(131));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(GetMenuItemCount(top), 1);
  EXPECT_EQ(Text(top, 0, MF_BYPOSITION), u"menu");
  // The loaded menu is a bar with a single entry; the items under test hang one level lower.
  HMENU popup = GetSubMenu(top, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(popup, 0, MF_BYPOSITION), u"開ける");
  EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(-1));  // a popup item has no command
  EXPECT_EQ(GetMenuItemID(popup, 1), 32825u);
  EXPECT_EQ(Text(popup, 32825, MF_BYCOMMAND), u"閉じる\tF4");
  EXPECT_EQ(GetMenuItemID(popup, 2), 0u);  // a separator
  EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(GetMenuState(popup, 32975, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(Text(popup, 8, MF_BYPOSITION), u"再生設定");
  HMENU playback = GetSubMenu(popup, 8);
  // For an item that opens a submenu the state packs two values: flags in the low byte and the
  // submenu's item count in the next one.
  const UINT playbackState = GetMenuState(popup, 8, MF_BYPOSITION);
  EXPECT_TRUE(playbackState & MF_POPUP);
  EXPECT_EQ(playbackState >> 8, static_cast<UINT>(GetMenuItemCount(playback)));

  // By command, items are found inside submenus: "ミュート" is checked.
  EXPECT_EQ(CheckMenuItem(top, 32782, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  // The return value is the state before the call, so this both proves that the uncheck above took
  // effect and puts the mark back.
  EXPECT_EQ(CheckMenuItem(top, 32782, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  // No item has this command, which is reported as -1 and not as a state.
  EXPECT_EQ(CheckMenuItem(top, 12345, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

  EXPECT_TRUE(DestroyMenu(top));
  EXPECT_FALSE(IsMenu(top));
  EXPECT_FALSE(IsMenu(playback));  // submenus go with their menu
}

TEST(Menus, ContextMenuEditsByPositionAndCommand) {
  HMENU top = LoadMenuW(nullptr, MAKEINTRESOURCEW(131));
  HMENU popup = GetSubMenu(top, 0);
  HMENU playback = GetSubMenu(popup, 8);
  const int playbackCount = GetMenuItemCount(playback);
  // Each insert goes in front of the item now at that position. Rising positions keep the three in
  // order between the separator at 8 and the one that moves from 9 to 12.
  ASSERT_TRUE(InsertMenuW(playback, 9, MF_BYPOSITION | MF_STRING, 32817, u"標準速度"));
  ASSERT_TRUE(InsertMenuW(playback, 10, MF_BYPOSITION | MF_STRING, 32880, u"早送り\tCtrl+Up"));
  ASSERT_TRUE(InsertMenuW(playback, 11, MF_BYPOSITION | MF_STRING, 32883, u"遅く\tCtrl+Down"));
  EXPECT_EQ(GetMenuItemCount(playback), playbackCount + 3);
  EXPECT_TRUE(GetMenuState(playback, 8, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(playback, 10), 32880u);
  EXPECT_TRUE(GetMenuState(playback, 12, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(Text(playback, 13, MF_BYPOSITION), u"繰り返し再生\tAlt+R");

  // A recording: the record item becomes "stop", enabled; time-shift disabled.
  ASSERT_TRUE(ModifyMenuW(popup, 3, MF_BYPOSITION | MF_STRING, 32977, u"録画停止\tCtrl+E"));
  // ModifyMenuW replaces id, text and state together; as MF_GRAYED was not passed, the item ends
  // up enabled.
  EXPECT_EQ(GetMenuItemID(popup, 3), 32977u);
  EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION) & MF_GRAYED, 0u);
  // The result is the earlier state: item 4 was grayed already, item 0 was enabled, and position
  // 99 does not exist.
  EXPECT_EQ(EnableMenuItem(popup, 4, MF_BYPOSITION | MF_GRAYED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(popup, 99, MF_BYPOSITION | MF_GRAYED), -1);

  // The channel submenu: the placeholder goes, channels are appended.
  HMENU channels = GetSubMenu(GetSubMenu(popup, 0), 0);
  // The placeholder has to go before the channels come in, because the first channel reuses its id
  // 40700 and a later delete by command could hit the wrong item.
  ASSERT_TRUE(DeleteMenu(channels, 40700, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(channels), 0);
  ASSERT_TRUE(AppendMenuW(channels, MF_STRING, 40700, u"NHK\tCtrl+1"));
  ASSERT_TRUE(AppendMenuW(channels, MF_STRING, 40701, u"TBS\tCtrl+2"));
  EXPECT_EQ(GetMenuItemID(channels, 1), 40701u);

  // The caption submenu is deleted with its items.
  HMENU captions = GetSubMenu(popup, 11);
  ASSERT_EQ(Text(popup, 11, MF_BYPOSITION), u"字幕設定");
  // The handle was fetched beforehand, since it cannot be reached through the popup after this
  // call. Deleting position 11 does not shift position 9, used next.
  ASSERT_TRUE(DeleteMenu(popup, 11, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(captions));
  // The search starts at the top menu and goes down through the submenus; -1 means that no item
  // has this command.
  EXPECT_EQ(GetMenuState(top, 1137, MF_BYCOMMAND), static_cast<UINT>(-1));
  // RemoveMenu leaves the submenu to its caller.
  HMENU video = GetSubMenu(popup, 9);
  ASSERT_TRUE(RemoveMenu(popup, 9, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(video));
  // Once removed, this submenu is no longer reached by destroying the top menu, so it needs a call
  // of its own.
  DestroyMenu(video);
  DestroyMenu(top);

  SetLastError(0);
  // The destroyed handle is used on purpose: the call must fail with an error code.
  EXPECT_EQ(GetSubMenu(top, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(Menus, ItemInfoAndDefaultItems) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 7, u"inner");
  AppendMenuW(menu, MF_STRING, 5, u"first");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // With MF_POPUP the id argument carries the submenu handle. The parent owns it from here on,
  // which is why destroying the parent at the end also ends the submenu.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"more");

  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &info));
  EXPECT_EQ(info.cch, 4u);  // without a buffer: the text's length
  EXPECT_EQ(info.hSubMenu, sub);
  WCHAR buffer[3];
  info.dwTypeData = buffer;
  // The size includes the terminator: 3 leaves room for two characters of the text.
  info.cch = 3;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &info));
  EXPECT_EQ(std::u16string(buffer), u"mo");  // cut to the buffer
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);

  MENUITEMINFOW change{};
  change.cbSize = sizeof(change);
  change.fMask = MIIM_STRING | MIIM_STATE;
  change.dwTypeData = const_cast<LPWSTR>(u"renamed");
  change.fState = MFS_CHECKED;
  // FALSE makes 5 a command id, not a position. Only the text and state named in the mask change,
  // so the item can still be found by 5 afterwards.
  ASSERT_TRUE(SetMenuItemInfoW(menu, 5, FALSE, &change));
  EXPECT_EQ(Text(menu, 5, MF_BYCOMMAND), u"renamed");
  EXPECT_TRUE(GetMenuState(menu, 5, MF_BYCOMMAND) & MF_CHECKED);

  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
  // Set by position 0, then read back both ways: as id 5 and as position 0.
  ASSERT_TRUE(SetMenuDefaultItem(menu, 0, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 5u);
  EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u);
  EXPECT_FALSE(SetMenuDefaultItem(menu, 7, FALSE));  // an item of a submenu is not this menu's
  // An id of -1 clears the default item.
  ASSERT_TRUE(SetMenuDefaultItem(menu, static_cast<UINT>(-1), FALSE));
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
  DestroyMenu(menu);
  EXPECT_FALSE(IsMenu(sub));
}

// Messages in the order of arrival, each with its wParam: the popup's handle for WM_INITMENUPOPUP,
// the command id for a menu's WM_COMMAND.
std::vector<std::pair<UINT, WPARAM>> g_messages;
// Read by OwnerProc at each popup opening, so a test that sets it must also reset it.
bool g_enableRecordOnInit = false;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP || message == WM_COMMAND || message == WM_INITMENU) {
    g_messages.emplace_back(message, wParam);
    // As an update handler would: the record item is enabled when the popup opens.
    if (message == WM_INITMENUPOPUP && g_enableRecordOnInit)
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), 32975, MF_BYCOMMAND | MF_ENABLED);
    return 0;
  }
  // Everything else needs the default handling, window creation included: a zero answer to
  // WM_NCCREATE would make CreateWindowExW fail.
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(Menus, TrackingHeadlessClosesWithTheChosenEnabledCommandOrNothing) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = u"PelkoMenuOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"PelkoMenuOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HMENU top = LoadMenuW(nullptr, MAKEINTRESOURCEW(131));
  HMENU popup = GetSubMenu(top, 0);
  HMENU playback = GetSubMenu(popup, 8);

  g_messages.clear();
  // No command was named, so tracking ends at once and 0 stands for no choice.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[1], std::make_pair(UINT(WM_INITMENUPOPUP), reinterpret_cast<WPARAM>(popup)));

  // A command in a submenu: that submenu is set up on the way.
  g_messages.clear();
  PelkoChooseMenuItem(32779);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 32779);
  // One message more than before: the command lies in the playback submenu, which gets its own
  // WM_INITMENUPOPUP after the popup's.
  ASSERT_EQ(g_messages.size(), 3u);
  EXPECT_EQ(g_messages[2], std::make_pair(UINT(WM_INITMENUPOPUP), reinterpret_cast<WPARAM>(playback)));

  // A grayed command cannot be chosen, unless the owner enables it on opening.
  PelkoChooseMenuItem(32975);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);
  g_enableRecordOnInit = true;
  PelkoChooseMenuItem(32975);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 32975);
  // This resets only the flag; command 32975 stays enabled in this menu, because the handler
  // changed the menu itself.
  g_enableRecordOnInit = false;
  PelkoChooseMenuItem(4242);  // not in this popup
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);

  // Without TPM_RETURNCMD the choice reaches the owner as WM_COMMAND.
  g_messages.clear();
  PelkoChooseMenuItem(32825);
  // The result now only says that the menu was shown; the command arrives separately.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 5, 5, 0, owner, nullptr));
  // WM_COMMAND waits in the owner's queue, so the queue must be emptied before the record is
  // checked.
  MSG msg;
  while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages.back(), std::make_pair(UINT(WM_COMMAND), WPARAM(32825)));
  g_messages.clear();
  // The earlier choice is used up by the call it was made for and does not carry over to this one.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 5, 5, 0, owner, nullptr));  // shown, nothing chosen
  while (PeekMessageW(&msg, owner, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  for (const auto& [message, wParam] : g_messages) EXPECT_NE(message, UINT(WM_COMMAND));

  EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, nullptr, nullptr));
  DestroyMenu(top);
  EXPECT_FALSE(TrackPopupMenu(popup, 0, 0, 0, 0, owner, nullptr));
  DestroyWindow(owner);
}

TEST(Menus, CMenuOwnsItsMenuAndWrapsSubmenus) {
  // Kept outside the block so that the handle can still be tested after the CMenu is gone.
  HMENU handle;
  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(131));
    handle = menu.GetSafeHmenu();
    EXPECT_FALSE(menu.LoadMenu(131));  // already holds one
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, CMenu::FromHandle(::GetSubMenu(handle, 0)));  // one wrapper per handle
    CString text;
    // The result is the length in characters, not a success flag.
    EXPECT_EQ(popup->GetMenuString(8, text, MF_BYPOSITION), 4);
    EXPECT_EQ(text, CString(u"再生設定"));
    EXPECT_EQ(popup->GetMenuItemID(1), 32825u);
    EXPECT_EQ(popup->CheckMenuItem(32825, MF_BYCOMMAND | MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PelkoCMenuOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, u"PelkoCMenuOwner", u"", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr);
    PelkoChooseMenuItem(32825);
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 0, 0, CWnd::FromHandle(owner)), 32825);
    DestroyWindow(owner);
    // CWnd::FromHandle made a temporary wrapper for the owner; it is dropped now that the window
    // is gone.
    AfxDeleteTempWindows();

    CMenu detached;
    ASSERT_TRUE(detached.CreatePopupMenu());
    // Detach hands the menu to the caller. The CMenu's destructor will not destroy it, so the test
    // does.
    HMENU kept = detached.Detach();
    EXPECT_TRUE(IsMenu(kept));
    DestroyMenu(kept);
  }
  EXPECT_FALSE(IsMenu(handle));  // destroyed with its owner
  // Drops the temporary submenu wrappers, so that a reused handle value cannot meet an old wrapper
  // later.
  CMenu::DeleteTempMap();
}

}  // namespace
