/*
 * TaskParams describes one task for the library to create, and TaskInfo is what one query of a
 * task fills in. DownloadEngine's CreateTask and getters work on these fields by name. The
 * static_asserts fix every offset, so changing a field's size or order fails to compile instead of
 * quietly moving every field after it.
 */
#pragma once
// The two records exchanged with the download library, in its memory layout: little-endian, every
// field at a fixed offset, no padding. Text fields hold UTF-16LE units: the text, a zero unit, and
// zeros to the end of the field.

#include <array>
#include <cstddef>
#include <cstdint>

struct TaskParams {
  std::int32_t Reserved0;
  // The text must stay below 2,084 units so its zero unit still fits: a 2,083-unit URL takes 4,166
  // bytes plus 2 for the zero, and a longer one makes no task.
  std::array<std::uint8_t, 4168> TaskUrl;    // 2,084 units
  std::array<std::uint8_t, 4168> RefererUrl; // 2,084 units
  // 8,192 bytes hold 4,096 units, so cookies may run to 4,095 units before the zero unit.
  std::array<std::uint8_t, 8192> Cookies;    // 4,096 units
  // 260 units each, which leaves 259 for the name itself.
  std::array<std::uint8_t, 520> FileName;    // 260 units
  std::array<std::uint8_t, 520> ReservedName;
  std::array<std::uint8_t, 520> SaveFolder; // 260 units
  std::int32_t ReservedHandle;
  std::int32_t ReservedBool;
  std::array<std::uint8_t, 128> ReservedText1;
  std::array<std::uint8_t, 128> ReservedText2;
  std::int32_t OptionA;
  std::int32_t ReservedCount;
  std::int32_t OptionB;
  std::int32_t OptionC;
  // 2,048 words of 4 bytes are 8,192 bytes, and 18,372 + 8,192 = 26,564, the size the assert
  // requires.
  std::array<std::int32_t, 2048> ReservedTail;
};

// The spans that nobody names are called after their offsets, as the getters that return them.
struct TaskInfo {
  // StatusName and ErrorCodeName map these two codes to fixed names, or "" for an unknown code.
  std::int32_t Status;
  std::int32_t ErrorCode;
  // Each name field is 520 bytes, which is 260 UTF-16 units.
  std::array<std::uint8_t, 520> InfoName1;
  std::array<std::uint8_t, 520> InfoName2;
  // Sits at 8 + 520 + 520 = 1,048. That offset is a multiple of 8, so the 64-bit field needs no
  // padding before it.
  std::int64_t TotalSize;
  std::int64_t InfoInt64At1056;
  float Percent;
  std::int32_t Unused1068;
  std::int32_t InfoInt32At1072;
  std::int32_t InfoInt32At1076;
  // Fills 1,080 to 1,104 so that the next 64-bit field lands on the offset its getter is named
  // after.
  std::array<std::uint8_t, 24> Unused1080;
  std::int64_t InfoInt64At1104;
  std::int64_t Unused1112;
  std::int64_t InfoInt64At1120;
  std::int64_t InfoInt64At1128;
  // Fills 1,136 to 1,152, where Speed begins.
  std::array<std::uint8_t, 16> Unused1136;
  std::int32_t Speed;
  std::int32_t InfoInt32At1156;
  std::int32_t InfoInt32At1160;
  std::int32_t InfoInt32At1164;
  std::int32_t Unused1168;
  std::int32_t InfoInt32At1172;
  // 64 words are 256 bytes, and 1,176 + 256 = 1,432, the record's asserted size.
  std::array<std::int32_t, 64> InfoReserved;
};

static_assert(sizeof(TaskParams) == 26564);
static_assert(offsetof(TaskParams, Reserved0) == 0);
static_assert(offsetof(TaskParams, TaskUrl) == 4);
static_assert(offsetof(TaskParams, RefererUrl) == 4172);
static_assert(offsetof(TaskParams, Cookies) == 8340);
static_assert(offsetof(TaskParams, FileName) == 16532);
static_assert(offsetof(TaskParams, ReservedName) == 17052);
static_assert(offsetof(TaskParams, SaveFolder) == 17572);
static_assert(offsetof(TaskParams, ReservedHandle) == 18092);
static_assert(offsetof(TaskParams, ReservedBool) == 18096);
static_assert(offsetof(TaskParams, ReservedText1) == 18100);
static_assert(offsetof(TaskParams, ReservedText2) == 18228);
static_assert(offsetof(TaskParams, OptionA) == 18356);
static_assert(offsetof(TaskParams, ReservedCount) == 18360);
static_assert(offsetof(TaskParams, OptionB) == 18364);
static_assert(offsetof(TaskParams, OptionC) == 18368);
static_assert(offsetof(TaskParams, ReservedTail) == 18372);

// Every TaskInfo offset is pinned in the same way, so the offset-named getters always read the
// span their names give.
static_assert(sizeof(TaskInfo) == 1432);
static_assert(offsetof(TaskInfo, Status) == 0);
static_assert(offsetof(TaskInfo, ErrorCode) == 4);
static_assert(offsetof(TaskInfo, InfoName1) == 8);
static_assert(offsetof(TaskInfo, InfoName2) == 528);
static_assert(offsetof(TaskInfo, TotalSize) == 1048);
static_assert(offsetof(TaskInfo, InfoInt64At1056) == 1056);
static_assert(offsetof(TaskInfo, Percent) == 1064);
static_assert(offsetof(TaskInfo, InfoInt32At1072) == 1072);
static_assert(offsetof(TaskInfo, InfoInt32At1076) == 1076);
static_assert(offsetof(TaskInfo, InfoInt64At1104) == 1104);
static_assert(offsetof(TaskInfo, InfoInt64At1120) == 1120);
static_assert(offsetof(TaskInfo, InfoInt64At1128) == 1128);
static_assert(offsetof(TaskInfo, Speed) == 1152);
static_assert(offsetof(TaskInfo, InfoInt32At1156) == 1156);
static_assert(offsetof(TaskInfo, InfoInt32At1160) == 1160);
static_assert(offsetof(TaskInfo, InfoInt32At1164) == 1164);
static_assert(offsetof(TaskInfo, InfoInt32At1172) == 1172);
static_assert(offsetof(TaskInfo, InfoReserved) == 1176);
