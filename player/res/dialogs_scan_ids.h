// Ids of the channel-scan, reservation, iEPG and small modal dialogs: their
// templates, their controls and their accelerator table.
#pragma once

// Channel scan.
#define IDD_SEARCH_CHANNEL 472
#define IDC_SCAN_START 3
#define IDC_SCAN_STOP 4
#define IDC_SCAN_PROGRESS 1026
#define IDC_SCAN_PERCENT 1105
#define IDC_SCAN_STATUS 1106
#define IDC_SCAN_FOUND 1107
#define IDC_SCAN_REGION 1142

// Playback error box.
#define IDD_ERROR_BOX 228
#define IDC_ERROR_TEXT 1003
#define IDC_ERROR_UNUSED 1047

// Message box with a check box.
#define IDD_CHECK_MESSAGE_BOX 136
#define IDC_CHECK_MESSAGE_TEXT 1003
#define IDC_CHECK_MESSAGE_CHECK 1031

// Update prompt.
#define IDD_UPDATE_PROMPT 206
#define IDC_UPDATE_NOT_FOR_A_WEEK 1070
#define IDC_UPDATE_MESSAGE 1071

// Reservation property dialog.
#define IDD_RECORD_PROPERTY 416
#define IDC_RECORD_FOLDER_BROWSE 1009
#define IDC_RECORD_CHANNEL_LABEL 1105
#define IDC_RECORD_FOLDER 1109
#define IDC_RECORD_START_YEAR 1111
#define IDC_RECORD_END_YEAR 1121
#define IDC_RECORD_CHANNEL 1131

// Reservation list dialog.
#define IDD_RESERVED_RECORD 415
#define IDC_RESERVED_ADD 1009
#define IDC_RESERVED_DELETE 1010
#define IDC_RESERVED_CHANGE 1011
#define IDC_RESERVED_IEPG 1012
#define IDC_RESERVED_LIST 1102

// iEPG site list and site entry.
#define IDD_IEPG_SITES 478
#define IDD_IEPG_SITE_ENTRY 479
#define IDC_IEPG_ADD 1009
#define IDC_IEPG_DELETE 1010
#define IDC_IEPG_CHANGE 1011
#define IDC_IEPG_OPEN 1014
#define IDC_IEPG_LIST 1145
#define IDC_IEPG_TITLE 1006
#define IDC_IEPG_URL 1007

// Keys of the two list dialogs.
#define IDR_LIST_DIALOG_KEYS 199
#define ID_LIST_PREVIOUS_ROW 32966
#define ID_LIST_NEXT_ROW 32967
#define ID_LIST_DELETE_ROW 32984
#define ID_LIST_ADD_ROW 32841
