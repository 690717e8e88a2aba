#pragma once

// The plot's own words (UTF-8), in one place; numbers are put beside them by
// the callers with std::to_chars.

namespace qv::plot::text {

inline constexpr char kCaptureFile[] = "Файл: ";
inline constexpr char kSectionFile[] = "Файл участка: ";
inline constexpr char kCursor[] = "Курсор ";  // + 1 or 2
inline constexpr char kNoCursor[] = "Курсор не установлен";
inline constexpr char kMinimum[] = "мин";
inline constexpr char kMaximum[] = "макс";
inline constexpr char kMean[] = "среднее";
inline constexpr char kRms[] = "СКЗ";
inline constexpr char kPeakToPeak[] = "размах";
inline constexpr char kNoValues[] = "нет значений";
inline constexpr char kLinesSkipped[] = "Пропущено строк без чисел: ";  // + count
inline constexpr char kNoNumbers[] = "В файле нет чисел для графика";
inline constexpr char kPageHasNoNumbers[] = "На этой странице нет чисел";
inline constexpr char kSampleIndex[] = "n";        // the x axis when no column is time
inline constexpr char kOverlay[] = "наложение: ";  // + the overlay's file name

}  // namespace qv::plot::text
