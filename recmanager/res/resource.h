// Resource numbers of the record manager.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_TRAY_MENU 129
#define IDM_ABOUT 144
#define ID_START_PLAYER 32777
#define ID_EXIT_MANAGER 32772
#define AFX_IDS_APP_TITLE 0xE000
