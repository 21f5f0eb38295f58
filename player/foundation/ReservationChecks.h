// Checks and ordering of the reservation list, and month lengths for the
// reservation dialog's date fields.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include "ChannelItem.h"
#include "crt/time64.h"

// Why a time range cannot be reserved.
enum ReservationProblem {
  kReservationStartPassed = 1,
  kReservationEmptyRange = 2,
  kReservationStartAfterEnd = 3,
  kReservationOverlap = 4,
};

int DaysInMonth(int year, int month);
// The moment a local calendar time names (daylight saving decided by the zone); -1 when none.
__time64_t LocalTimeOf(const SYSTEMTIME& time);
// The local calendar time of a moment, to the second and with its day of the
// week; all 0 when the moment has none.
SYSTEMTIME LocalSystemTimeOf(__time64_t moment);

// TRUE when [start, end] may be reserved; otherwise FALSE with a ReservationProblem in *code.
// The entry at list position skipIndex (the one being edited) is not tested.
BOOL ValidateReservation(CList<CChannelItem>* list, BOOL checkPast, const CTime* start, const CTime* end, int skipIndex,
                         int* code);

void SortReservations(CList<CChannelItem>* list, BOOL descending);
int CompareReservationStartAsc(const void* a, const void* b);
int CompareReservationStartDesc(const void* a, const void* b);
