// The recording part's messages and commands reach it through the real main
// window's message map.
#include <gtest/gtest.h>

#include "MainWindowMessages.h"
#include "ReservationChecks.h"
#include "shell_test_support.h"

using namespace shell_test;

namespace {

TEST(RecordingMessages, ReachTheRecordingPart) {
  CMenuWnd* window = StartPlayer();
  ASSERT_NE(window, nullptr);
  CChannelItem item;
  item.kind = u"Video";
  item.channel = 1;
  item.SetStart(2030, 1, 5, 20, 0);
  item.SetEnd(2030, 1, 5, 21, 0);
  window->m_reservations.AddTail(item);
  SendMessageW(window->m_hWnd, WM_RESERVATIONS_CHANGED, 0, 0);
  EXPECT_EQ(window->m_tDueStart, LocalTimeOf(item.start));
  EXPECT_EQ(window->m_tDueEnd, LocalTimeOf(item.end));

  EXPECT_EQ(SendMessageW(window->m_hWnd, WM_SET_PROGRAM_TITLE, reinterpret_cast<WPARAM>(u"番組"), 0), 1);
  EXPECT_EQ(window->m_strProgramTitle, CString(u"番組"));
  // Without a player: the item is deleted, nothing is added, nothing records.
  EXPECT_EQ(SendMessageW(window->m_hWnd, WM_ADD_RESERVATION, reinterpret_cast<WPARAM>(new CChannelItem(item)), 0), 1);
  EXPECT_EQ(window->m_reservations.GetCount(), 1);
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_RECORD, 0);
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_PANEL_RECORD, 0);
  SendMessageW(window->m_hWnd, WM_COMMAND, ID_TIMESHIFT, 0);
  EXPECT_FALSE(window->m_bRecordRequested);
  window->m_reservations.RemoveAll();
  ClosePlayer();
}

}  // namespace
