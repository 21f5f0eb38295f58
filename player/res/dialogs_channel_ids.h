// Ids of the channel window, its three pages, the compact channel window and
// the channel list's menu.
#pragma once

// Channel window: three page buttons above the spot the pages share.
#define IDD_CHANNEL_WINDOW 193
#define IDC_CHANNEL_TV_BUTTON 1027
#define IDC_CHANNEL_FILE_BUTTON 1030
#define IDC_CHANNEL_PLACEHOLDER 1033
#define IDC_CHANNEL_EPG_BUTTON 1138

// The pages; each template id is also the page's id.
#define IDD_TV_PAGE 320
#define IDD_EPG_PAGE 429
#define IDD_FILE_PAGE 182
#define IDC_PAGE_LIST 1068
#define IDC_TV_SCAN 1028
#define IDC_TV_RESERVATIONS 62332
#define IDC_EPG_PRESENT 1136
#define IDC_EPG_FOLLOWING 1137
#define IDC_EPG_SPLITTER 62333
#define IDC_FILE_ADD 1009
#define IDC_FILE_DELETE 1010

// Compact channel window.
#define IDD_COMPACT_CHANNELS 427
#define IDC_COMPACT_CLOSE 1009

// The TV page's channel menu: "再生", then the preset items it adds.
#define IDR_BROADCAST_MENU 464
#define ID_BROADCAST_PLAY 32972
